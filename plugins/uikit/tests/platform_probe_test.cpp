// The kit's platform probes: the screen's shape at the sizes and resolutions devices have, the
// Smartphone test (kept once asked, the platform text compared with its case), the task bar, the
// navigation-bar title with and without the shell's call, and the case-insensitive searches.
#include "kit_support.h"

namespace zb::testing {
namespace {

// One device: its screen size in pixels and dpi, and the two answers the probes should give for
// it.
struct Screen {
  const char* name;
  int width, height, dpi;
  BOOL square, shortScreen;
};

class ScreenShape : public KitTest, public ::testing::WithParamInterface<Screen> {};

// Asks each probe directly, then has the kit cache the answers in its globals, which must agree
// with the direct calls.
TEST_P(ScreenShape, SquareAndShortFollowTheScreenAndItsDpi) {
  const Screen s = GetParam();
  Profile("[screen]\nwidth = " + std::to_string(s.width) + "\nheight = " + std::to_string(s.height) +
          "\ndpi = " + std::to_string(s.dpi) + "\n");
  EXPECT_EQ(IsSquareScreen(), s.square);
  EXPECT_EQ(IsShortScreen(), s.shortScreen);
  CacheSquareScreen();
  CacheShortScreen();
  EXPECT_EQ(g_squareScreen, s.square);
  EXPECT_EQ(g_shortScreen, s.shortScreen);
}

// Square follows width equal to height at every dpi; short is set for square and landscape screens
// and clear for portrait ones, whatever the dpi.
INSTANTIATE_TEST_SUITE_P(Devices, ScreenShape,
                         ::testing::Values(Screen{"Square240At96", 240, 240, 96, TRUE, TRUE},
                                           Screen{"Portrait240x320At96", 240, 320, 96, FALSE, FALSE},
                                           Screen{"Square240At131", 240, 240, 131, TRUE, TRUE},
                                           Screen{"Landscape320x240At131", 320, 240, 131, FALSE, TRUE},
                                           Screen{"Portrait480x640At192", 480, 640, 192, FALSE, FALSE},
                                           Screen{"Square480At192", 480, 480, 192, TRUE, TRUE},
                                           Screen{"Landscape640x480At192", 640, 480, 192, FALSE, TRUE},
                                           Screen{"Landscape320x240At192", 320, 240, 192, FALSE, TRUE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case starts with Profile, and the second case gets its own answer after the first was kept,
// so Profile makes the kit ask again where device_.WriteProfile alone leaves the kept answer.
TEST_F(KitTest, SmartphoneIsTheExactPlatformTextAndStaysKept) {
  struct Case {
    const char* platform;
    BOOL smartphone;
  };
  // Only the exact text "SmartPhone" counts; "PocketPC" gives FALSE.
  for (const Case c : {Case{"SmartPhone", TRUE}, Case{"PocketPC", FALSE}}) {
    Profile(std::string("[os]\nplatform = ") + c.platform + "\n");
    EXPECT_EQ(IsSmartphonePlatform(), c.smartphone) << c.platform;
    // Kept: another profile changes nothing until the kit forgets.
    device_.WriteProfile(std::string("[os]\nplatform = ") + (c.smartphone ? "PocketPC" : "SmartPhone") + "\n");
    EXPECT_EQ(IsSmartphonePlatform(), c.smartphone) << c.platform << " kept";
  }
}

// With FALSE the test passes for any major version at or above the one asked; with TRUE it passes
// only on equality: on version 4, 3 and 4 pass and 5 fails, while exact 4 passes and exact 3
// fails.
TEST_F(KitTest, OsVersionAtLeastOrExactly) {
  Profile("[os]\nmajor = 4\n");
  EXPECT_TRUE(IsOsVersionAtLeast(3, FALSE));
  EXPECT_TRUE(IsOsVersionAtLeast(4, FALSE));
  EXPECT_FALSE(IsOsVersionAtLeast(5, FALSE));
  EXPECT_TRUE(IsOsVersionAtLeast(4, TRUE));
  EXPECT_FALSE(IsOsVersionAtLeast(3, TRUE));
}

TEST_F(KitTest, NavigationBarTextGoesThroughTheShell) {
  // With the shell's call the bar shows the title of the window in front.
  SetForegroundWindow(parent_);
  // Succeeds through the shell's call when the shell is there.
  EXPECT_TRUE(SetNavBarText(parent_, u"Browse"));
  const int bar = GetTaskBarHeight();
  EXPECT_GT(bar, 0) << "the shell's bar is there";
  // The shell's task bar window, found by its class; its height must be the one GetTaskBarHeight
  // reports.
  HWND taskBar = FindWindowW(u"HHTaskBar", nullptr);
  ASSERT_NE(taskBar, nullptr);
  RECT r;
  GetWindowRect(taskBar, &r);
  EXPECT_EQ(bar, r.bottom - r.top);
}

TEST_F(KitTest, WithoutTheShellANonSmartphoneChangesNothing) {
  // The profile marks the shell's library absent, so neither SetNavBarText nor GetUIMetrics has
  // the shell to call.
  Profile("[libraries]\naygshell = absent\n");
  HWND window = CreateWindowExW(0, u"STATIC", u"Before", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Not a Smartphone, so the kit falls back to nothing: FALSE, and the window keeps its own title.
  EXPECT_FALSE(SetNavBarText(window, u"After"));
  WCHAR text[32] = {};
  GetWindowTextW(window, text, 32);
  EXPECT_EQ(std::u16string(text), u"Before");
  DestroyWindow(window);
  DWORD needed = 0;
  // E_FAIL comes even for a call that only asks for the needed size.
  EXPECT_EQ(GetUIMetrics(SHUIM_FONTSIZE_POINT, nullptr, 0, &needed), E_FAIL) << "no shell, no metrics";
}

TEST_F(KitTest, WithoutTheShellASmartphoneTitlesTheWindowItself) {
  Profile("[os]\nplatform = SmartPhone\n[libraries]\naygshell = absent\n");
  HWND window = CreateWindowExW(0, u"STATIC", u"Before", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // FALSE, yet on a Smartphone the window's own text is set to the title.
  EXPECT_FALSE(SetNavBarText(window, u"Search")) << "no tray window to tell";
  WCHAR text[32] = {};
  GetWindowTextW(window, text, 32);
  EXPECT_EQ(std::u16string(text), u"Search");
  DestroyWindow(window);
}

// The result points into the searched text: "QUICK" at offset 4, "Fox" at 16; an empty or null
// needle, or one longer than the text, gives null.
TEST(KitTextSearch, FindsIgnoringCaseAndNothingForEmptyOrLongerNeedles) {
  const WCHAR* text = u"the quick brown fox";
  EXPECT_EQ(FindTextNoCase(text, u"QUICK"), text + 4);
  EXPECT_EQ(FindTextNoCase(text, u"Fox"), text + 16);
  EXPECT_EQ(FindTextNoCase(text, u""), nullptr);
  EXPECT_EQ(FindTextNoCase(text, nullptr), nullptr);
  EXPECT_EQ(FindTextNoCase(u"fox", u"foxes"), nullptr);
  const char* narrow = "Album Artist";
  // The narrow version follows the same rules: "ARTIST" at offset 6, an empty needle null.
  EXPECT_EQ(FindTextNoCaseA(narrow, "ARTIST"), narrow + 6);
  EXPECT_EQ(FindTextNoCaseA(narrow, ""), nullptr);
}

}  // namespace
}  // namespace zb::testing
