// The library-in-use probe of the tools (see library_in_use.h): one read of the schema
// through a connection of its own, with a short busy wait, before the library is opened.
#include "library_in_use.h"

#include <cstdio>

#include "sql_database.h"
#include "utf8_text.h"

namespace {

constexpr int kSqliteBusy = 5, kSqliteLocked = 6;

}  // namespace

bool LibraryHeldByAnotherProgram(const std::u16string& path, DWORD waitMs) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  CSqlDatabase probe(nullptr);
  if (!probe.Open(path.c_str())) return (probe.LastErrorCode() & 0xFF) == kSqliteBusy;
  probe.SetBusyTimeout(waitMs);
  probe.ClearLastError();
  probe.ExecScalar(u"select count(*) from sqlite_master;");
  const int code = probe.LastErrorCode() & 0xFF;
  probe.Close();
  return code == kSqliteBusy || code == kSqliteLocked;
}

void SayLibraryInUse(const char* tool, const std::u16string& path) {
  std::fprintf(stderr,
               "%s: the library %s is in use by the player, which keeps it locked while it runs; "
               "close the player and try again\n",
               tool, WideToUtf8(path).c_str());
}
