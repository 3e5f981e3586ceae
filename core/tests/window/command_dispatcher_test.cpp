// The dispatcher's key tables on the real main window and the device's test clock: a quick
// press of next goes on at its release, a held one seeks every 500 ms, each step 5 % longer;
// the play order cycles; held volume keys repeat; a hook may take a command over.
#include <gtest/gtest.h>

#include "core/window/repeat_timers.h"
#include "main_window_fixture.h"
#include "testing/test_clock.h"

namespace zb::testing {
namespace {

class Dispatcher : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // These speeds make the held seeks in the tests 5000 ms forward and 3000 ms back.
    GetSettings()->jumpSpeed = 5;
    GetSettings()->jumpSpeedBack = 3;
    GetSettings()->uiSpeed = 5;  // periods as given
    // Throws away the calls recorded while the window was set up, so each test's Take sees only
    // its own calls.
    target.Take();
    TakeOverClock(1'000'000);
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the clock goes back before the window is torn down.
    ReleaseClock();
    MainWindowTest::TearDown();
  }
  // Moves the test clock on in steps of 50 ms, running due timers after each.
  void Wait(int ms) {
    // Rounds the wait up to whole 50 ms steps, so Wait(30) still moves the clock 50 ms. Timers
    // fire at the first step on or after their due time.
    for (int done = 0; done < ms; done += 50) {
      AdvanceClock(50);
      PumpMainThread();
    }
  }
};

TEST_F(Dispatcher, QuickNextPressWhilePlayingGoesOnAtRelease) {
  target.playing = TRUE;
  Control(5, 0, CONTROL_KEY_DOWN);
  EXPECT_TRUE(target.Take().empty()) << "a press while playing waits for its release";
  Wait(300);
  Control(5, 0, CONTROL_KEY_UP);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"Next"});
  Wait(2000);
  EXPECT_TRUE(target.Take().empty()) << "the release stopped the repeat timer";
}

TEST_F(Dispatcher, HeldNextSeeksByJumpSpeedEvery500MsFasterEachStepAndDoesNotSkip) {
  target.playing = TRUE;
  Control(5, 0, CONTROL_KEY_DOWN);
  Wait(900);
  EXPECT_TRUE(target.Take().empty());
  Wait(100);  // 1000 ms: the first seek
  EXPECT_EQ(target.Take(), std::vector<std::string>{"SeekRelative 5000"});
  Wait(500);
  // 5250 is 5000 grown by 5 %. 5510 rather than 5512 matches 5000 scaled by the same factor that
  // turns 1000 into 1102 in the last test.
  EXPECT_EQ(target.Take(), std::vector<std::string>{"SeekRelative 5250"});
  Wait(500);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"SeekRelative 5510"});
  Wait(400);
  EXPECT_TRUE(target.Take().empty());
  Control(5, 0, CONTROL_KEY_UP);
  EXPECT_TRUE(target.Take().empty()) << "a held press does not skip on release";
  // Window word 4 adds up the seeks: 5000 + 5250 + 5510 = 15760.
  EXPECT_EQ(GetWindowLongW(window, 4), 5000 + 5250 + 5510);
}

TEST_F(Dispatcher, HeldBackSeeksBackwardByJumpSpeedBack) {
  target.playing = TRUE;
  target.position = 60000;
  Control(6, 0, CONTROL_KEY_DOWN);
  Wait(1500);
  Control(6, 0, CONTROL_KEY_UP);
  // Over 1500 ms the repeat fires at 1000 and 1500 ms: -3000, then -3000 × 1.05 = -3150.
  EXPECT_EQ(target.Take(), (std::vector<std::string>{"SeekRelative -3000", "SeekRelative -3150"}));
}

// Held for minutes, fast forward keeps going forward: the steps grow to a hundredfold of the
// first and stay there, never wrapping into a backward seek.
TEST_F(Dispatcher, FastForwardHeldForMinutesStopsGrowingAtAHundredfoldAndNeverSeeksBack) {
  // A jumpAmount of 10 makes the first step 10000, as checked below.
  GetSettings()->jumpAmount = 10;
  target.playing = TRUE;
  Control(12, 0, CONTROL_KEY_DOWN);
  std::vector<long long> steps;
  for (int tick = 0; tick < 400; ++tick) {  // 200 s of held button
    AdvanceClock(500);
    PumpMainThread();
    for (const std::string& call : target.Take()) {
      // The prefix test fails on any call other than a relative seek. substr(13) then skips the 13
      // characters of "SeekRelative ".
      ASSERT_EQ(call.rfind("SeekRelative ", 0), 0u) << call;
      steps.push_back(std::stoll(call.substr(13)));
    }
  }
  Control(12, 0, CONTROL_KEY_UP);
  ASSERT_GT(steps.size(), 300u);
  EXPECT_EQ(steps.front(), 10000);
  for (size_t i = 1; i < steps.size(); ++i) ASSERT_GE(steps[i], steps[i - 1]) << "step " << i;
  // The steps may never shrink, and the last one equals the cap of 100 × 10000.
  EXPECT_EQ(steps.back(), 100 * 10000LL) << "a hundredfold of the first step at most";
}

TEST_F(Dispatcher, NextWhileNothingPlaysMovesAtOnceAndHeldKeepsMoving) {
  Control(5, 0, CONTROL_KEY_DOWN);
  // When nothing plays, the press acts on the way down. The held key then repeats at 1000 ms and
  // again every 500 ms.
  EXPECT_EQ(target.Take(), std::vector<std::string>{"Next"});
  Wait(1000);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"Next"});
  Wait(500);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"Next"});
  Control(5, 0, CONTROL_KEY_UP);
  EXPECT_TRUE(target.Take().empty());
}

