// See string_ids.h.
#include "string_ids.h"

bool CStringIds::Load(CSqlDatabase& db) {
  if (!version_.IsValid()) version_ = db.CompileStatement(u"PRAGMA data_version;");
  if (!check_.IsValid()) check_ = db.CompileStatement(u"select value from str_data where strid=?;");
  if (!version_.IsValid() || !check_.IsValid()) return false;
  int version = 0;
  {
    CSqlQuery row = version_.ExecQuery();
    if (row.Eof()) return false;
    version = row.GetInt(0, 0);
  }
  if (loaded_ && version == dataVersion_) return true;
  ids_.clear();
  loaded_ = false;
  CSqlQuery rows = db.ExecQuery(u"select strid, value from str_data order by strid;");
  for (; !rows.Eof(); rows.NextRow()) {
    const LPCWSTR value = rows.GetText(1);
    // The lowest id of a text stored twice, as the lookup by length and text answers.
    if (value) ids_.emplace(value, rows.GetInt(0, 0));
  }
  dataVersion_ = version;
  loaded_ = true;
  return true;
}

LONG CStringIds::Find(CSqlDatabase& db, const std::u16string& text) {
  if (!Load(db)) return -1;
  auto found = ids_.find(text);
  if (found == ids_.end()) return 0;
  check_.BindInt(1, found->second);
  CSqlQuery row = check_.ExecQuery();
  const LPCWSTR value = row.Eof() ? nullptr : row.GetText(0);
  if (value && text == value) return found->second;
  ids_.erase(found);  // gone with its last tag, or rolled back
  return 0;
}

void CStringIds::Added(const std::u16string& text, LONG strid) {
  if (loaded_) ids_[text] = strid;
}

void CStringIds::Clear() {
  ids_ = {};
  version_ = CSqlStatement();
  check_ = CSqlStatement();
  loaded_ = false;
}
