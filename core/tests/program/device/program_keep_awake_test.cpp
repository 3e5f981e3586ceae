// The player program keeping the device awake while music plays: with "disableSleep" it restarts
// the system's idle timer (and with "disableHomescreen" the shell's) every few seconds, so the
// device neither suspends nor falls back to the Today screen; without, it leaves both alone.
// Nothing else touches the timers here: no display, so no keys or taps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"
#include "testing/test_power.h"

namespace zb::testing {
namespace {

struct KeepAwakeCase {
  const char* name;
  DWORD disableSleep, disableHomescreen;
  bool paused;
  bool systemReset, shellReset;
};

void PrintTo(const KeepAwakeCase& c, std::ostream* out) { *out << c.name; }

const KeepAwakeCase kCases[] = {
    {"SleepAndHomescreenKeptAway", 1, 1, false, true, true},
    {"OnlySleepKeptAway", 1, 0, false, true, false},
    {"NeitherWhenSleepIsAllowed", 0, 1, false, false, false},
    {"NeitherWhilePaused", 1, 1, true, false, false},
};

class KeepAwake : public ::testing::TestWithParam<KeepAwakeCase> {
 protected:
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(KeepAwake, WhilePlayingTheIdleTimersAreResetAsTheSettingsAsk) {
  const KeepAwakeCase& c = GetParam();
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, u"disableSleep", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.disableSleep), sizeof(DWORD));
  RegSetValueExW(key, u"disableHomescreen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.disableHomescreen),
                 sizeof(DWORD));
  RegCloseKey(key);
  KeepClosableWhilePlaying();
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/song.mp3"), 30));

  PlayerProcess player({"\\Music\\song.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  if (c.paused) {
    SendMessageW(window, 1428, 3, 1);  // the pause button, pressed and released
    SendMessageW(window, 1428, 3, 2);
    ASSERT_EQ(AskUntil(window, 122, 1), 1) << "paused";
  }
  const DWORD system = SystemIdleResets(), shell = ShellIdleResets();
  // The keep-alive comes every 9 s; wait for it when it should come, and as long when not.
  for (int waited = 0; waited < 12000; waited += 100) {
    if (c.systemReset && SystemIdleResets() > system && (!c.shellReset || ShellIdleResets() > shell)) break;
    RealSleep(100);
  }
  EXPECT_EQ(SendMessageW(window, 1428, 121, 3), 1) << "still playing";
  EXPECT_EQ(SendMessageW(window, 1428, 122, 3), c.paused ? 1 : 0);
  EXPECT_EQ(SystemIdleResets() > system, c.systemReset) << "the system's idle timer";
  EXPECT_EQ(ShellIdleResets() > shell, c.shellReset) << "the shell's idle timer";
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, KeepAwake, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeepAwakeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
