// The real player on a private X display, driven as a user drives it: started and waited for,
// taps and holds where the device's screen has a point, keys, the popup menus showing as the
// device's window table lists them, and screenshots kept for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device_windows.h"
#include "x_display.h"

namespace zb::testing {

class PlayerOnDisplay : public OnXDisplay {
 protected:
  explicit PlayerOnDisplay(const std::string& shotsName)
      : shots(std::filesystem::path(SCREENSHOT_FOLDER) / shotsName) {}
  void SetUp() override {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    std::filesystem::create_directories(shots);
  }
  // The player started (with `args` on its command line) and shown.
  void Start(const std::vector<std::string>& args = {}) {
    player = std::make_unique<PlayerProcess>(args);
    window = ShownPlayerWindow(&shownOn);
    ASSERT_NE(window, nullptr);
  }

  // The player started on `first` with `second` queued behind it, shown and playing.
  void StartPlayingTwo(const std::string& first, const std::string& second) {
    KeepClosableWhilePlaying();
    Start({first});
    if (HasFatalFailure()) return;
    PlayerProcess enqueue({"/ENQUEUE", second});
    EXPECT_EQ(enqueue.Wait(kLoadedMachineMs), 0);
    ASSERT_EQ(AskUntil(window, 125, 2), 2);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  }

  // A tap where the device's screen has `at`, in the presenter's scale; a tap-and-hold there.
  void Tap(POINT at) { TapOnDisplay(shownOn, at); }
  void Hold(POINT at) { HoldOnDisplay(shownOn, at); }
  // A tap on a window, `xPercent` of the way across it, half-way down, once the window takes it
  // there: a box just gone may still be giving the place back, and a tap meanwhile is dropped.
  void TapWindow(HWND control, int xPercent = 50) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(control, &r));
    const POINT at{r.left + (r.right - r.left) * xPercent / 100, (r.top + r.bottom) / 2};
    ASSERT_EQ(ReadUntil([&] { return LRESULT{TakesTapAt(control, at)}; }, [](LRESULT v) { return v != 0; }), 1)
        << "the window under the point is " << WindowFromPoint(at) << ", not " << control
        << " or a child of it, or it or a window it is in is disabled";
    Tap(at);
  }
  // Whether a tap at `at` reaches `control`: the window there is it or its child, and neither it
  // nor a window it is in is disabled (the device drops a tap on a disabled window).
  static bool TakesTapAt(HWND control, POINT at) {
    HWND hit = WindowFromPoint(at);
    if (hit != control && !IsChild(control, hit)) return false;
    for (HWND w = hit; w; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
      if (!IsWindowEnabled(w)) return false;
    }
    return true;
  }
  void Key(const char* key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      ASSERT_EQ(RunTool({"xdotool", "key", "--window", shownOn, key}).status, 0);
      RealSleep(200);
    }
  }
  // Row `index` of a drop-down list box chosen as a person chooses it, since another program's
  // selection does not reach a control: a tap drops its list, the arrow keys go from the row
  // chosen now to the row (from none, the first Down is row 0), and Return takes it.
  void ChooseInBox(HWND box, int index) {
    const int now = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    TapWindow(box, 30);
    ASSERT_EQ(ReadUntil([box] { return SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0); }, [](LRESULT v) { return v != 0; }), 1)
        << "the box's list dropped";
    if (index != now) Key(index > now ? "Down" : "Up", std::abs(index - now));
    Key("Return");
    ReadUntil([box] { return SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0); }, [](LRESULT v) { return v == 0; });
  }

  // The visible top-level windows of a class, as the device's window table lists them.
  static std::vector<HWND> Shown(const std::string& className) {
    return zb::testing::ShownTopLevel(std::u16string(className.begin(), className.end()));
  }
  static int PopupsShown() { return static_cast<int>(Shown("ZbPopupMenu").size()); }

  // The screen once it stood still, kept as shots/<name>.png for a person to look at.
  void Shot(const std::string& name) { KeepScreen(Png(name)); }
  // The screen once `shows` is true of what it will be compared by, kept as shots/<name>.png.
  template <class Shows>
  zb::screen::Picture ShotShowing(const std::string& name, Shows shows) {
    return ScreenShowing(Png(name), shows);
  }
  // The player's playing screen once its refresh drew the state asked for (see PlayingScreen).
  zb::screen::Picture ShotPlaying(const std::string& name, RECT time = BuiltInSkinTime()) {
    return PlayingScreen(Png(name), time);
  }
  std::string Png(const std::string& name) const { return (shots / (name + ".png")).string(); }

  std::filesystem::path shots;
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
  std::string shownOn;
};

}  // namespace zb::testing
