// Fuzz target: any bytes as "bookmarks.dat" beside the program. The list read is saved over it and
// must read back to the same entries in the same order.
#include <cstddef>
#include <cstdint>

#include "core/settings/bookmark_list.h"
#include "testing/fuzz_files.h"

namespace {

bool Same(const CBookmarkList& a, const CBookmarkList& b) {
  if (a.Entries().size() != b.Entries().size()) return false;
  for (size_t i = 0; i < a.Entries().size(); ++i)
    if (a.Entries()[i].text != b.Entries()[i].text || a.Entries()[i].position != b.Entries()[i].position) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::testing::WriteFuzzFile("Program Files/Zonbrel/bookmarks.dat", data, size);
  CBookmarkList read(nullptr, u"bookmarks.dat");
  read.ReadBookmarksFile();
  for (const CBookmarkList::Entry& entry : read.Entries())
    if (entry.text.empty() || entry.position == -1 || entry.text.find(u'\0') != std::u16string::npos) __builtin_trap();
  if (!read.Save()) __builtin_trap();
  CBookmarkList again(nullptr, u"bookmarks.dat");
  again.ReadBookmarksFile();
  if (!Same(read, again)) __builtin_trap();
  return 0;
}
