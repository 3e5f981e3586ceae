// The ids of the library's shared strings, held in memory while a scan or batch writes many
// values: the string table has no index on its text, so asking SQLite for one string's id reads
// every string of the same length. The map is complete (every row of the table is in it), so a
// string it lacks is new; another connection's commit makes it load again. A string row can go
// with its last tag or with a rollback: once either may have happened, a hit is checked against
// its row until the map is loaded again.
#pragma once
#include <windows.h>

#include <string>
#include <unordered_map>

#include "sql_database.h"

struct sqlite3;

class CStringIds {
 public:
  // The id of `text` in the string table, 0 when it has none.
  LONG Find(CSqlDatabase& db, const std::u16string& text);
  // A row this connection just added.
  void Added(const std::u16string& text, LONG strid);
  // A string tag row was deleted: its string may have gone with it.
  void MayHaveLost() { trusted_ = false; }
  // Forgets everything and finalizes the statements (before the connection closes).
  void Clear();

 private:
  bool Load(CSqlDatabase& db);
  static int OnCommit(void* self);
  static void OnRollback(void* self);

  std::unordered_map<std::u16string, LONG> ids_;
  CSqlStatement version_, check_;
  sqlite3* hooked_ = nullptr;  // the connection whose commits and rollbacks are followed
  int dataVersion_ = 0;
  bool loaded_ = false;
  bool versionRead_ = false;  // the version was read in the transaction now open
  bool trusted_ = false;      // no string row can have gone since the map was loaded
};
