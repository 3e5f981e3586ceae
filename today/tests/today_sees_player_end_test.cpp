// The Today item learns that the player ended from the end itself, not from its next look at the
// player: with the Today screen's clock standing still, so that no look of the item ever comes,
// the player (a user's program, on the host's clock) ends by its Exit, SIGTERM or a kill, and the
// item hides the player's buttons and seek bar and draws its start line; a tap where the play
// button was then reaches the item, which starts the player, and the player started again brings
// the buttons back once the clock goes on. At 240x320 and 480x640, the player started first and
// the Today screen after it, as a user starts them; the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include "device_screen.h"
#include "gwes/input/input.h"
#include "testing/test_clock.h"
#include "today_on_display.h"

namespace zb::testing {
namespace {

enum class HowItEnds { kExit, kSignal };

// How the player ends, on which screen.
struct PlayerEnd {
  NamedScreen screen;
  const char* name;
  HowItEnds how;
  int signal;
  int status;  // the player's exit status
};
const NamedScreen& ScreenOf(const PlayerEnd& e) { return e.screen; }
void PrintTo(const PlayerEnd& e, std::ostream* os) { *os << e.screen.name << "-" << e.name; }

constexpr PlayerEnd kPlayerEnds[] = {
    {kSmallScreen, "Exit", HowItEnds::kExit, 0, 0},
    {kSmallScreen, "SIGTERM", HowItEnds::kSignal, SIGTERM, 0},
    {kSmallScreen, "SIGKILL", HowItEnds::kSignal, SIGKILL, 128 + SIGKILL},
    {kLargeScreen, "Exit", HowItEnds::kExit, 0, 0},
    {kLargeScreen, "SIGTERM", HowItEnds::kSignal, SIGTERM, 0},
    {kLargeScreen, "SIGKILL", HowItEnds::kSignal, SIGKILL, 128 + SIGKILL},
};

// The item's seek bar and its five buttons (back, play, pause, stop, next), by their ids.
constexpr int kPlayButton = 2351;
constexpr int kControls[] = {2322, 2350, kPlayButton, 2352, 2353, 2354};

// Whether the item shows the seek bar and every button (`shown`), or none of them (`!shown`).
bool ControlsShown(HWND item, bool shown) {
  for (int id : kControls) {
    HWND control = GetDlgItem(item, id);
    if (!control || (IsWindowVisible(control) != FALSE) != shown) return false;
  }
  return true;
}

// The device's clock held still from now on, in every program the test started, until let go: the
// item's timer, its only look at the player of its own, does not come meanwhile.
class StillClock {
 public:
  StillClock() { TakeOverClock(GetTickCount()); }
  ~StillClock() { LetGo(); }
  StillClock(const StillClock&) = delete;
  StillClock& operator=(const StillClock&) = delete;
  void LetGo() {
    if (held_) ReleaseClock();
    held_ = false;
  }

 private:
  bool held_ = true;
};

class TodaySeesThePlayerEnd : public TodayOnDisplayOf<PlayerEnd> {
 protected:
  TodaySeesThePlayerEnd() : TodayOnDisplayOf<PlayerEnd>("today-sees-player-end") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TodayOnDisplayOf<PlayerEnd>::SetUp());
    InstalledInTheProgramFolder();
  }
  static void Tap(POINT at) {
    zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
    zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
  }
  // Ends `player` (its main window `window`) as the case says, while the caller holds the clock
  // still, and sees the item show no player from that end alone: its controls hidden and nothing
  // drawn where its play button was (`play`). Kept as `png`.
  void EndThePlayer(PlayerProcess& player, HWND window, HWND item, const RECT& play, const std::string& png) {
    // Another program of the device that waits for the player's end, as the device tells it.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(player.Pid()));
    ASSERT_NE(process, nullptr);
    if (GetParam().how == HowItEnds::kExit) {
      PostMessageW(window, WM_CLOSE, 1, 0);  // the player's own Exit, as its menus give it
    } else {
      player.Signal(GetParam().signal);
    }
    EXPECT_EQ(player.Wait(kLoadedMachineMs), GetParam().status);
    EXPECT_EQ(ReadUntil([&] { return LRESULT{WaitForSingleObject(process, 0) == WAIT_OBJECT_0}; },
                        [](LRESULT v) { return v != 0; }),
              1)
        << "the device knows the player ended";
    CloseHandle(process);
    // No look of the item's own can come while the clock stands still: what it shows now follows
    // from the player's end.
    EXPECT_EQ(ReadUntil([&] { return LRESULT{ControlsShown(item, false)}; }, [](LRESULT v) { return v != 0; }), 1)
        << "the item still shows the buttons of a player that has ended";
    ScreenShowing(Png(png), [&](const zb::screen::Picture& p) { return NothingWrittenIn(p, play); });
  }
};

TEST_P(TodaySeesThePlayerEnd, TheItemShowsNoPlayerFromItsEndAloneAndATapThenStartsItAgain) {
  PlayerThenToday both;
  ASSERT_NO_FATAL_FAILURE(both.Start(true));  // the player's close runs on its own clock
  const HWND item = both.w.item;
  ASSERT_EQ(ReadUntil([&] { return LRESULT{ControlsShown(item, true)}; }, [](LRESULT v) { return v != 0; }), 1)
      << "the item shows the playing player's buttons";
  const RECT play = RectOf(GetDlgItem(item, kPlayButton));
  ScreenShowing(Png("1-playing"), [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, play); });

  StillClock still;
  ASSERT_NO_FATAL_FAILURE(EndThePlayer(*both.player, both.window, item, play, "2-player-ended"));

  // A tap where the play button was is a tap on the item with no player: it starts the player.
  Tap(POINT{(play.left + play.right) / 2, (play.top + play.bottom) / 2});
  still.LetGo();
  HWND started = WaitForShownWindow();
  ASSERT_NE(started, nullptr) << "the tap reached the item, which started the player";
  EXPECT_EQ(ReadUntil([&] { return LRESULT{ControlsShown(item, true)}; }, [](LRESULT v) { return v != 0; }), 1)
      << "the player started again brings its buttons back";
  // The started player shows in front; the Today screen brought back shows the buttons drawn.
  SetForegroundWindow(both.w.screen);
  ScreenShowing(Png("3-started-again"), [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, play); });

  ASSERT_NO_FATAL_FAILURE(CloseTheStartedPlayer(started));
  EXPECT_EQ(both.todayScreen->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, TodaySeesThePlayerEnd, ::testing::ValuesIn(kPlayerEnds),
                         [](const ::testing::TestParamInfo<PlayerEnd>& info) { return CaseName(info.param.screen, info.param.name); });

}  // namespace
}  // namespace zb::testing
