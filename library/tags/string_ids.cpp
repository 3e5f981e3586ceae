// See string_ids.h.
#include "string_ids.h"

#include <sqlite3.h>

int CStringIds::OnCommit(void* self) {
  static_cast<CStringIds*>(self)->versionRead_ = false;
  return 0;  // anything else would turn the commit into a rollback
}

void CStringIds::OnRollback(void* self) {
  auto* ids = static_cast<CStringIds*>(self);
  ids->versionRead_ = false;
  ids->trusted_ = false;
}

bool CStringIds::Load(CSqlDatabase& db) {
  sqlite3* handle = db.Handle();
  if (!handle) return false;
  if (hooked_ != handle) {
    sqlite3_commit_hook(handle, OnCommit, this);
    sqlite3_rollback_hook(handle, OnRollback, this);
    hooked_ = handle;
    versionRead_ = false;
  }
  // Reading the version takes a read lock that the open transaction keeps: until it ends no
  // other connection commits, so the version read in it still holds.
  if (loaded_ && versionRead_) return true;
  if (!version_.IsValid()) version_ = db.CompileStatement(u"PRAGMA data_version;");
  if (!check_.IsValid()) check_ = db.CompileStatement(u"select value from str_data where strid=?;");
  if (!version_.IsValid() || !check_.IsValid()) return false;
  int version = 0;
  {
    CSqlQuery row = version_.ExecQuery();
    if (row.Eof()) return false;
    version = row.GetInt(0, 0);
  }
  versionRead_ = !sqlite3_get_autocommit(handle);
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
  trusted_ = true;
  return true;
}

LONG CStringIds::Find(CSqlDatabase& db, const std::u16string& text) {
  if (!Load(db)) return -1;
  auto found = ids_.find(text);
  if (found == ids_.end()) return 0;
  if (trusted_) return found->second;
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
  if (hooked_) {
    sqlite3_commit_hook(hooked_, nullptr, nullptr);
    sqlite3_rollback_hook(hooked_, nullptr, nullptr);
    hooked_ = nullptr;
  }
  ids_ = {};
  version_ = CSqlStatement();
  check_ = CSqlStatement();
  loaded_ = false;
  versionRead_ = false;
  trusted_ = false;
}
