// The device's screen is the device's, not the first program's that drew on it: the player started
// first shows it on a private X server, with its notification on the navigation bar, and the
// Today screen started after it shows its item there. Once the player ends, asked to (SIGTERM) or
// killed, the Today screen shows the screen in a window of its own, drawn and taking taps (a tap
// on the item starts the player again), under one bar that no longer shows the player's
// notification; the player started again has its notification on the bar once more. At 240x320
// (96 dpi) and 480x640 (192 dpi); the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "device_screen.h"
#include "gwes/controls/ctl_common.h"
#include "testing/navigation_bars.h"
#include "today_on_display.h"

namespace zb::testing {
namespace {

// How the player ends, on which screen.
struct Ending {
  NamedScreen screen;
  const char* name;
  int signal;
  int status;  // the player's exit status
};
const NamedScreen& ScreenOf(const Ending& e) { return e.screen; }
void PrintTo(const Ending& e, std::ostream* os) { *os << e.screen.name << "-" << e.name; }

constexpr Ending kEndings[] = {{kSmallScreen, "SIGTERM", SIGTERM, 0},
                               {kSmallScreen, "SIGKILL", SIGKILL, 128 + SIGKILL},
                               {kLargeScreen, "SIGTERM", SIGTERM, 0},
                               {kLargeScreen, "SIGKILL", SIGKILL, 128 + SIGKILL}};

// One bar, shown, of the program `pid`.
bool OneBarOf(int32_t pid) {
  const NavigationBars bars = CountNavigationBars();
  return bars.all == 1 && bars.shown == 1 && bars.program == static_cast<DWORD>(pid);
}

class TodayOutlivesThePlayer : public TodayOnDisplayOf<Ending> {
 protected:
  TodayOutlivesThePlayer() : TodayOnDisplayOf<Ending>("today-outlives-player") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TodayOnDisplayOf<Ending>::SetUp());
    InstalledInTheProgramFolder();
  }
  // Where the bar draws its first notification: the first icon's place left of its ok box's.
  static RECT FirstNotification() {
    RECT bar{};
    GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &bar);
    const int size = GetSystemMetrics(SM_CXSMICON);
    const int right = zb::wm::TitleOkBox(bar).left - zb::wm::Scaled(4);
    const int top = (bar.top + bar.bottom - size) / 2;
    return RECT{right - size, top, right, top + size};
  }
  // Whether `p` shows a notification's icon in the bar's first place: something drawn there,
  // where a bare bar has its own colour, as in the gap to its right.
  static bool NotificationShown(const zb::screen::Picture& p) {
    const RECT r = FirstNotification();
    if (r.left < 0 || r.bottom > p.height || r.right + 2 > p.width || r.top < 0) return false;
    return !NothingWrittenIn(p, r);
  }
  static bool BareBar(const zb::screen::Picture& p) {
    const RECT r = FirstNotification();
    if (r.left < 0 || r.bottom > p.height || r.right + 2 > p.width || r.top < 0) return false;
    return NothingWrittenIn(p, r) && At(p, r.left, r.top) == At(p, r.right + 1, r.top);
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
    return item.right == p.width && !NothingWrittenIn(p, item) && barLeft == barRight && barLeft != 0 &&
           ButtonsDrawn(w, p);
  }
  // Whether each of the item's shown buttons is drawn: a button is light with a dark glyph, where
  // a screen still showing what lay beneath (the player's) is dark across the button.
  static bool ButtonsDrawn(const TodayScreenWindows& w, const zb::screen::Picture& p) {
    for (HWND child = GetWindow(w.item, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR name[16] = {};
      if (!GetClassNameW(child, name, 16) || std::u16string_view(name) != u"BUTTON" || !IsWindowVisible(child)) continue;
      const RECT r = RectOf(child);
      if (r.left < 0 || r.top < 0 || r.right > p.width || r.bottom > p.height || IsRectEmpty(&r)) return false;
      int dark = 0;
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
          const uint32_t c = At(p, x, y);
          if ((c >> 16 & 0xFF) < 0x50 && (c >> 8 & 0xFF) < 0x50 && (c & 0xFF) < 0x50) ++dark;
        }
      }
      if (dark * 4 >= (r.right - r.left) * (r.bottom - r.top)) return false;
    }
    return true;
  }

};

TEST_P(TodayOutlivesThePlayer, KeepsTheScreenDrawnAndTakingTapsUnderOneBarOnceThePlayerEnds) {
  PlayerThenToday both;
  ASSERT_NO_FATAL_FAILURE(both.Start());
  const TodayScreenWindows& w = both.w;
  ASSERT_TRUE(PresenterWindow()) << "the screen shows on the display";
  ScreenShowing(Png("1-beside-the-player"), [&](const zb::screen::Picture& p) {
    return ShowsToday(w, p) && OneBarOf(both.player->Pid()) && NotificationShown(p);
  });

  both.player->Signal(GetParam().signal);
  EXPECT_EQ(both.player->Wait(kLoadedMachineMs), GetParam().status);
  ASSERT_EQ(ReadUntil([&] { return LRESULT{ScreenTakenOver()}; }, [](LRESULT v) { return v != 0; }), 1)
      << "nothing shows the screen once the player has gone";
  const std::optional<std::string> shownOn = PresenterWindow();
  ASSERT_TRUE(shownOn) << "no window shows the screen once the player has gone";
  const DWORD today = static_cast<DWORD>(both.todayScreen->Pid());
  ScreenShowing(Png("2-player-ended"),
                [&](const zb::screen::Picture& p) { return ShowsToday(w, p) && OneBarOf(today) && BareBar(p); });
  const NavigationBars left = CountNavigationBars();
  EXPECT_EQ(left.all, 1) << "one bar";
  EXPECT_EQ(left.shown, 1);
  EXPECT_EQ(left.program, today) << "the bar is the Today screen's, the program left";

  // A tap on the item, through the Today screen's window, starts the player.
  const RECT item = RectOf(w.item);
  const int k = Screen().width / 240;
  ASSERT_NO_FATAL_FAILURE(TapOnDisplay(*shownOn, POINT{item.left + 60 * k, item.top + 8 * k}));
  HWND started = WaitForShownWindow();
  ASSERT_NE(started, nullptr) << "the tap reached the item, which started the player";
  DWORD id = 0;
  GetWindowThreadProcessId(started, &id);
  // Its notification shows on the bar again, which only a bar of its own draws.
  ScreenShowing(Png("3-started-again"), [&](const zb::screen::Picture& p) {
    return OneBarOf(static_cast<int32_t>(id)) && NotificationShown(p);
  });
  ASSERT_NO_FATAL_FAILURE(CloseTheStartedPlayer(started));
  EXPECT_EQ(both.todayScreen->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, TodayOutlivesThePlayer, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return CaseName(info.param.screen, info.param.name); });

}  // namespace
}  // namespace zb::testing
