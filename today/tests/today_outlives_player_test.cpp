// The device's screen is the device's, not the first program's that drew on it: the player started
// first shows it on a private X server, the Today screen started after it shows its item there,
// and once the player is ended by its Exit the Today screen shows the screen in a window of its
// own, drawn and taking taps (a tap on the item starts the player again). At 240x320 (96 dpi) and
// 480x640 (192 dpi); the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "device_screen.h"
#include "today_on_display.h"

namespace zb::testing {
namespace {

class TodayOutlivesThePlayer : public TodayOnDisplay {
 protected:
  TodayOutlivesThePlayer() : TodayOnDisplay("today-outlives-player") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TodayOnDisplay::SetUp());
    // The item starts the player from its install folder, the program folder here.
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Apps\\Kestrane Zonbrel", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const char16_t folder[] = u"\\Program Files\\Zonbrel";
    RegSetValueExW(key, u"InstlDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
    RegCloseKey(key);
  }
  // Whether another program took the screen over, as the device's log says (the window it shows
  // the screen in may have the ended one's X id).
  bool ScreenTakenOver() const {
    std::ifstream log(device.root() / ".zonbrel" / "debug.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    return text.find("presenter: the screen is free again") != std::string::npos;
  }
  // Whether `p` shows the Today screen: its item written across the screen, and its bar drawn
  // along the foot (the screen a program left is black).
  static bool ShowsToday(const TodayScreenWindows& w, const zb::screen::Picture& p) {
    if (p.width != GetSystemMetrics(SM_CXSCREEN) || p.height != GetSystemMetrics(SM_CYSCREEN)) return false;
    const RECT item = RectOf(w.item);
    const uint32_t barLeft = At(p, 1, p.height - 2), barRight = At(p, p.width - 2, p.height - 2);
    return item.right == p.width && !NothingWrittenIn(p, item) && barLeft == barRight && barLeft != 0;
  }

};

TEST_P(TodayOutlivesThePlayer, KeepsTheScreenDrawnAndTakingTapsOnceThePlayerEnds) {
  PlayerThenToday both;
  ASSERT_NO_FATAL_FAILURE(both.Start());
  const TodayScreenWindows& w = both.w;
  ASSERT_TRUE(PresenterWindow()) << "the screen shows on the display";
  ScreenShowing(Png("1-beside-the-player"), [&](const zb::screen::Picture& p) { return ShowsToday(w, p); });

  EXPECT_EQ(both.player->Stop(), 0) << "the player's Exit";
  ASSERT_EQ(ReadUntil([&] { return LRESULT{ScreenTakenOver()}; }, [](LRESULT v) { return v != 0; }), 1)
      << "nothing shows the screen once the player has gone";
  const std::optional<std::string> shownOn = PresenterWindow();
  ASSERT_TRUE(shownOn) << "no window shows the screen once the player has gone";
  ScreenShowing(Png("2-player-ended"), [&](const zb::screen::Picture& p) { return ShowsToday(w, p); });

  // A tap on the item, through the Today screen's window, starts the player.
  const RECT item = RectOf(w.item);
  const int k = GetParam().width / 240;
  ASSERT_NO_FATAL_FAILURE(TapOnDisplay(*shownOn, POINT{item.left + 60 * k, item.top + 8 * k}));
  HWND started = WaitForShownWindow();
  ASSERT_NE(started, nullptr) << "the tap reached the item, which started the player";
  // The player was started by the item, not by the test: it is closed as the device closes it,
  // and its process must end.
  DWORD id = 0;
  GetWindowThreadProcessId(started, &id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  ASSERT_NE(process, nullptr);
  PostMessageW(started, WM_CLOSE, 1, 0);
  const DWORD ended = WaitForSingleObject(process, kLoadedMachineMs);
  EXPECT_EQ(ended, WAIT_OBJECT_0) << "the started player's process ended";
  if (ended != WAIT_OBJECT_0) ::kill(static_cast<pid_t>(id), SIGKILL);  // the device's id is the host's
  CloseHandle(process);
  EXPECT_EQ(both.todayScreen->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, TodayOutlivesThePlayer, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
