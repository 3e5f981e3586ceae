// The playlist dialog's menu bar in the real player while it plays: on a touch screen (small and
// large) a menu key and the picture keys, on a Smartphone "Done" and a menu key; Previous, Next,
// Pause and Stop from the bar move the real player, and the dialog brings the navigation bar
// (with its OK) back over a skin that hid it. The screens are kept for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The picture keys in the bar's order, at its right end.
enum PictureKey { kPrevious, kStop, kPause, kNext, kMoveUp, kMoveDown, kPictureKeys };

class PlaylistMenus : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    const fs::path alpha = MakeCardSong("Alpha.mp3", 20);
    for (const char* copy : {"Bravo.mp3", "Charlie.mp3"}) fs::copy_file(alpha, alpha.parent_path() / copy);
    // The skin hides the navigation bar.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const DWORD hidden = 1;
    RegSetValueExW(key, u"taskbar", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hidden), sizeof hidden);
    RegCloseKey(key);
    KeepClosableWhilePlaying();
  }
  // A picture key of the touch bar: each is its cell and a margin wide, the last at the bar's end.
  void TapPicture(HWND bar, PictureKey key) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(bar, &r));
    const int scale = GetParam().dpi / 96;
    const int width = 16 * scale + 12 * scale;
    Tap(POINT{r.right - (kPictureKeys - key) * width + width / 2, (r.top + r.bottom) / 2});
  }
  static bool NavigationBarShown() {
    HWND bar = FindWindowW(u"HHTaskBar", nullptr);
    return bar && IsWindowVisible(bar);
  }
};

TEST_P(PlaylistMenus, PreviousStopNextAndPauseFromTheDialogsBarMoveThePlayer) {
  const PlayerScreen& s = GetParam();
  Start();
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 3; }), 3) << "the scan found the songs";
  Press(2);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  ASSERT_EQ(AskUntil(window, 123, 0), 0);
  if (!s.phone) {
    ASSERT_FALSE(NavigationBarShown()) << "the skin hid the navigation bar";
  }
  HWND dialog = OpenPlaylistDialog();
  ASSERT_NE(dialog, nullptr);
  HWND bar = MenuBarOf(dialog);
  ASSERT_NE(bar, nullptr) << "the dialog has its menu bar";
  Shot("menubar");

  // Each command by the bar as a user reaches it: a picture key on a touch screen, the menu
  // (counted from its end: Pause, Next, Stop, Previous) on a Smartphone.
  struct Step {
    const char* name;
    PictureKey key;
    int fromEnd;
    WORD query;
    LRESULT want;
  };
  const Step steps[] = {{"Next", kNext, 2, 123, 1},     {"Previous", kPrevious, 4, 123, 0},
                        {"Pause", kPause, 1, 122, 1},   {"Pause again", kPause, 1, 122, 0},
                        {"Stop", kStop, 3, 121, 0}};
  if (s.phone) {
    TapSoftKey(bar, 1);
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 1; }), 1);
    Shot("menu");
    Key("Escape");
  } else {
    EXPECT_TRUE(NavigationBarShown()) << "the dialog brought the navigation bar and its OK back";
    TapWindow(bar, 10);
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 1; }), 1);
    Shot("menu");
    Key("Escape");
  }
  ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; });
  for (const Step& step : steps) {
    if (s.phone)
      ChooseFromMenu([&] { TapSoftKey(bar, 1); }, 0, step.fromEnd);
    else
      TapPicture(bar, step.key);
    EXPECT_EQ(AskUntil(window, step.query, step.want), step.want) << step.name;
  }
  EXPECT_EQ(Ask(121), 0) << "stopped";
  // Done: the Smartphone's left key, the navigation bar's OK on a touch screen.
  if (s.phone)
    TapSoftKey(bar, 0);
  else
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, u"Playlist")); },
                      [](LRESULT w) { return w == 0; }),
            0)
      << "Done closed the dialog";
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Devices, PlaylistMenus,
                         ::testing::Values(PlayerScreen{"menus-240x320", 240, 320, 96, false},
                                           PlayerScreen{"menus-480x640", 480, 640, 192, false},
                                           PlayerScreen{"menus-smartphone-240x320", 240, 320, 96, true}),
                         ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
