// The Today screen, a process of its own beside the running player on a private X server, while
// the screen turns, at 240x320 (96 dpi) and 480x640 (192 dpi): turned to landscape it covers the
// new work area, the player's item across its width and its bar along the screen's foot, and a tap
// on the item's pause button pauses the player; turned back upright it covers the upright work
// area again and a tap on the play button plays. The screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "device_screen.h"
#include "screen_turn.h"
#include "today/today_items.h"
#include "today_on_display.h"

namespace zb::testing {
namespace {

constexpr int kPlay = 2351, kPause = 2352;

class TodayAcrossATurn : public TodayOnDisplay {
 protected:
  TodayAcrossATurn() : TodayOnDisplay("today-turn") {}
  static POINT Middle(HWND w) {
    const RECT r = RectOf(w);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Whether `p` shows the Today screen over the whole of a screen of its size: the item and the
  // bar at the screen's foot drawn out to the right edge in the colours they have in the middle
  // (the screen a turn cleared is black), the item's buttons drawn. (The item's left end shows
  // whether it is selected.)
  static bool ShowsTodayAcross(const TodayScreenWindows& w, const zb::screen::Picture& p) {
    if (p.width != GetSystemMetrics(SM_CXSCREEN) || p.height != GetSystemMetrics(SM_CYSCREEN)) return false;
    const RECT item = RectOf(w.item), play = RectOf(GetDlgItem(w.item, kPlay));
    if (item.right != p.width || play.bottom > p.height || NothingWrittenIn(p, play)) return false;
    const int foot = p.height - 2;
    const uint32_t itemMiddle = At(p, p.width / 2, item.bottom - 2), itemRight = At(p, p.width - 2, item.bottom - 2);
    const uint32_t barLeft = At(p, 1, foot), barMiddle = At(p, p.width / 2, foot);
    return itemMiddle == itemRight && itemMiddle != 0 && barLeft == barMiddle && barLeft != 0;
  }

};

TEST_P(TodayAcrossATurn, CoversEachScreenItTurnsToAndItsItemTakesTaps) {
  PlayerThenToday both;
  ASSERT_NO_FATAL_FAILURE(both.Start());
  HWND window = both.window;
  const TodayScreenWindows& w = both.w;
  const std::optional<std::string> shownOn = PresenterWindow();
  ASSERT_TRUE(shownOn) << "no window on the display";
  ScreenShowing(Png("1-upright"), [&](const zb::screen::Picture& p) { return ShowsTodayAcross(w, p); });

  const struct {
    DWORD orientation;
    const char* shot;
    int button;
    LRESULT paused;  // what the player answers to "paused?" after the tap
  } turns[] = {{DMDO_90, "2-landscape", kPause, 1}, {DMDO_0, "3-upright-again", kPlay, 0}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.shot);
    ASSERT_EQ(TurnScreen(turn.orientation), DISP_CHANGE_SUCCESSFUL);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT placed{};
    ReadUntil([&] { return (placed = RectOf(w.screen), EqualRect(&placed, &work)) ? LRESULT{1} : LRESULT{0}; },
              [](LRESULT same) { return same != 0; });
    EXPECT_TRUE(EqualRect(&placed, &work)) << "the Today screen lies at " << placed.left << "," << placed.top << " "
                                           << placed.right << "," << placed.bottom << ", not over the new work area";
    ScreenShowing(Png(turn.shot), [&](const zb::screen::Picture& p) { return ShowsTodayAcross(w, p); });
    ASSERT_NO_FATAL_FAILURE(TapOnDisplay(*shownOn, Middle(GetDlgItem(w.item, turn.button))));
    EXPECT_EQ(ReadUntil([&] { return SendMessageW(window, 1428, 122, 3); }, [&](LRESULT v) { return v == turn.paused; }),
              turn.paused)
        << "the tap on the item's button reached the player";
  }
  EXPECT_EQ(both.todayScreen->Stop(), 0);
  EXPECT_EQ(both.player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, TodayAcrossATurn, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
