// The built-in skin's controls on a display, at 240x320 and at 480x640, in the windowed view (the
// device's bar across the top) and in Full Screen: shuffle and repeat switch under a tap and show
// it, and the visualisation toggle shows itself pressed under the stylus, in both views; none of
// them lies under the bar, nor does any other control of the skin's script, and none runs off the
// screen. The screens of both views are kept as PNG files for a person to see.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builtin_skin_script.h"
#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The controls in the built-in skin's 240x320 points; the 480x640 skin is drawn at twice the size.
constexpr RECT kShuffle{8, 190, 40, 222}, kRepeat{200, 190, 232, 222}, kVisToggle{146, 278, 186, 314};
constexpr POINT kMenuButton{210, 296};

POINT Centre(RECT r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class BuiltInSkinControls : public OnXDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    UseScreen(device, GetParam());
    fs::create_directories(shots);
  }
  LRESULT Ask(WORD query) { return SendMessageW(window, 1428, query, 3); }
  int K() const { return GetParam().width / 240; }
  RECT On(RECT r) const { return RECT{r.left * K(), r.top * K(), r.right * K(), r.bottom * K()}; }
  POINT On(POINT p) const { return POINT{p.x * K(), p.y * K()}; }
  void Tap(POINT at) { ASSERT_TRUE(TapScreen(shownOn, at)); }
  void Shot(const std::string& what) { KeepScreen((shots / (what + "-" + SizeName(GetParam()) + ".png")).string()); }
  // Whether a press on the control shows it pressed: the stylus held on its centre changes what
  // its rectangle shows, and letting go ends the press.
  bool ShowsPressed(RECT control) {
    const RECT r = On(control);
    // The control drawn as it stands, before the press.
    const zb::screen::Picture before = ScreenShowing((shots / "pressed-before.png").string(),
                                                     [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, r); });
    if (!StylusOnScreen(shownOn, Centre(r), "mousedown")) return false;
    bool pressed = false;
    for (int waited = 0; waited < 3000 && !pressed; waited += 100) {
      RealSleep(100);
      pressed = RegionDiffers(before, DeviceScreen(), r);
    }
    RunTool({"xdotool", "mouseup", "1"});
    fs::remove(shots / "pressed-before.png");
    return pressed;
  }
  // Shuffle and repeat flip under a tap and back under another; the visualisation toggle answers
  // the stylus; nothing of them is under the device's bar.
  void EveryControlAnswers(const std::string& view) {
    RECT bar{};
    if (HWND taskbar = FindWindowW(u"HHTaskBar", nullptr); taskbar && IsWindowVisible(taskbar)) GetWindowRect(taskbar, &bar);
    const std::vector<SkinControl> controls = BuiltInScriptControls(GetParam().width, GetParam().height);
    EXPECT_GE(controls.size(), 12u) << "the script read: its transport, sliders and bottom row";
    for (const SkinControl& c : controls) {
      EXPECT_GE(c.area.top, bar.bottom) << view << ": " << c.line << " lies under the device's bar";
      EXPECT_LE(c.area.right, GetParam().width) << view << ": " << c.line << " is cut off on the right";
      EXPECT_LE(c.area.bottom, GetParam().height) << view << ": " << c.line << " is cut off at the bottom";
    }
    for (const auto& [control, query] : {std::pair{kShuffle, 108}, std::pair{kRepeat, 106}}) {
      const LRESULT was = Ask(static_cast<WORD>(query)), switched = !was;
      Tap(Centre(On(control)));
      EXPECT_EQ(AskUntil(window, static_cast<WORD>(query), switched), switched)
          << view << ": the tap switched it (" << query << ")";
      Shot(view + (query == 108 ? "-shuffle-switched" : "-repeat-switched"));
      Tap(Centre(On(control)));
      EXPECT_EQ(AskUntil(window, static_cast<WORD>(query), was), was) << view << ": and back (" << query << ")";
    }
    EXPECT_TRUE(ShowsPressed(kVisToggle)) << view << ": the visualisation toggle answers the stylus";
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "skin-controls";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  HWND window = nullptr;
  std::string shownOn;
};

TEST_P(BuiltInSkinControls, AreVisibleAndTappableWindowedAndInFullScreen) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  PlayerProcess player({});
  window = ShownPlayerWindow(&shownOn);
  ASSERT_NE(window, nullptr) << "no player on the display";
  ASSERT_TRUE(IsWindowVisible(FindWindowW(u"HHTaskBar", nullptr))) << "the windowed view shows the device's bar";
  Shot("windowed");
  EveryControlAnswers("windowed");

  // Menu > Full Screen, its first item.
  Tap(On(kMenuButton));
  for (int waited = 0; waited < 5000 && !FindWindowW(u"ZbPopupMenu", nullptr); waited += 100) RealSleep(100);
  for (const char* key : {"Down", "Return"}) RunTool({"xdotool", "key", "--window", shownOn, key});
  const LRESULT hidden = ReadUntil([] { return static_cast<LRESULT>(!IsWindowVisible(FindWindowW(u"HHTaskBar", nullptr))); },
                                   [](LRESULT v) { return v != 0; });
  ASSERT_TRUE(hidden) << "Full Screen hid the device's bar";
  Shot("full-screen");
  EveryControlAnswers("full-screen");
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BuiltInSkinControls, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