TEST_F(Dispatcher, PlayOrderCyclesThroughRepeatShuffleBothAndOff) {
  struct Order {
    BOOL repeat, shuffle;
  };
  // The order starts with both off and goes repeat, shuffle, both, off. The fifth entry shows the
  // cycle wrapping round.
  const Order expected[] = {{TRUE, FALSE}, {FALSE, TRUE}, {TRUE, TRUE}, {FALSE, FALSE}, {TRUE, FALSE}};
  for (const Order& order : expected) {
    Control(21, 0, CONTROL_KEY_DOWN);
    Control(21, 0, CONTROL_KEY_UP);
    EXPECT_EQ(target.repeat, order.repeat);
    EXPECT_EQ(target.shuffle, order.shuffle);
  }
}

TEST_F(Dispatcher, KeyDownTableDrivesTheTransport) {
  struct Case {
    int command;
    BOOL playing;
    int seekable;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {1, FALSE, 1, {"Play"}},
      {1, TRUE, 1, {"TogglePause"}},
      {1, TRUE, 0, {"Stop 1"}},
      {2, TRUE, 1, {"Play"}},
      {3, TRUE, 1, {"TogglePause"}},
      {3, FALSE, 1, {}},
      {4, TRUE, 1, {"Stop 1"}},
      {7, TRUE, 1, {"SetMute 1"}},
      {11, TRUE, 1, {"SetVisMode 0"}},
      {16, TRUE, 1, {"ResumeFromBookmark"}},
      {16, FALSE, 1, {}},
      {19, TRUE, 1, {"Next"}},
      {20, TRUE, 1, {"Previous"}},
      {27, TRUE, 1, {"SetEq -11 -14"}},
      {28, TRUE, 1, {"SetEq -2 0"}},
  };
  for (const Case& c : cases) {
    target.playing = c.playing;
    target.seekable = c.seekable;
    // Resetting mute each time makes command 7 always ask for mute on.
    target.muted = FALSE;
    EXPECT_EQ(Control(c.command, 0, CONTROL_KEY_DOWN), 0);
    Control(c.command, 0, CONTROL_KEY_UP);
    // Take collects the calls made by both the press and the release, so a command that acts on
    // release is covered too.
    EXPECT_EQ(target.Take(), c.calls) << "command " << c.command;
  }
}

TEST_F(Dispatcher, HeldVolumeKeyRepeatsAtTheVolumePeriod) {
  target.volume = 100;
  Control(8, 0, CONTROL_KEY_DOWN);
  // Each volume step is 12: one on the press and two more over 300 ms at 150 ms each gives 100 +
  // 36 = 136.
  EXPECT_EQ(target.volume, 112);
  Wait(300);  // two more steps at 150 ms
  Control(8, 0, CONTROL_KEY_UP);
  EXPECT_EQ(target.volume, 136);
  Wait(500);
  EXPECT_EQ(target.volume, 136);
  target.volume = 5;
  Control(9, 0, CONTROL_KEY_DOWN);
  Control(9, 0, CONTROL_KEY_UP);
  // 5 - 12 would go below zero, so the volume is held at 0.
  EXPECT_EQ(target.volume, 0) << "the volume stops at 0";
}

TEST_F(Dispatcher, LongPressOf32IsAPlaylistCommandAndAShortOneAPlayPause) {
  Control(32, 0, CONTROL_KEY_DOWN);
  Control(32, 0, CONTROL_KEY_UP);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"Play"});
  Control(32, 0, CONTROL_KEY_DOWN);
  Wait(1000);
  Control(32, 0, CONTROL_KEY_UP);
  EXPECT_TRUE(target.Take().empty()) << "held: the playlist view's command, no play";
}

TEST_F(Dispatcher, RepeatTimersStartOnceUnlessForced) {
  const UINT_PTR id = RepeatTimerId(9);
  // A repeat timer id puts the command in the high word and the marker 0x100 in the low word. An
  // id without the marker, such as 9, maps back to command 0.
  EXPECT_EQ(id, static_cast<UINT_PTR>((9 << 16) | 0x100));
  EXPECT_EQ(RepeatTimerCommand(id), 9);
  EXPECT_EQ(RepeatTimerCommand(9), 0);
  EXPECT_NE(StartRepeatTimer(window, id, 500, FALSE), static_cast<UINT_PTR>(-1));
  EXPECT_TRUE(IsRepeatTimerActive(window, id));
  // Starting a timer that is already running returns -1, unless the start is forced.
  EXPECT_EQ(StartRepeatTimer(window, id, 500, FALSE), static_cast<UINT_PTR>(-1));
  EXPECT_NE(StartRepeatTimer(window, id, 500, TRUE), static_cast<UINT_PTR>(-1));
  StopRepeatTimer(window, id);
  EXPECT_FALSE(IsRepeatTimerActive(window, id));
  EXPECT_FALSE(IsRepeatTimerActive(window, RepeatTimerId(30)));
}

TEST_F(Dispatcher, SeekAccelerationGrowsByTheGivenPerTenThousand) {
  ResetSeekAcceleration();
  EXPECT_EQ(ScaleBySeekAcceleration(1000), 1000);
  AccelerateSeek(500);
  EXPECT_EQ(ScaleBySeekAcceleration(1000), 1050);
  AccelerateSeek(500);
  // 1050 × 1.05 = 1102.5, which is truncated to 1102.
  EXPECT_EQ(ScaleBySeekAcceleration(1000), 1102);
  ResetSeekAcceleration();
  EXPECT_EQ(ScaleBySeekAcceleration(2000), 2000);
}

}  // namespace
}  // namespace zb::testing
