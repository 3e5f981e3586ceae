// The skin's clock in the real player keeps the host's time: shown in Full Screen at the top of
// the built-in skin, it turns to the next minute as the host's minute turns, not a minute after
// it last drew itself. The test takes a minute or two of the host's clock: it waits for the
// minute to turn, as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr RECT kClock{8, 4, 72, 20};  // the built-in skin's CURRENTTIME, in 240x320 points

class PlayerClock : public OnXDisplay {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    UseScreen(device, ScreenSize{240, 320});
    fs::create_directories(shots);
    // Full Screen: the skin's top row with the clock is not under the device's bar.
    const DWORD hidden = 1;
    WriteSetting(u"taskbar", REG_DWORD, &hidden, sizeof hidden);
  }
  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "clock";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

// The host's local time, as the player reads it for the clock.
SYSTEMTIME HostTime() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return t;
}

TEST_F(PlayerClock, TurnsToTheNextMinuteAsTheHostsMinuteTurns) {
  // Started a quarter into a minute: a clock drawn a minute after its last drawing would turn
  // fifteen seconds or more after the host's minute, well past the seconds allowed here. A start
  // slow enough to reach the next minute first is tried again.
  constexpr int kStartFrom = 15, kStartTo = 25, kAllowedMs = 10000;
  for (int attempt = 0; attempt < 3; ++attempt) {
    for (const Deadline deadline(61000); !deadline.Passed();) {
      const int second = HostTime().wSecond;
      if (second >= kStartFrom && second <= kStartTo) break;
      RealSleep(100);
    }
    const WORD startMinute = HostTime().wMinute;
    PlayerProcess player({});
    std::string shownOn;
    HWND window = ShownPlayerWindow(&shownOn);
    ASSERT_NE(window, nullptr) << "no player on the display";
    ASSERT_TRUE(ReadUntil(
        [] {
          HWND bar = FindWindowW(u"HHTaskBar", nullptr);
          return static_cast<LRESULT>(bar && !IsWindowVisible(bar));
        },
        [](LRESULT v) { return v != 0; }))
        << "Full Screen";
    // The clock drawn, showing the minute the player started in.
    const zb::screen::Picture first = ScreenShowing((shots / "clock-first.png").string(),
                                                    [](const zb::screen::Picture& p) { return !NothingWrittenIn(p, kClock); });
    if (HostTime().wMinute != startMinute) {
      EXPECT_EQ(player.Stop(), 0);
      continue;
    }
    while (HostTime().wMinute == startMinute) RealSleep(20);
    bool moved = false;
    for (const Deadline deadline(kAllowedMs); !moved && !deadline.Passed();) {
      RealSleep(100);
      moved = RegionDiffers(first, DeviceScreen(), kClock);
    }
    KeepScreen((shots / "clock-later.png").string());
    EXPECT_TRUE(moved) << "ten seconds after the host's minute turned the clock still shows the minute before";
    EXPECT_EQ(player.Stop(), 0);
    return;
  }
  FAIL() << "the player never showed within the minute it was started in";
}

}  // namespace
}  // namespace zb::testing
