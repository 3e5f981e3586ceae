// A song past the 65,536th of a large library plays from Browse in the running player: in a
// library of 70,000 songs, All Music's last row, "t70000", opened with the keys as a user opens
// it, plays "t70000" (entry 69,999 of the new playlist), not the song 65,536 entries before it.
#include <string>

#include "browse_on_display.h"
#include "plugins/gen/testing/generated_library.h"

namespace zb::testing {
namespace {

constexpr int kLargeLibrarySongs = 70000;

// Titles that sort as their numbers: song i is "t" and i + 1 in five digits.
std::string NumberedTitle(int i) {
  std::string number = std::to_string(i + 1);
  return "t" + std::string(5 - number.size(), '0') + number;
}
// Where the library keeps song i (generated_library.h), as a host path on the card.
std::filesystem::path GeneratedSongFile(const TestDevice& device, int i) {
  return device.card() / "Music" / std::to_string(i % 400) / (std::to_string(i) + ".mp3");
}

class BrowseLargeLibraryInPlayer : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    // Stored as a scan stores songs; only the song asked for and the one 65,536 before it have
    // files, so that whichever the player opens plays and says its title. The player does not
    // scan, which would take the others out again.
    ASSERT_TRUE(FillGeneratedLibrary(u"\\Program Files\\Zonbrel\\metadata.db", kLargeLibrarySongs, NumberedTitle));
    for (int i : {kLargeLibrarySongs - 1, kLargeLibrarySongs - 1 - 65536}) {
      std::filesystem::create_directories(GeneratedSongFile(device, i).parent_path());
      ASSERT_TRUE(MakeTaggedMp3(GeneratedSongFile(device, i), 300, NumberedTitle(i), "Artist", "1"));
    }
    const DWORD off = 1;
    WriteSetting(u"disableLocalContent", REG_DWORD, &off, sizeof off);
    Start({});
  }
};

TEST_F(BrowseLargeLibraryInPlayer, TheLastRowOfAllMusicPlaysItsOwnSong) {
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr);
  Keys({"Right"});
  ASSERT_TRUE(TitleBecomes(box, u"Song title")) << "All Music, listed by title";
  ASSERT_TRUE(ShowsRows(box));
  // Up on the first row goes round to the last; Action opens it.
  Keys({"Up"});
  Keys({"Return"});
  ASSERT_TRUE(Gone(box)) << "the song's row played and closed Browse";
  EXPECT_EQ(AskUntil(window, 125, kLargeLibrarySongs), kLargeLibrarySongs) << "All Music became the playlist";
  EXPECT_EQ(AskUntil(window, 123, kLargeLibrarySongs - 1), kLargeLibrarySongs - 1) << "the entry of the row opened";
  const std::u16string title = NowPlayingTitle(u"t70000");
  EXPECT_NE(title.find(u"t70000"), std::u16string::npos) << Utf8(title);
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
