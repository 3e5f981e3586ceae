// The file dialogs' folder line cut to its width, measured here a unit a character: the rest of
// the path gives way before the folder's own name, and a name too long for the line keeps its
// end after "...", never half a character.
#include <gtest/gtest.h>

#include <string>

#include "settingsui/filedialogs/folder_line.h"

namespace zb::testing {
namespace {

int OneUnitACharacter(LPCWSTR, int length) { return length; }

TEST(FolderLine, TheFoldersOwnNameShowsToItsEnd) {
  struct Case {
    const char16_t* path;
    UINT width;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"\\Music\\Rock", 20, u"\\Music\\Rock"},  // room for all of it
      {u"\\", 1, u"\\"},
      {u"\\Storage Card\\Music\\Rock", 16, u"\\Storage...\\Rock"},  // the path gives way first
      {u"\\Storage Card\\Music\\Rock", 8, u"...\\Rock"},
      {u"\\Storage Card\\Music\\Late Night Sessions Volume 2", 20, u"...Sessions Volume 2"},  // then the name's front
      {u"\\Late Night Sessions Volume 2", 12, u"... Volume 2"},  // a folder at the root likewise
      {u"\\Music\\x\U0001F3B5yz", 6, u"...yz"},  // a character of two halves is kept whole or not at all
      {u"\\Music\\Rock", 3, u"..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)) + " in " + std::to_string(c.width));
    const std::u16string shown = FolderLineText(c.path, c.width, OneUnitACharacter);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), c.width) << "the line has room for what it shows";
  }
}

}  // namespace
}  // namespace zb::testing
