// A send that waits for another thread of the program, made while holding a critical section that
// thread takes, is reported as a modal loop under such a section is: a line in the debug log, and
// the program's end where reports are fatal. Sends that do not wait, and sections the receiver
// never takes, pass in silence.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "coredll/sync/held_sections.h"
#include "device/device.h"
#include "lock_receiver.h"
#include "testing/env_scope.h"
#include "window_support.h"

namespace {

using namespace wtest;

constexpr char kReport[] = "Send to another thread's window made holding a critical section that thread takes";

// Each way of sending that waits for the receiver, and how many sends it makes; true when the
// receiver answered.
struct Send {
  const char* name;
  int sends;
  std::function<bool(HWND)> run;
};

const Send kSends[] = {
    {"SendMessageW", 1, [](HWND w) { return SendMessageW(w, WM_USER + 5, 0, 0) == 5; }},
    {"SendMessageTimeoutW", 1,
     [](HWND w) {
       DWORD_PTR answer = 0;
       return SendMessageTimeoutW(w, WM_USER + 6, 0, 0, SMTO_NORMAL, 20000, &answer) && answer == 6;
     }},
    {"a keyboard hook's call, a key's press and its lift", 2,
     [](HWND) {
       const int before = g_hookRuns;
       keybd_event('Q', 0, 0, 0);
       keybd_event('Q', 0, KEYEVENTF_KEYUP, 0);
       return g_hookRuns == before + 2;
     }},
};

int ReportsLogged() { return LoggedTimes(kReport); }

class SendLockTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    InitializeCriticalSection(&section_);
  }
  void TearDown() override {
    DeleteCriticalSection(&section_);
    WindowTest::TearDown();
  }
  void TakeAndLetGo() {
    EnterCriticalSection(&section_);
    LeaveCriticalSection(&section_);
  }

  CRITICAL_SECTION section_;
};

TEST_F(SendLockTest, EverySendThatWaitsForAThreadTakingAHeldSectionIsLoggedAndStillAnswered) {
  zb::testing::EnvScope log("ZONBREL_MODAL_LOCKS", "log");
  Receiver receiver([this] { TakeAndLetGo(); });
  ASSERT_TRUE(receiver.WaitServing());
  int reports = ReportsLogged();
  for (const Send& send : kSends) {
    SCOPED_TRACE(send.name);
    EnterCriticalSection(&section_);
    EnterCriticalSection(&section_);  // held twice over: still one section, one report
    EXPECT_TRUE(send.run(receiver.window()));
    LeaveCriticalSection(&section_);
    LeaveCriticalSection(&section_);
    EXPECT_EQ(ReportsLogged(), reports + send.sends);
    reports = ReportsLogged();
  }
}

TEST_F(SendLockTest, WhereReportsAreFatalTheSendEndsTheProgramWithTheReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Send& send : kSends) {
    SCOPED_TRACE(send.name);
    EXPECT_DEATH(
        {
          zb::testing::EnvScope fatal("ZONBREL_MODAL_LOCKS", "fatal");
          Receiver receiver([this] { TakeAndLetGo(); });
          receiver.WaitServing();
          EnterCriticalSection(&section_);
          send.run(receiver.window());
        },
        kReport);
  }
}

// The freeze itself: the receiver, which never held the section, waits for it while the sender
// holds it and waits for the receiver. The timed send is reported, gives up, and once the section
// is let go the receiver answers again.
TEST_F(SendLockTest, AReceiverWaitingForTheHeldSectionIsReportedBeforeItFreezes) {
  zb::testing::EnvScope log("ZONBREL_MODAL_LOCKS", "log");
  const int reports = ReportsLogged();
  EnterCriticalSection(&section_);
  Receiver receiver([this] { TakeAndLetGo(); });
  ASSERT_TRUE(WithinBound([&] { return !zb::sync::SectionsHeldTakenBy(receiver.tid()).empty(); }));
  DWORD_PTR answer = 0;
  EXPECT_FALSE(SendMessageTimeoutW(receiver.window(), WM_USER + 7, 0, 0, SMTO_NORMAL, 300, &answer));
  LeaveCriticalSection(&section_);
  EXPECT_EQ(ReportsLogged(), reports + 1);
  ASSERT_TRUE(receiver.WaitServing());
  EXPECT_EQ(SendMessageW(receiver.window(), WM_USER + 7, 0, 0), 7);
}

