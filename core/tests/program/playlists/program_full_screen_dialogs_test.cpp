// Dialogs over the real player in Full Screen, as a user meets them: the list button's Browse,
// its Now Playing list (the playlist dialog) over it and that dialog's menu. Each dialog keeps
// the device's bar with its title and ok, Escape closes the open menu and then the dialog in
// front (never the one beneath), the player beneath takes no tap, and the way back leaves the
// player's screen as it was. At 240x320 and 480x640, with the screens kept for a person.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr POINT kListButton{74, 296}, kMenuButton{210, 296};  // the built-in skin's, in 240x320 points
constexpr RECT kPlayerTitle{8, 30, 232, 50};  // its title line

HWND NavigationBar() { return FindWindowW(u"HHTaskBar", nullptr); }
bool BarShown() { return IsWindowVisible(NavigationBar()) != FALSE; }

// Where two screens differ, for a person reading a failure: the box around the pixels that do.
std::string Differing(const zb::screen::Picture& a, const zb::screen::Picture& b) {
  if (a.width != b.width || a.height != b.height) return "size";
  RECT box{a.width, a.height, -1, -1};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (At(a, x, y) != At(b, x, y)) box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                                                  std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
  return std::to_string(box.left) + "," + std::to_string(box.top) + " to " + std::to_string(box.right) + "," +
         std::to_string(box.bottom);
}

class FullScreenDialogs : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    const fs::path first = MakeCardSong("Song 1.mp3", 20);
    for (const char* copy : {"Song 2.mp3", "Song 3.mp3"}) fs::copy_file(first, first.parent_path() / copy);
    fs::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"), fs::copy_options::overwrite_existing);
  }
  POINT On(POINT p) const { return POINT{p.x * GetParam().width / 240, p.y * GetParam().width / 240}; }
  RECT On(RECT r) const {
    const int k = GetParam().width / 240;
    return RECT{r.left * k, r.top * k, r.right * k, r.bottom * k};
  }
  void Keys(std::initializer_list<const char*> keys) {
    for (const char* key : keys) ASSERT_EQ(RunTool({"xdotool", "key", "--window", shownOn, key}).status, 0);
  }
  static bool Waited(bool (*holds)()) {
    return ReadUntil([&] { return static_cast<LRESULT>(holds()); }, [](LRESULT v) { return v != 0; }) != 0;
  }
  static bool Showing(HWND w) { return IsWindow(w) && IsWindowVisible(w); }
  // The player's main menu, then its first item, Full Screen, chosen with the keys.
  void SwitchFullScreen() {
    Tap(On(kMenuButton));
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 1; }), 1);
    Keys({"Down", "Return"});
  }
};

TEST_P(FullScreenDialogs, KeepTheirBarEscapeClosesTheOneInFrontAndThePlayerBeneathTakesNoTap) {
  Start();
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 3; }), 3) << "the scan found the songs";
  ASSERT_TRUE(BarShown());
  // The screen to come back to: the skin with its title line written, once the player's refresh
  // (the title the scan's list gives) no longer changes it.
  const RECT title = On(kPlayerTitle);
  zb::screen::Picture windowed = ShotShowing(
      "full-screen-before", [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, title); });
  for (int waited = 0; waited < 20000; waited += 1500) {
    RealSleep(1500);
    const zb::screen::Picture now = DeviceScreen();
    if (now.pixels == windowed.pixels) break;
    windowed = now;
  }

  SwitchFullScreen();
  ASSERT_TRUE(Waited([] { return !BarShown(); })) << "Full Screen hid the bar";

  Tap(On(kListButton));
  HWND browse = Await(u"Browse");
  ASSERT_NE(browse, nullptr);
  EXPECT_TRUE(Waited(BarShown)) << "Browse has the bar with its title and ok";
  // The home list fills after Browse shows: the keys wait for it.
  Shot("full-screen-browse");
  // Now Playing is the home list's last row: up from the first.
  Keys({"Up", "Return"});
  HWND dialog = Await(u"Playlist", 1002);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(BarShown()) << "the playlist dialog has the bar";
  Shot("full-screen-dialog");

  // The dialog's menu, closed by a tap beside it: the dialogs stay, with their bar, and the tap
  // went to the dialog the user sees, not to the player beneath.
  HWND keys = MenuBarOf(dialog);
  ASSERT_NE(keys, nullptr);
  TapSoftKey(keys, 0);
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1);
  Tap(On(POINT{228, 90}));
  EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0)
      << "the tap beside the menu closed it";
  EXPECT_TRUE(Showing(dialog) && Showing(browse));
  EXPECT_TRUE(BarShown()) << "the dialog kept its bar";
  EXPECT_EQ(Ask(121), 0) << "the player beneath did not start";
  Shot("full-screen-menu-tapped-away");

  // The menu again, closed by Escape; then Escape closes the dialog in front, not Browse beneath.
  TapSoftKey(keys, 0);
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1);
  Keys({"Escape"});
  EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0)
      << "Escape closed the menu";
  EXPECT_TRUE(Showing(dialog) && Showing(browse)) << "and nothing else";
  Keys({"Escape"});
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Showing(dialog)); }, [](LRESULT v) { return v == 0; }), 0)
      << "Escape closed the playlist dialog";
  EXPECT_TRUE(Showing(browse)) << "Browse stays until it is closed itself";
  EXPECT_TRUE(Waited(BarShown)) << "with the bar";
  Shot("full-screen-browse-again");

  // Browse's ok: the player in Full Screen again, and out of it the screen it had before.
  TapOk();
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Showing(browse)); }, [](LRESULT v) { return v == 0; }), 0);
  EXPECT_TRUE(Waited([] { return !BarShown(); })) << "the player has the whole screen again";
  Shot("full-screen-player-again");
  SwitchFullScreen();
  ASSERT_TRUE(Waited(BarShown)) << "out of Full Screen";
  // The player lays itself out again for the bar: its screen is the one before once that is done.
  const zb::screen::Picture after =
      ShotShowing("full-screen-after", [&](const zb::screen::Picture& p) { return p.pixels == windowed.pixels; });
  EXPECT_TRUE(after.pixels == windowed.pixels)
      << "the player's screen is whole again, as before Full Screen; it differs in " << Differing(after, windowed);
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, FullScreenDialogs, SmallAndLargeScreens(), ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
