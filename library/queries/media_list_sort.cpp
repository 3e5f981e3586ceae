// Sorting a media list by several tag keys, each ascending or descending, or by source. Each
// item's key values are read once up front, so the comparison is a strict order even when
// items change or values are odd (NaN), and the sort can never run out of bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>

#include "media_item.h"
#include "media_list.h"
#include "tag_value.h"
#include "wide_text.h"

namespace {

// A text key: a span of the sort's own arena, which holds every text's reading order key, made
// once when read. Ordering the keys gives the order a person reads texts in (accents with their
// base letters, case left out), and keeping them side by side spares each its own allocation
// and each comparison a jump across memory.
// Its first four units travel with it, packed in order, and settle most comparisons without a
// look into the arena.
struct TextSpan {
  uint32_t offset;
  uint32_t length;
  uint64_t prefix;
};

using KeyValue = std::variant<std::monostate, TextSpan, LONG, float, SYSTEMTIME>;

class TextArena {
 public:
  explicit TextArena(size_t texts) { texts_.reserve(texts * 16); }  // room for most titles and names

  // The text of a BSTR getter, folded into the arena; nothing when the item has none.
  std::optional<TextSpan> Read(IMediaItem* item, DWORD id) {
    BSTR text = nullptr;
    if (FAILED(item->GetString(id, &text)) || !text) return std::nullopt;
    const TextSpan span = Add(text);
    SysFreeString(text);
    return span;
  }
  TextSpan Add(std::u16string_view text) {
    TextSpan span{static_cast<uint32_t>(texts_.size()), 0, 0};
    zblib::AppendReadingKey(texts_, text);
    span.length = static_cast<uint32_t>(texts_.size() - span.offset);
    for (size_t i = 0; i < 4; ++i) {
      span.prefix = span.prefix << 16 | (i < span.length ? texts_[span.offset + i] : 0);
    }
    return span;
  }
  // Units missing from a short text count as 0 in the prefix, so texts whose prefixes differ
  // order as the prefixes do; equal prefixes leave it to the whole texts.
  int Compare(const TextSpan& a, const TextSpan& b) const {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    const std::u16string_view all(texts_);
    const int c = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
    return (c > 0) - (c < 0);
  }

 private:
  std::u16string texts_;
};

// Nothing (monostate) when the item has no readable value for the key.
KeyValue ReadKey(IMediaItem* item, DWORD key, bool albumArtistFallback, TextArena& arena) {
  switch ((key >> 16) & 0x800F) {
    case TAG_TYPE_STR: {
      auto text = arena.Read(item, key);
      if (!text && key == TAG_ALBUM_ARTIST && albumArtistFallback) text = arena.Read(item, TAG_ARTIST);
      if (text) return *text;
      return {};
    }
    case TAG_TYPE_INT: {
      LONG v;
      if (SUCCEEDED(item->GetInt(key, &v))) return v;
      return {};
    }
    case TAG_TYPE_REAL: {
      float v;
      if (SUCCEEDED(item->GetFloat(key, &v))) return v;
      return {};
    }
    case TAG_TYPE_DATE: {
      SYSTEMTIME v;
      if (SUCCEEDED(item->GetSystemTime(key, &v))) return v;
      return {};
    }
    case 0x8002: {
      LONG v;
      DWORD size = sizeof(v);
      if (SUCCEEDED(item->GetInstance(key, 0, &v, &size)) && size == sizeof(v)) return v;
      return {};
    }
    default:
      return TextSpan{0, 0, 0};  // compares equal for every item
  }
}

int Sign(LONGLONG v) { return (v > 0) - (v < 0); }

// One key holds values of one type, or nothing where an item lacks it.
int CompareValues(const KeyValue& a, const KeyValue& b, const TextArena& arena) {
  if (a.index() != b.index() || a.index() == 0) {
    const bool hasA = a.index() != 0, hasB = b.index() != 0;
    return static_cast<int>(hasA) - static_cast<int>(hasB);  // missing is lower
  }
  switch (a.index()) {
    case 1: return arena.Compare(*std::get_if<TextSpan>(&a), *std::get_if<TextSpan>(&b));
    case 2: return Sign(static_cast<LONGLONG>(*std::get_if<LONG>(&a)) - *std::get_if<LONG>(&b));
    case 3: {
      const float x = *std::get_if<float>(&a), y = *std::get_if<float>(&b);
      if (std::isnan(x) || std::isnan(y)) return static_cast<int>(std::isnan(x)) - static_cast<int>(std::isnan(y));
      return (x > y) - (x < y);
    }
    default: return Sign(CompareDates(*std::get_if<SYSTEMTIME>(&a), *std::get_if<SYSTEMTIME>(&b), false));
  }
}

// Multi-valued keys other than integers, blobs and GUIDs cannot be ordered.
bool SortableKey(DWORD key) {
  const DWORD upper = key >> 16;
  if (upper & 0x8000) return (upper & 0x800F) == 0x8002;
  const DWORD type = upper & 0xF;
  return type != TAG_TYPE_BLOB && type != TAG_TYPE_GUID;
}

// The keys of rows not made into items yet, read a key at a time over the whole library: a
// long list sorts without making an item and running a statement per row. A key's column is
// read when a row first needs it (a row's preloaded text needs none). A value goes through an
// item of the sort's own, so it reads as the row's item would give it.
class ColumnKeys {
 public:
  explicit ColumnKeys(const CListedRows& rows) : rows_(rows), scratch_(CreateMediaItem()) {}
  ~ColumnKeys() { scratch_->Release(); }
  ColumnKeys(const ColumnKeys&) = delete;
  ColumnKeys& operator=(const ColumnKeys&) = delete;

