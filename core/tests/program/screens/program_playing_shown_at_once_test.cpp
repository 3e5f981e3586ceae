// The player's screen shows a song as playing once the player says it plays: its title with the
// tag's title and length and the pause button, not the stopped view it had before, even when the
// status refresh comes seldom ("uiSpeed" at its slowest refreshes every 2.5 s). At 240x320 and
// 480x640; the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_on_display.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The built-in skin's title line and play/pause button, in 240x320 points.
constexpr RECT kShownTitle{8, 30, 232, 50}, kShownPlayPause{100, 190, 140, 222};

class PlayingShownAtOnce : public PlayerOnDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  PlayingShownAtOnce() : PlayerOnDisplay("playing-at-once") {}
  void SetUp() override {
    PlayerOnDisplay::SetUp();
    UseScreen(device, GetParam());
    const fs::path music = device.card() / "Music";
    fs::create_directories(music);
    ASSERT_TRUE(MakeMp3(music / "First.mp3", 300, {"--tt", "First Song"}));
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    // The title line stands still, so that it can be compared; the status refresh comes seldom.
    const DWORD still = 0, slowest = 9;
    RegSetValueExW(key, u"scrollTitle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&still), sizeof still);
    RegSetValueExW(key, u"uiSpeed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&slowest), sizeof slowest);
    RegCloseKey(key);
    KeepClosableWhilePlaying();
  }
  RECT On(RECT r) const {
    const int k = GetParam().width / 240;
    return RECT{r.left * k, r.top * k, r.right * k, r.bottom * k};
  }
  std::string NameOf(const std::string& what) const { return SizeName(GetParam()) + "-" + what; }
};

TEST_P(PlayingShownAtOnce, TheSongShowsAsPlayingOnceThePlayerSaysItPlays) {
  ASSERT_NO_FATAL_FAILURE(Start({"\\Storage Card\\Music\\First.mp3"}));
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  // What the screen shows once the player's window has painted what it had to: nothing of the
  // next status refresh yet.
  AwaitShownWindowsLoops();
  const zb::screen::Picture atOnce = DeviceScreen();
  zb::screen::WritePng(atOnce, Png(NameOf("1-when-it-says-playing")));
  // The playing view as the status refresh draws it once the time has moved on.
  const zb::screen::Picture drawn = ShotPlaying(NameOf("2-playing"), On(RECT{10, 94, 163, 124}));
  EXPECT_FALSE(RegionDiffers(atOnce, drawn, On(kShownTitle))) << "the title line shows the playing song's tag title";
  EXPECT_FALSE(RegionDiffers(atOnce, drawn, On(kShownPlayPause))) << "the button offers to pause";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayingShownAtOnce, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
