// An entry's values written together as StoreEntry stores it: the rows of one table go in by one
// statement with several rows to its VALUES, where one statement a value was most of what storing
// a scanned song cost. What is written, and what the entry's live items are told, is what
// SetTagValue does value by value; a blob, and a string that replaces another or whose first use
// is announced, still go one by one.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "media_library.h"
#include "tag_rows.h"
#include "tag_tables.h"
#include "tag_value.h"

namespace {

// Bounds the statements kept per table: one for each count of rows up to this.
constexpr size_t kMostRowsAStatement = 16;

// "<verb> into <table> values (?, ...), ..." for `rows` rows of `columns` columns.
std::u16string MultiRowInsert(std::u16string_view verb, std::u16string_view table, size_t columns, size_t rows) {
  std::u16string row(1, u'(');  // not from a literal: g++ 12 warns falsely at the appends to one
  for (size_t c = 0; c < columns; ++c) row.append(c ? u", ?" : u"?");
  row += u')';
  std::u16string sql;
  sql.append(verb).append(u" into ").append(table).append(u" values ");
  for (size_t r = 0; r < rows; ++r) sql.append(r ? u", " : u"").append(row);
  sql += u";";
  return sql;
}

// A row waiting for its table's statement: the value, with its string's id in the string table
// or a date's text.
struct Row {
  const CTagValue* value;
  LONG strid;
  std::u16string dateText;
};

struct TableRows {
  const char16_t* verb;
  size_t columns;
  std::vector<Row> rows;
};

}  // namespace

void CMediaLibrary::WriteEntryValues(DWORD mid, const std::vector<CTagValue>& values, bool freshEntry) {
  CLibraryLock lock(this);
  if (!db_ || mid == 0) return;
  // A new row's strings are only added; any announced first use is counted value by value.
  bool stringsTogether = freshEntry;
  for (const CTagValue& value : values)
    if (TAG_TYPE(value.id) == TAG_TYPE_STR && Listens(LIBEVENT_VALUE_ADDED, value.id)) stringsTogether = false;

  const bool staged = (mode_ & LIBMODE_TEMP_TAGS) != 0;
  std::map<std::u16string, TableRows> tables;  // by table name
  for (const CTagValue& value : values) {
    if (writeSuspended_) return;
    const DWORD type = TAG_TYPE(value.id);
    if (type == TAG_TYPE_BLOB || (type == TAG_TYPE_STR && !stringsTogether)) {
      if (SUCCEEDED(WriteValue(mid, value, freshEntry)) && !writeSuspended_) NotifyItemsOfRow(mid, nullptr);
      continue;
    }
    if (type == TAG_TYPE_STR) {
      if (!Statement(kStmtInsertStrTag) || value.text.empty()) continue;
      const LONG strid = StringIdOf(value.text);
      if (strid != 0) tables.try_emplace(u"str_tags", TableRows{u"insert or fail", 4, {}}).first->second.rows.push_back({&value, strid, {}});
      continue;
    }
    if (!Statement(InsertStatementFor(type, staged))) continue;  // no table of that type
    staged_ += staged ? 1 : 0;
    std::u16string dateText;
    if (type == TAG_TYPE_DATE && !DateRowText(value, &dateText)) continue;
    const LPCWSTR temp = staged ? TempTagTableName(value.id) : nullptr;
    const size_t columns = type == TAG_TYPE_DATE ? 5 : 4;
    tables.try_emplace(temp ? temp : TagTableName(value.id), TableRows{u"insert or replace", columns, {}})
        .first->second.rows.push_back({&value, 0, std::move(dateText)});
  }

  for (const auto& [table, waiting] : tables) {
    for (size_t first = 0; first < waiting.rows.size(); first += kMostRowsAStatement) {
      if (writeSuspended_) return;
      const size_t count = std::min(kMostRowsAStatement, waiting.rows.size() - first);
      CSqlStatement* insert = Cached(MultiRowInsert(waiting.verb, table.c_str(), waiting.columns, count));
      if (!insert) continue;
      int parameter = 1;
      for (size_t k = first; k < first + count; ++k) {
        const auto& [value, strid, dateText] = waiting.rows[k];
        if (strid == 0) {
          parameter += BindTagRow(*insert, parameter, mid, *value, dateText);
          continue;
        }
        insert->BindInt(parameter, static_cast<int>(mid));
        insert->BindInt(parameter + 1, static_cast<int>(value->id));
        insert->BindInt(parameter + 2, static_cast<int>(value->instance));
        insert->BindInt(parameter + 3, strid);
        parameter += 4;
      }
      if (insert->Execute() <= 0 || writeSuspended_) continue;
      for (size_t k = 0; k < count; ++k) NotifyItemsOfRow(mid, nullptr);
    }
  }
}