TEST_F(SendLockTest, SendsThatDoNotWaitOrSectionsTheReceiverNeverTakesPassInSilence) {
  zb::testing::EnvScope fatal("ZONBREL_MODAL_LOCKS", "fatal");
  CRITICAL_SECTION others, own;
  InitializeCriticalSection(&others);
  InitializeCriticalSection(&own);
  std::thread([&] {
    EnterCriticalSection(&others);
    LeaveCriticalSection(&others);
  }).join();
  Receiver receiver([this] { TakeAndLetGo(); });
  ASSERT_TRUE(receiver.WaitServing());
  HWND mine = Make(0);
  struct Case {
    const char* what;
    LPCRITICAL_SECTION held;
    std::function<bool()> run;
  };
  const HWND theirs = receiver.window();
  const Case cases[] = {
      // Shared with a third thread, which a modal loop would report: the receiver never takes it.
      {"a section only a third thread takes too", &others, [&] { return SendMessageW(theirs, WM_USER + 1, 0, 0) == 1; }},
      {"a section only this thread takes", &own, [&] { return SendMessageW(theirs, WM_USER + 2, 0, 0) == 2; }},
      {"a notification", &section_, [&] { return SendNotifyMessageW(theirs, WM_USER + 3, 0, 0) != 0; }},
      {"a post", &section_, [&] { return PostMessageW(theirs, WM_USER + 4, 0, 0) != 0; }},
      {"a send to this thread's own window", &section_, [&] { return SendMessageW(mine, WM_USER + 5, 0, 0) == 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnterCriticalSection(c.held);
    EXPECT_TRUE(c.run());
    LeaveCriticalSection(c.held);
  }
  // Taken by the receiver, but let go before the send.
  TakeAndLetGo();
  EXPECT_EQ(SendMessageW(theirs, WM_USER + 6, 0, 0), 6);
  DestroyWindow(mine);
  DeleteCriticalSection(&own);
  DeleteCriticalSection(&others);
  EXPECT_EQ(ReportsLogged(), 0);
}

// A section keeps four takers by name; past them, every thread counts as one. The test's own
// thread takes it last, to hold it while it asks.
TEST_F(SendLockTest, TheSectionKnowsItsTakersByNameUpToFourThenCountsEveryThread) {
  struct Case {
    int othersBefore;  // threads that took the section before the one asked about (and the test's)
    bool askedTakes;   // whether that one took it too
    bool counted;
  };
  constexpr Case kCases[] = {
      {0, true, true}, {3, true, true}, {1, false, false}, {3, false, false}, {4, false, true}, {6, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.othersBefore << " before, asked one takes it: " << c.askedTakes);
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    for (int i = 0; i < c.othersBefore; ++i) {
      std::thread([&] {
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
      }).join();
    }
    std::atomic<int32_t> asked{0};
    std::thread([&] {
      asked = static_cast<int32_t>(GetCurrentThreadId());
      if (c.askedTakes) {
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
      }
    }).join();
    EnterCriticalSection(&section);
    EXPECT_EQ(zb::sync::SectionsHeldTakenBy(asked).size(), c.counted ? 1u : 0u);
    LeaveCriticalSection(&section);
    // Made again, it starts with no takers.
    DeleteCriticalSection(&section);
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(zb::sync::SectionsHeldTakenBy(asked).empty());
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
  }
}

}  // namespace
