// The skin's clock in the real player keeps time: shown in Full Screen at the top of the built-in
// skin, it moves on to the next minute while the player runs, however often the player looks at
// it in between. The test takes as long as a minute of the host's clock: it waits for the minute
// to turn, as a user would.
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

TEST_F(PlayerClock, MovesOnToTheNextMinuteWhileThePlayerRuns) {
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
  const zb::screen::Picture first = SettledScreen((shots / "clock-first.png").string());
  // The player refreshes its status every second; a stuck clock shows its first reading for ever,
  // a running one the next minute within a minute and a little of the host's clock.
  bool moved = false;
  for (const Deadline deadline(60000 + kLoadedMachineMs); !moved && !deadline.Passed();) {
    RealSleep(250);
    moved = RegionDiffers(first, DeviceScreen(), kClock);
  }
  SettledScreen((shots / "clock-later.png").string());
  EXPECT_TRUE(moved) << "the clock still shows the time the player started at";
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
