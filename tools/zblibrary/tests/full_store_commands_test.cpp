// zblibrary's commands other than scan on a store with no room left, as a person runs them: a
// report or a query where no library could be made, and a move onto a full card, say that the
// store is full, as the scan and the player's box do, rather than sending the person to a log
// that the full store could not take either; a failed move keeps the library where it was.
#include <gtest/gtest.h>

#include <string>

#include "card_scan_fixture.h"
#include "testing/small_store.h"

namespace {

using namespace libtest;

constexpr const char* kNoRoom = "there is no room left on the storage";

// A store full before there is any library: whatever the command, it says why there is none.
TEST(CommandsOnAFullStore, SayTheLibraryCannotBeMadeForWantOfRoom) {
  zb::testing::SmallStore store(48 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  zb::testing::TestDevice device;
  store.Fill();
  for (const char* command : {"info", "query Artist=x"}) {
    SCOPED_TRACE(command);
    std::string out;
    EXPECT_EQ(RunZbLibrary(command, &out), 1) << out;
    EXPECT_NE(out.find("zblibrary: The media library could not be opened or created (\\Program Files\\Zonbrel\\metadata.db): " +
                       std::string(kNoRoom)),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  }
}

// A library of the user's size moved onto a card that has no room for it: the move says why, and
// the library stays where it was, with all it held.
TEST(CommandsOnAFullStore, AMoveOntoAFullCardSaysWhyAndKeepsTheLibrary) {
  zb::testing::TestDevice device;
  std::string out;
  ASSERT_EQ(RunZbLibrary("info", &out), 0) << out;
  const fs::path database = device.Host("Program Files/Zonbrel/metadata.db");
  Shell(database, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                  "insert into media select NULL, '\\Storage Card\\Music\\song ' || i || '.mp3', 1, 0, 0, 0, 0 from n;");
  ASSERT_EQ(ShellValue(database, "select count(*) from media;"), "5000");
  zb::testing::SmallStore store(8 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  const fs::path card = store.root() / "card";
  fs::create_directories(card / "Library");
  device.WriteProfile("[storage cards]\nStorage Card = " + card.string() + "\n");
  store.Fill(16 << 10);  // room for a little, not for the library
  EXPECT_EQ(RunZbLibrary("move '\\Storage Card\\Library'", &out), 1) << out;
  EXPECT_NE(out.find("zblibrary: the library could not be moved to \\Storage Card\\Library\\metadata.db: " + std::string(kNoRoom) +
                     "; it stays at \\Program Files\\Zonbrel\\metadata.db"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  store.Free();
  EXPECT_EQ(ShellValue(database, "select count(*) from media;"), "5000") << "the library stays, with all it held";
  EXPECT_EQ(ShellValue(database, "PRAGMA integrity_check;"), "ok");
}

}  // namespace
