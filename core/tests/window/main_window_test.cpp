// The main window's life on the test clock: closing by hand while it plays, the sleep timer's
// fade, stop and switch-off, pausing in the background and resuming on return, the suspend
// message, and the end of a stream handed to the player.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/settings/settings.h"
#include "main_window_fixture.h"
#include "skin/elements/skin.h"
#include "skin/elements/skin_label.h"
#include "skin/state/skin_state.h"
#include "testing/test_clock.h"
#include "testing/test_power.h"
#include "settingsui/shell_platform.h"

namespace zb::testing {
namespace {

class MainWindowLife : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ResetPower();
    TakeOverClock(2'000'000);
  }
  void TearDown() override {
    ReleaseClock();
    MainWindowTest::TearDown();
  }
  void Wait(int ms) {
    for (int done = 0; done < ms; done += 250) {
      AdvanceClock(250);
      PumpMainThread();
    }
  }
  // As Wait, while the window may sleep on this thread itself: the device's time goes on for it.
  void WaitThroughSleeps(int ms) {
    const uint32_t idle = TimedWaiters();
    std::atomic<bool> done{false};
    std::thread clock([&] {
      while (!done) {
        if (TimedWaiters() > idle) AdvanceClock(250);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    Wait(ms);
    done = true;
    clock.join();
  }
  std::vector<std::string> TakeWithoutActivation() {
    std::vector<std::string> calls = target.Take();
    std::erase_if(calls, [](const std::string& call) { return call.ends_with(" -666"); });
    return calls;
  }
};

TEST_F(MainWindowLife, ClosingByHandWhilePlayingKeepsRunningWhenAskedTo) {
  GetSettings()->noCloseWhilePlaying = 1;
  target.playing = TRUE;
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(target.Take().empty()) << "playback goes on";
  SendMessageW(window, WM_CLOSE, 1, 0);  // the program's own close
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(target.Take(), std::vector<std::string>{"Stop 1"});
  EXPECT_EQ(PeekPlayerCore(), nullptr) << "the core went with the window";
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MainWindowLife, SleepTimerFadesByTenEachSecondStopsAndRestoresTheVolume) {
  GetSettings()->enableSleep = 1;
  GetSettings()->sleepTimeout = 10;
  target.playing = TRUE;
  target.volume = 30;
  Control(15, 0, CONTROL_KEY_DOWN);  // any key restarts the sleep timer
  target.Take();
  Wait(9750);
  EXPECT_TRUE(target.Take().empty());
  Wait(250);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"SetVolume 20"});
  Wait(1000);
  Wait(1000);
  EXPECT_EQ(target.Take(), (std::vector<std::string>{"SetVolume 10", "SetVolume 0"}));
  Wait(1000);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"Stop 0"});
  Wait(4750);
  EXPECT_TRUE(target.Take().empty());
  EXPECT_EQ(TimesSwitchedOff(), 0);
  WaitThroughSleeps(250);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"SetVolume 30"}) << "5 s after the stop";
  EXPECT_EQ(TimesSwitchedOff(), 1) << "and the device went off";
  Wait(20000);
  EXPECT_TRUE(target.Take().empty()) << "nothing plays: the timer ends";
  EXPECT_EQ(TimesSwitchedOff(), 1) << "once";
}

class SmartphoneWindowLife : public MainWindowLife {
 protected:
  void SetUp() override {
    device.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[os]\nplatform = SmartPhone\n");
    ForgetSmartphonePlatform();
    MainWindowLife::SetUp();
  }
  void TearDown() override {
    MainWindowLife::TearDown();
    ForgetSmartphonePlatform();
  }
};

TEST_F(SmartphoneWindowLife, TheSleepTimerOnASmartphoneStopsTheMusicButLeavesTheDeviceOn) {
  GetSettings()->enableSleep = 1;
  GetSettings()->sleepTimeout = 10;
  target.playing = TRUE;
  target.volume = 10;
  Control(15, 0, CONTROL_KEY_DOWN);
  target.Take();
  Wait(11000);
  EXPECT_EQ(target.Take(), (std::vector<std::string>{"SetVolume 0", "Stop 0"}));
  WaitThroughSleeps(5000);
  EXPECT_EQ(target.Take(), std::vector<std::string>{"SetVolume 10"});
  EXPECT_EQ(TimesSwitchedOff(), 0) << "a phone stays on";
}

TEST_F(MainWindowLife, PausedInTheBackgroundResumesOnReturn) {
  GetSettings()->pauseInBackground = 1;
  target.playing = TRUE;
  SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(TakeWithoutActivation(), std::vector<std::string>{"TogglePause"});
  target.paused = 1;
  SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(TakeWithoutActivation(), std::vector<std::string>{"TogglePause"}) << "resumed";
  SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(TakeWithoutActivation().empty()) << "only once";
}

TEST_F(MainWindowLife, SuspendPausesOnlyLongAfterTheLastPlayCommand) {
  GetSettings()->stopAtSuspend = 1;
  Control(2, 0, CONTROL_KEY_DOWN);  // a play command now
  target.playing = TRUE;
  target.Take();
  SendMessageW(window, WM_ZB_SUSPEND, 0, 0);
  PumpMainThread();
  EXPECT_TRUE(target.Take().empty()) << "the play command was just now";
  Wait(15000);
  SendMessageW(window, WM_ZB_SUSPEND, 0, 0);
  EXPECT_TRUE(target.Take().empty()) << "the work runs from the queue";
  PumpMainThread();
  EXPECT_EQ(target.Take(), std::vector<std::string>{"TogglePause"});
}

TEST_F(MainWindowLife, StreamEndsAndTheirTimersReachThePlayer) {
  PostMessageW(window, WM_ZB_STREAM_END, 0, 0);
  SetTimer(window, MAIN_TIMER_PLAY_FAILED, 100, nullptr);
  Wait(250);
  EXPECT_EQ(target.Take(), (std::vector<std::string>{"StreamEnded 0", "StreamEnded 2"}));
  Wait(1000);
  EXPECT_TRUE(target.Take().empty()) << "timer 4 fires once";
}

// The large visualisation view is on while a module covers the playlist (message 1333 with 1):
// a tap on the skin's playlist, as the label tells the main window, then takes a step of the
// view cycle (with nothing open, between album art and no picture); without it the tap does
// nothing.
TEST_F(MainWindowLife, ATapOnThePlaylistLeavesTheLargeView) {
  CPlayerCore* core = PeekPlayerCore();
  ASSERT_NE(core, nullptr);
  CSkinState* state = core->GetSkinState();
  ASSERT_NE(state, nullptr);
  core->ApplySkin(new CSkin(window));
  ASSERT_NE(state->GetSkin(), nullptr);
  auto* list = new CSkinLabel(state->GetSkin());
  list->SetName(u"PLAYLISTLIST");
  state->GetSkin()->AddElement(list, -1);
  CSettings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  const struct {
    WPARAM moduleLoaded;
    bool stepped;
  } steps[] = {{0, false}, {1, true}, {0, false}};
  for (const auto& step : steps) {
    SendMessageW(window, WM_ZB_VIS_FULLSCREEN, step.moduleLoaded, 0);
    const DWORD before = settings->visMode;
    SendMessageW(window, SKN_LABELTAPPED, 0, reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(settings->visMode != before, step.stepped) << step.moduleLoaded;
  }
}

}  // namespace
}  // namespace zb::testing
