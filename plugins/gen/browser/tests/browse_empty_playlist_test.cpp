// End to end under Xvfb: Browse is how a user fills an empty playlist, so the built-in skin's list
// button and Menu > Browse... open the browse window while the playlist is empty, on a first
// start with nothing on the card and after Clear List, at 240x320 and at 480x640. The screens are
// kept as PNG files for a person to look at.
#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// Where the built-in skin's menu and its items are tapped, in 240x320 points (the list button and
// the browse window's soft keys are the fixture's); the large screen draws everything at twice
// the size. The Playlist submenu, with no room beside the menu, opens above its item.
constexpr POINT kMenuButton{210, 296};
constexpr POINT kBrowseItem{100, 96}, kPlaylistItem{96, 191}, kClearListItem{50, 116};

class BrowseWithEmptyPlaylist : public BrowseOnDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    UseScreen(device, GetParam());
    BrowseOnDisplay::SetUp();
    fs::create_directories(shots);
  }

  POINT At(POINT p) const {
    const int scale = GetParam().width / 240;
    return POINT{p.x * scale, p.y * scale};
  }
  void Tap(POINT p) { ASSERT_TRUE(TapScreen(shownOn, At(p))); }

  // The browse window with its list, once it is there; null when it never came.
  static HWND OpenBrowseWindow() {
    HWND box = AwaitWindow(u"Browse");
    return box && GetDlgItem(box, 1000) ? box : nullptr;
  }
  static void WaitForPopups(int n) { ASSERT_TRUE(PopupsBecome(n)); }
  void Shot(const std::string& what) { KeepScreen((shots / (what + "-" + SizeName(GetParam()) + ".png")).string()); }
  // The list button and Menu > Browse... each open the browse window, which Back closes again.
  void BrowseOpensFromTheListButtonAndTheMenu(const std::string& when) {
    Tap(kListButton);
    HWND box = OpenBrowseWindow();
    ASSERT_NE(box, nullptr) << "the list button opened Browse " << when;
    Shot("list-button-" + when);
    Tap(kBrowseBackKey);
    ASSERT_TRUE(Gone(box)) << "Back at the home list closed it";

    Tap(kMenuButton);
    WaitForPopups(1);
    Tap(kBrowseItem);
    box = OpenBrowseWindow();
    ASSERT_NE(box, nullptr) << "Menu > Browse... opened Browse " << when;
    Shot("menu-browse-" + when);
    Tap(kBrowseBackKey);
    ASSERT_TRUE(Gone(box));
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "browser";
};

TEST_P(BrowseWithEmptyPlaylist, OnAFirstStartWithNothingOnTheCard) {
  Start({});
  ASSERT_EQ(AskUntil(window, 125, 0), 0) << "the playlist is empty";
  BrowseOpensFromTheListButtonAndTheMenu("first-start");
  EXPECT_EQ(player->Stop(), 0);
}

TEST_P(BrowseWithEmptyPlaylist, AfterClearList) {
  ASSERT_TRUE(MakeMp3(device.card() / "song.mp3", 20));
  Start({"\\Storage Card\\song.mp3"});
  ASSERT_EQ(AskUntil(window, 125, 1), 1);
  Tap(kMenuButton);
  WaitForPopups(1);
  Tap(kPlaylistItem);
  WaitForPopups(2);
  Shot("playlist-menu");
  Tap(kClearListItem);
  ASSERT_EQ(AskUntil(window, 125, 0), 0) << "Clear List emptied the playlist";
  BrowseOpensFromTheListButtonAndTheMenu("after-clear-list");
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BrowseWithEmptyPlaylist, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
