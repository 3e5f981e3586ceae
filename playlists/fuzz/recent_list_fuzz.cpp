// Fuzz target: any bytes as "mrulist.dat" beside the program. The list read is saved over it and
// must read back to the same pairs in the same order.
#include <cstddef>
#include <cstdint>

#include "recent_list.h"
#include "testing/fuzz_files.h"

namespace {

bool Same(const CRecentList& a, const CRecentList& b) {
  if (a.Entries().size() != b.Entries().size()) return false;
  for (size_t i = 0; i < a.Entries().size(); ++i)
    if (a.Entries()[i].id != b.Entries()[i].id || a.Entries()[i].name != b.Entries()[i].name) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::testing::WriteFuzzFile("Program Files/Zonbrel/mrulist.dat", data, size);
  CRecentList read(nullptr, u"mrulist.dat");
  read.Load();
  for (const CRecentList::Entry& entry : read.Entries())
    if (entry.name.empty()) __builtin_trap();
  if (!read.Save()) __builtin_trap();
  CRecentList again(nullptr, u"mrulist.dat");
  again.Load();
  if (!Same(read, again)) __builtin_trap();
  WCHAR name[8];
  for (const CRecentList::Entry& entry : read.Entries())
    if (read.GetName(entry.id, name, 8, 0) && wcsnlen(name, 8) == 8) __builtin_trap();
  return 0;
}
