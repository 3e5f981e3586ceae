// The player on a display driven as a user drives it: taps on the built-in skin's play/pause
// button, its next button and its track slider do what they say, and the title and time shown
// follow the playing item. The screens are kept as PNG files beside the test for a person to see.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "player_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// Where the built-in 240x320 skin puts its parts.
constexpr RECT kTitle{8, 30, 232, 50}, kTime{10, 94, 163, 124};
constexpr POINT kPlayPause{120, 206}, kNext{180, 206}, kMenu{210, 296};
// "Playlist" in the "..." menu, which opens leftwards above the button.
constexpr POINT kPlaylistItem{96, 191};

class Stylus : public PlayerOnDisplay {
 protected:
  Stylus() : PlayerOnDisplay("stylus") {}
  LRESULT Ask(WORD query) { return SendMessageW(window, 1428, query, 3); }
  // The screen once `r` shows something other than it does on `before`: the skin shows the time
  // and the title at its next status update, which a loaded machine makes late.
  zb::screen::Picture ShotOnceChanged(const std::string& name, const zb::screen::Picture& before, RECT r) {
    return ShotShowing(name, [&](const zb::screen::Picture& p) { return RegionDiffers(before, p, r); });
  }

  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(Stylus, TapsOnPlayNextAndTheTrackSliderDriveThePlayerAndTheScreenFollows) {
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/first.mp3"), 20));
  fs::copy_file(device.Host("Music/first.mp3"), device.Host("Music/second.mp3"));
  ASSERT_NO_FATAL_FAILURE(StartPlayingTwo("\\Music\\first.mp3", "\\Music\\second.mp3"));

  // The time moves on while it plays.
  ReadUntil([this] { return Ask(105); }, [](LRESULT v) { return v >= 1500; });
  const zb::screen::Picture playing = ShotPlaying("1-playing-first", kTime);
  const LRESULT then = Ask(105);
  ReadUntil([this] { return Ask(105); }, [then](LRESULT v) { return v >= then + 1500; });
  const zb::screen::Picture later = ShotOnceChanged("2-a-moment-later", playing, kTime);
  EXPECT_TRUE(RegionDiffers(playing, later, kTime)) << "the time shown follows the playing item";

  Tap(kPlayPause);
  EXPECT_EQ(AskUntil(window, 122, 1), 1) << "the tap on play/pause paused it";
  Shot("3-paused");
  Tap(kPlayPause);
  EXPECT_EQ(AskUntil(window, 122, 0), 0) << "and a second one plays on";

  Tap(kNext);
  EXPECT_EQ(AskUntil(window, 123, 1), 1) << "the tap on next went to the second item";
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "and plays it";
  ReadUntil([this] { return Ask(105); }, [](LRESULT v) { return v >= 500; });
  const zb::screen::Picture second = ShotOnceChanged("4-playing-second", playing, kTitle);
  EXPECT_TRUE(RegionDiffers(playing, second, kTitle)) << "the title shown follows the playing item";

  // Three quarters along the slider's track: the item jumps there.
  Tap(POINT{16 + 208 * 3 / 4, 158});
  const LRESULT length = Ask(104);
  ASSERT_GT(length, 15000);
  const LRESULT position = ReadUntil([this] { return Ask(105); }, [length](LRESULT v) { return v >= length * 6 / 10; });
  EXPECT_GE(position, length * 6 / 10) << "the tap on the track slider moved the position";
  EXPECT_EQ(Ask(123), 1) << "still the second item";
  Shot("5-after-the-slider");
  EXPECT_EQ(player->Stop(), 0);
}

// A tap on a menu item with a submenu opens the submenu and runs no command: "Playlist" once
// switched "Play Shuffled" on.
TEST_F(Stylus, ATapOnTheMenusPlaylistItemOpensItsSubmenuAndRunsNothing) {
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/first.mp3"), 20));
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start({"\\Music\\first.mp3"}));
  ASSERT_EQ(Ask(108), 0) << "shuffle starts off";
  Tap(kMenu);
  for (int waited = 0; waited < 5000 && PopupsShown() < 1; waited += 100) RealSleep(100);
  ASSERT_EQ(PopupsShown(), 1) << "the tap on the button opened the menu";
  Shot("6-menu");
  Tap(kPlaylistItem);
  for (int waited = 0; waited < 5000 && PopupsShown() < 2; waited += 100) RealSleep(100);
  EXPECT_EQ(PopupsShown(), 2) << "the submenu is open beside the menu";
  Shot("7-playlist-submenu");
  EXPECT_EQ(Ask(108), 0) << "no command ran: shuffle is still off";
  // One signal ends the player with the menu open.
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
