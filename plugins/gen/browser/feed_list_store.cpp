// Feed lists in the plug-in's settings: the value's layout and its split into chunks for
// devices whose registry takes only small values.
#include "plugins/gen/browser/feed_list_store.h"

#include "plugins/gen/plugin_settings.h"

namespace {

// Four bytes, low byte first: 0x0102 becomes 02 01 00 00.
void PutWord(std::vector<BYTE>& out, DWORD value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(value >> shift));
}

// A count of UTF-16 units, then each unit low byte first: "ab" becomes 02 00 00 00 61 00 62 00.
void PutText(std::vector<BYTE>& out, const std::u16string& text) {
  PutWord(out, static_cast<DWORD>(text.size()));
  for (char16_t c : text) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
}

// Reads from a byte span that ends where the value ends; every read says whether it fitted.
class Reader {
 public:
  explicit Reader(const std::vector<BYTE>& bytes) : bytes_(bytes) {}
  bool Word(DWORD* value) {
    // at_ only advances after a check passed, so it stays at most the size and the difference is
    // the bytes left.
    if (bytes_.size() - at_ < 4) return false;
    *value = static_cast<DWORD>(bytes_[at_]) | static_cast<DWORD>(bytes_[at_ + 1]) << 8 |
             static_cast<DWORD>(bytes_[at_ + 2]) << 16 | static_cast<DWORD>(bytes_[at_ + 3]) << 24;
    at_ += 4;
    return true;
  }
  bool Text(std::u16string* text) {
    DWORD chars = 0;
    // The count is checked against the whole units left before resizing, so a count larger than
    // the bytes fails without growing the string; an odd trailing byte is not counted.
    if (!Word(&chars) || chars > (bytes_.size() - at_) / 2) return false;
    text->resize(chars);
    for (DWORD i = 0; i < chars; ++i, at_ += 2)
      (*text)[i] = static_cast<char16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    return true;
  }

 private:
  const std::vector<BYTE>& bytes_;
  size_t at_ = 0;
};

// The name with a dot and the number, as "name.2" for number 2.
std::u16string ChunkName(LPCWSTR name, int number) {
  WCHAR suffix[16];
  wsprintfW(suffix, u".%d", number);
  return std::u16string(name) + suffix;
}

bool ReadValue(HKEY key, const std::u16string& name, std::vector<BYTE>* bytes) {
  DWORD size = 0, type = 0;
  // The first call asks only for the size; the second reads, and the vector is cut again to the
  // size it reports. A zero-size value answers true with no bytes.
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  bytes->resize(size);
  if (size && RegQueryValueExW(key, name.c_str(), nullptr, &type, bytes->data(), &size) != ERROR_SUCCESS) return false;
  bytes->resize(size);
  return true;
}

void DeleteChunksFrom(HKEY key, LPCWSTR name, int first) {
  // Deletes .first, .first+1, ... and stops at the first number that is not there.
  for (int n = first; RegDeleteValueW(key, ChunkName(name, n).c_str()) == ERROR_SUCCESS; ++n) {
  }
}

}  // namespace

std::vector<BYTE> EncodeFeedList(const std::vector<BrowserFeed>& feeds) {
  std::vector<BYTE> out;
  PutWord(out, static_cast<DWORD>(feeds.size()));
  for (const BrowserFeed& feed : feeds) {
    PutText(out, feed.url);
    PutText(out, feed.name);
  }
  return out;
}

std::vector<BrowserFeed> DecodeFeedList(const std::vector<BYTE>& bytes) {
  std::vector<BrowserFeed> feeds;
  Reader reader(bytes);
  DWORD count = 0;
  // Bytes too short for the count give an empty list; a feed whose URL or name does not fit ends
  // the loop, keeping the whole feeds before it.
  if (!reader.Word(&count)) return feeds;
  for (DWORD i = 0; i < count; ++i) {
    BrowserFeed feed;
    if (!reader.Text(&feed.url) || !reader.Text(&feed.name)) break;
    feeds.push_back(std::move(feed));
  }
  return feeds;
}

std::vector<BYTE> ReadSplitValue(HKEY key, LPCWSTR name) {
  std::vector<BYTE> whole;
  // The whole value wins when it exists; otherwise chunks from .1 are joined until one is missing,
  // and neither gives no bytes, which decode to no feeds.
  if (ReadValue(key, name, &whole)) return whole;
  whole.clear();
  std::vector<BYTE> chunk;
  for (int n = 1; ReadValue(key, ChunkName(name, n), &chunk); ++n) whole.insert(whole.end(), chunk.begin(), chunk.end());
  return whole;
}

BOOL WriteSplitValue(HKEY key, LPCWSTR name, const std::vector<BYTE>& bytes) {
  if (RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS) {
    // Chunks left from an earlier split write would otherwise stay behind.
    DeleteChunksFrom(key, name, 1);
    return TRUE;
  }
  int number = 1;
  // Example: 5000 bytes make .1 and .2 of 2048 and .3 of 904; number ends at 4. A failed chunk
  // answers FALSE with the earlier chunks and any old whole value still there.
  for (size_t at = 0; at < bytes.size(); at += kFeedChunkBytes, ++number) {
    const DWORD size = static_cast<DWORD>(std::min<size_t>(kFeedChunkBytes, bytes.size() - at));
    if (RegSetValueExW(key, ChunkName(name, number).c_str(), 0, REG_BINARY, bytes.data() + at, size) != ERROR_SUCCESS)
      return FALSE;
  }
  // ReadSplitValue prefers the whole value, so it must go for the chunks to be read; chunks from a
  // longer earlier list are deleted from `number` on.
  RegDeleteValueW(key, name);
  DeleteChunksFrom(key, name, number);
  return TRUE;
}

std::vector<BrowserFeed> LoadFeedList(LPCWSTR name) {
  // No record or no settings key gives an empty list.
  HKEY key = Browser().record ? OpenPluginSettings(*Browser().record) : nullptr;
  if (!key) return {};
  std::vector<BrowserFeed> feeds = DecodeFeedList(ReadSplitValue(key, name));
  RegCloseKey(key);
  return feeds;
}

void StoreFeedList(LPCWSTR name, const std::vector<BrowserFeed>& feeds) {
  HKEY key = Browser().record ? OpenPluginSettings(*Browser().record) : nullptr;
  if (!key) return;
  // Whether the value was stored is not reported to the caller.
  WriteSplitValue(key, name, EncodeFeedList(feeds));
  RegCloseKey(key);
}
