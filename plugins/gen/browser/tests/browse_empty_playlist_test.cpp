// End to end under Xvfb: Browse is how a user fills an empty playlist, so the built-in skin's list
// button and Menu > Browse... open the browse window while the playlist is empty, on a first
// start with nothing on the card and after Clear List, at 240x320 and at 480x640. The screens are
// kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include "device_screen.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// Where the built-in skin and its menu put what is tapped, in 240x320 points; the large screen
// draws everything at twice the size.
constexpr POINT kListButton{90, 296}, kMenuButton{210, 296};
constexpr POINT kBrowseItem{100, 96}, kPlaylistItem{96, 191}, kClearListItem{50, 255};
// The browse window's "Back" soft key, which closes it at its home list.
constexpr POINT kBackKey{60, 308};

class BrowseWithEmptyPlaylist : public OnXDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    UseScreen(device, GetParam());
    fs::create_directories(shots);
    fs::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"), fs::copy_options::overwrite_existing);
    KeepClosableWhilePlaying();
  }

  POINT At(POINT p) const {
    const int scale = GetParam().width / 240;
    return POINT{p.x * scale, p.y * scale};
  }
  void Tap(POINT p) { ASSERT_TRUE(TapScreen(shownOn, At(p))); }

  // The browse window with its list, once it is there (within 10 s); null when it never came.
  static HWND OpenBrowseWindow() {
    for (int waited = 0; waited < 10000; waited += 100) {
      HWND box = FindWindowW(nullptr, u"Browse");
      if (box && IsWindowVisible(box) && GetDlgItem(box, 1000)) return box;
      RealSleep(100);
    }
    return nullptr;
  }
  static bool Closed(HWND box) {
    for (int waited = 0; waited < 10000 && IsWindow(box); waited += 100) RealSleep(100);
    return !IsWindow(box);
  }
  static int Popups() {
    const std::string out = RunTool({ZBDEV_PATH, "windows"}).out;
    int n = 0;
    for (size_t at = out.find("ZbPopupMenu"); at != std::string::npos; at = out.find("ZbPopupMenu", at + 1)) ++n;
    return n;
  }
  void WaitForPopups(int n) {
    for (int waited = 0; waited < 5000 && Popups() < n; waited += 100) RealSleep(100);
    ASSERT_EQ(Popups(), n);
  }
  void Shot(const std::string& what) { SettledScreen((shots / (what + "-" + SizeName(GetParam()) + ".png")).string()); }
  void Start(std::vector<std::string> args) {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    player = std::make_unique<PlayerProcess>(std::move(args));
    window = ShownPlayerWindow(&shownOn);
    ASSERT_NE(window, nullptr) << "no player on the display";
  }
  // The list button and Menu > Browse... each open the browse window, which Back closes again.
  void BrowseOpensFromTheListButtonAndTheMenu(const std::string& when) {
    Tap(kListButton);
    HWND box = OpenBrowseWindow();
    ASSERT_NE(box, nullptr) << "the list button opened Browse " << when;
    Shot("list-button-" + when);
    Tap(kBackKey);
    ASSERT_TRUE(Closed(box)) << "Back at the home list closed it";

    Tap(kMenuButton);
    WaitForPopups(1);
    Tap(kBrowseItem);
    box = OpenBrowseWindow();
    ASSERT_NE(box, nullptr) << "Menu > Browse... opened Browse " << when;
    Shot("menu-browse-" + when);
    Tap(kBackKey);
    ASSERT_TRUE(Closed(box));
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "browser";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
  std::string shownOn;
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
