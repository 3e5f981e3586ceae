// The main window's phone messages on the real window with a recording player, in real time
// (the fades take a second of the device's clock): a call that connects fades the music out and
// pauses it; on a system before version 4, which says when a call begins but not when it ends,
// the phone's call log tells: a new entry ends the call and the music fades back in. Music the
// user had paused before the call stays paused, and a call needs "autoPauseDuringCall" to pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "main_window_fixture.h"
#include "testing/test_phone.h"

namespace zb::testing {
namespace {

bool Has(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class CallLogWatch : public MainWindowTest {
 protected:
  void SetUp() override {
    device.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[os]\nmajor = 3\n");
    LogPhoneCall(u"555-0100");  // an earlier call
    MainWindowTest::SetUp();
  }
  // Pumps the window for `ms` of real time; what it asked of the player meanwhile.
  std::vector<std::string> Run(int ms) {
    std::vector<std::string> calls;
    for (int waited = 0; waited < ms; waited += 20) {
      PumpMainThread();
      for (std::string& call : target.Take()) calls.push_back(std::move(call));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return calls;
  }
};

TEST_F(CallLogWatch, ANewEntryInTheCallLogEndsTheCallAndTheMusicFadesBackIn) {
  target.playing = TRUE;
  target.volume = 120;
  SendMessageW(window, WM_ZB_CALL_CONNECTED, 0, 0);
  std::vector<std::string> calls = Run(300);  // from the queue: the fade takes a second
  ASSERT_TRUE(Has(calls, "TogglePause")) << "the call paused the music";
  const auto pause = std::find(calls.begin(), calls.end(), "TogglePause");
  EXPECT_TRUE(std::find(calls.begin(), pause, "SetVolume 0") != pause) << "after fading it out";
  EXPECT_GT(std::count_if(calls.begin(), pause, [](const std::string& c) { return c.rfind("SetVolume ", 0) == 0; }), 5)
      << "step by step";
  EXPECT_EQ(calls.back(), "SetVolume 120") << "the volume is the user's again, for later";
  target.paused = 1;
  EXPECT_EQ(MainWindow().callLogMark, 0) << "the newest entry when the call began";

  calls = Run(2500);
  EXPECT_TRUE(calls.empty()) << "the log has no new entry: the call goes on";
  LogPhoneCall(u"555-0101");  // the call is over and logged
  calls = Run(1500);
  EXPECT_TRUE(calls.empty()) << "the music waits a few seconds after the call";
  EXPECT_EQ(MainWindow().callLogMark, -1) << "the call has ended";
  calls = Run(5000);
  ASSERT_TRUE(Has(calls, "TogglePause")) << "the music came back";
  EXPECT_EQ(calls.front(), "SetVolume 0") << "from silence";
  EXPECT_EQ(calls.back(), "SetVolume 120") << "to the user's volume";
}

TEST_F(CallLogWatch, MusicPausedBeforeTheCallOrWithoutAutoPauseIsLeftAlone) {
  target.playing = TRUE;
  target.paused = 1;  // the user paused it
  SendMessageW(window, WM_ZB_CALL_CONNECTED, 0, 0);
  EXPECT_TRUE(Run(300).empty());
  LogPhoneCall(u"555-0102");
  EXPECT_TRUE(Run(6500).empty()) << "the end of the call does not start what the user paused";

  GetSettings()->autoPauseDuringCall = 0;
  target.paused = 0;
  SendMessageW(window, WM_ZB_CALL_CONNECTED, 0, 0);
  EXPECT_TRUE(Run(1500).empty()) << "without \"autoPauseDuringCall\" a call leaves the music playing";
  EXPECT_EQ(MainWindow().callLogMark, -1) << "and nothing is watched";
}

}  // namespace
}  // namespace zb::testing
