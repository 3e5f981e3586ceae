// The ids of the library's shared strings, held in memory while a scan or batch writes many
// values: the string table has no index on its text, so asking SQLite for one string's id reads
// every string of the same length. The map is complete (every row of the table is in it), so a
// string it lacks is new; another connection's commit makes it load again, and a hit is checked
// against its row, because deleting the last tag of a string deletes the string.
#pragma once
#include <windows.h>

#include <string>
#include <unordered_map>

#include "sql_database.h"

class CStringIds {
 public:
  // The id of `text` in the string table, 0 when it has none.
  LONG Find(CSqlDatabase& db, const std::u16string& text);
  // A row this connection just added.
  void Added(const std::u16string& text, LONG strid);
  // Forgets everything and finalizes the statements (before the connection closes).
  void Clear();

 private:
  bool Load(CSqlDatabase& db);

  std::unordered_map<std::u16string, LONG> ids_;
  CSqlStatement version_, check_;
  int dataVersion_ = 0;
  bool loaded_ = false;
};