  // Nothing when the key's column (or the artist's, the album artist's stand-in) can't be read
  // so: the row's item tells it then.
  std::optional<KeyValue> Key(size_t row, DWORD tag, bool fallback, TextArena& arena) {
    const DWORD mid = rows_.Mid(row);
    scratch_->Clear();
    for (DWORD stored : {tag, static_cast<DWORD>(TAG_ARTIST)}) {
      const Column& column = ColumnOf(stored);
      if (!column.read) return std::nullopt;
      const auto value = column.values.find(mid);
      if (value != column.values.end()) scratch_->SetEntry(stored, 0, value->second);
      if (tag != TAG_ALBUM_ARTIST || !fallback) break;
    }
    return ReadKey(scratch_, tag, fallback, arena);
  }

 private:
  struct Column {
    bool read = false;
    std::unordered_map<DWORD, CTagValue> values;
  };
  const Column& ColumnOf(DWORD tag) {
    auto [at, added] = columns_.try_emplace(tag);
    if (added) at->second.read = rows_.Column(tag, &at->second.values);
    return at->second;
  }

  const CListedRows& rows_;
  CMediaItem* scratch_;
  std::unordered_map<DWORD, Column> columns_;
};

// Below this many rows, reading each row's keys costs less than reading a key's whole column.
constexpr size_t kColumnRows = 512;

// An item's place in the sort: its first key travels with it, so that the comparisons that the
// first key decides read the rows in the order the sort walks them.
struct Row {
  KeyValue first;
  size_t index;
};

}  // namespace

STDMETHODIMP CMediaList::Sort(const DWORD* tags, const DWORD* ascending, LONG count) {
  if (count < 0) return E_INVALIDARG;
  if (count > 0 && (!tags || !ascending)) return E_POINTER;
  for (LONG k = 0; k < count; ++k)
    if (!SortableKey(tags[k])) return E_FAIL;

  const size_t n = items_.size();
  const size_t keys = count == 0 ? 1 : static_cast<size_t>(count);
  std::vector<Row> rows(n);
  std::vector<KeyValue> later(n * (keys - 1));  // the keys after the first, item by item
  std::vector<int> directions;
  TextArena arena(n * keys);
  const bool fallback = count > 0 && tags[0] != 0;
  // A listed row tells its preloaded text itself, and when many rows are read, their keys'
  // columns; anything else takes the entry's item.
  std::optional<ColumnKeys> columns;
  bool byColumn = false;
  std::u16string text;
  auto key = [&](size_t i, DWORD tag) -> KeyValue {
    if (!items_[i].item) {
      if (rows_->Text(items_[i].row, tag, &text)) return arena.Add(text);
      if (byColumn) {
        if (!columns) columns.emplace(*rows_);
        if (auto value = columns->Key(items_[i].row, tag, fallback, arena)) return *value;
      }
    }
    IMediaItem* item = Item(i);
    return item ? ReadKey(item, tag, fallback, arena) : KeyValue();
  };
  auto listed = [&](auto first, auto last) {
    return static_cast<size_t>(std::count_if(first, last, [&](const Row& r) { return !items_[r.index].item; }));
  };
  for (size_t i = 0; i < n; ++i) rows[i].index = i;
  if (count == 0) {
    directions.push_back(ascending && !ascending[0] ? -1 : 1);
    for (size_t i = 0; i < n; ++i) {
      std::u16string source;
      // An item without a source orders before every item with one.
      if (SourceAt(i, &source) && !source.empty()) rows[i].first = arena.Add(source);
    }
  } else {
    for (LONG k = 0; k < count; ++k) directions.push_back(ascending[k] ? 1 : -1);
    byColumn = listed(rows.begin(), rows.end()) >= kColumnRows;
    for (size_t i = 0; i < n; ++i) rows[i].first = key(i, tags[0]);
  }

  // The first key orders the rows; the keys after it are read and compared only where first
  // keys tie, which in most lists is seldom.
  auto byFirst = [&](const Row& a, const Row& b) { return CompareValues(a.first, b.first, arena) * directions[0] < 0; };
  std::sort(rows.begin(), rows.end(), byFirst);
  if (keys > 1) {
    std::vector<std::pair<size_t, size_t>> ties;
    size_t tiedRows = 0;
    for (size_t a = 0, b; a < n; a = b) {
      const auto end = std::find_if(rows.begin() + a + 1, rows.end(), [&](const Row& r) { return byFirst(rows[a], r); });
      b = static_cast<size_t>(end - rows.begin());
      if (b - a < 2) continue;
      ties.emplace_back(a, b);
      tiedRows += listed(rows.begin() + a, rows.begin() + b);
    }
    byColumn = tiedRows >= kColumnRows;
    auto laterKey = [&](const Row& r, size_t k) -> KeyValue& { return later[r.index * (keys - 1) + k - 1]; };
    for (const auto& [a, b] : ties) {
      for (size_t r = a; r < b; ++r) {
        for (size_t k = 1; k < keys; ++k) laterKey(rows[r], k) = key(rows[r].index, tags[k]);
      }
      std::sort(rows.begin() + a, rows.begin() + b, [&](const Row& x, const Row& y) {
        int c = 0;
        for (size_t k = 1; c == 0 && k < keys; ++k) c = CompareValues(laterKey(x, k), laterKey(y, k), arena) * directions[k];
        return c < 0;
      });
    }
  }
  std::vector<Slot> sorted;
  sorted.reserve(n);
  for (const Row& row : rows) sorted.push_back(items_[row.index]);
  items_.swap(sorted);
  Changed();
  return S_OK;
}
