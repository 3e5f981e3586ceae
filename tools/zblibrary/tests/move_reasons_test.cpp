// `zblibrary move` to a place the library cannot go, as a person runs it: it says why in words a
// person can act on (the card is out, the folder is not there), as the player's box does, and the
// library stays where it was, with all it held.
#include <gtest/gtest.h>

#include <string>

#include "card_scan_fixture.h"

namespace {

using namespace libtest;

TEST(MoveSaysWhy, ACardThatIsOutOrAFolderThatIsNotThere) {
  struct Case {
    const char* name;
    const char* folder;
    const char* said;
  };
  const Case cases[] = {
      {"card out", "\\Storage Card\\Library", "Storage Card is not in the device"},
      {"no folder", "\\Nowhere\\Library", "its folder does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zb::testing::TestDevice device;
    std::string out;
    ASSERT_EQ(RunZbLibrary("info", &out), 0) << out;
    const fs::path database = device.Host("Program Files/Zonbrel/metadata.db");
    Shell(database, "insert into media select NULL, '\\Storage Card\\Music\\song.mp3', 1, 0, 0, 0, 0;");
    fs::remove_all(device.card());
    EXPECT_EQ(RunZbLibrary(std::string("move '") + c.folder + "'", &out), 1) << out;
    EXPECT_NE(out.find(std::string("zblibrary: the library could not be moved to ") + c.folder + "\\metadata.db: " + c.said +
                       "; it stays at \\Program Files\\Zonbrel\\metadata.db"),
              std::string::npos)
        << out;
    EXPECT_EQ(ShellValue(database, "select count(*) from media;"), "1") << "the library stays, with all it held";
  }
}

}  // namespace
