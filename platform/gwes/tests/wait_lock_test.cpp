// Waits for another thread other than a send, and the freeze a section closes, are reported as a
// send under a section is. A wait for a thread's end, in any of the waits that take a handle, made
// holding a section that thread takes; and a thread that is to wait for a section whose holder is
// waiting for it (by a send it answers, by its end), however new the section is to it: a line in
// the debug log, the program's end where reports are fatal. Waits that close no such ring, a send
// answered by a send back among them, pass in silence.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "coredll/sync/held_sections.h"
#include "lock_receiver.h"
#include "testing/env_scope.h"
#include "window_support.h"

namespace {

using namespace wtest;

constexpr char kThreadReport[] = "Wait for another thread made holding a critical section that thread takes";
constexpr char kRingReport[] = "Wait for another thread that waits for this one";
// Either, whichever thread looks last: the one about to wait for the section sees the ring, the
// holder about to wait for a thread that already waits for its section sees a taker.
constexpr char kEitherReport[] = "Wait for another thread";

// The section the ring tests' other thread takes, from a window procedure as from a thread.
CRITICAL_SECTION g_waitLockSection;
std::atomic<HWND> g_asker{nullptr};

constexpr UINT kTakeTheSection = WM_USER + 0x300;
constexpr UINT kAskTheAskerBack = WM_USER + 0x301;

LRESULT CALLBACK SectionTakerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTakeTheSection) {
    EnterCriticalSection(&g_waitLockSection);
    LeaveCriticalSection(&g_waitLockSection);
    return 1;
  }
  if (message == kAskTheAskerBack) return SendMessageW(g_asker, WM_USER + 9, 0, 0) == 9 ? 1 : 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI TakeSection(void*) {
  EnterCriticalSection(&g_waitLockSection);
  LeaveCriticalSection(&g_waitLockSection);
  return 0;
}

// A thread that took the section and let it go (or never took it), then lives until told.
struct Taker {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool takes;
  std::atomic<int32_t> tid{0};
  HANDLE thread;
  explicit Taker(bool taking) : takes(taking), thread(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
  ~Taker() {
    SetEvent(go);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(go);
  }
  Taker(const Taker&) = delete;
  Taker& operator=(const Taker&) = delete;

  // Whether it has been through the section: the wait for it is then one for a taker.
  bool Took() const {
    EnterCriticalSection(&g_waitLockSection);
    const bool took = tid && !zb::sync::SectionsHeldTakenBy(tid).empty();
    LeaveCriticalSection(&g_waitLockSection);
    return took;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* taker = static_cast<Taker*>(self);
    if (taker->takes) TakeSection(nullptr);
    taker->tid = static_cast<int32_t>(GetCurrentThreadId());
    WaitForSingleObject(taker->go, INFINITE);
    return 0;
  }
};

// Each wait that takes a thread's handle; what it answers when the thread goes on living.
struct ThreadWait {
  const char* name;
  std::function<DWORD(HANDLE thread, DWORD ms)> run;
  DWORD timedOut;
};

const ThreadWait kThreadWaits[] = {
    {"WaitForSingleObject", [](HANDLE t, DWORD ms) { return WaitForSingleObject(t, ms); }, WAIT_TIMEOUT},
    {"WaitForMultipleObjects, among others",
     [](HANDLE t, DWORD ms) {
       HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
       const HANDLE both[] = {never, t};
       const DWORD answer = WaitForMultipleObjects(2, both, FALSE, ms);
       CloseHandle(never);
       return answer;
     },
     WAIT_TIMEOUT},
    {"MsgWaitForMultipleObjectsEx",
     [](HANDLE t, DWORD ms) { return MsgWaitForMultipleObjectsEx(1, &t, ms, 0, 0); }, WAIT_TIMEOUT},
};

class WaitLockTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    InitializeCriticalSection(&g_waitLockSection);
    RegisterTraced(0, SectionTakerProc, u"SectionTaker");
  }
  void TearDown() override {
    DeleteCriticalSection(&g_waitLockSection);
    WindowTest::TearDown();
  }
};

TEST_F(WaitLockTest, AWaitForTheEndOfAThreadThatTakesAHeldSectionIsLogged) {
  zb::testing::EnvScope log("ZONBREL_MODAL_LOCKS", "log");
  Taker taker(true);
  ASSERT_TRUE(WithinBound([&] { return taker.Took(); }));
  for (const ThreadWait& wait : kThreadWaits) {
    SCOPED_TRACE(wait.name);
    const int before = LoggedTimes(kThreadReport);
    EnterCriticalSection(&g_waitLockSection);
    EXPECT_EQ(wait.run(taker.thread, 50), wait.timedOut);
    LeaveCriticalSection(&g_waitLockSection);
    EXPECT_EQ(LoggedTimes(kThreadReport), before + 1);
  }
}

TEST_F(WaitLockTest, WhereReportsAreFatalAWaitForATakerEndsTheProgramWithTheReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        zb::testing::EnvScope fatal("ZONBREL_MODAL_LOCKS", "fatal");
        Taker taker(true);
        WithinBound([&] { return taker.Took(); });
        EnterCriticalSection(&g_waitLockSection);
        WaitForSingleObject(taker.thread, 50);
      },
      kThreadReport);
}

// The other thread never took the section before: nothing foretells the freeze, which is seen as
// it closes. Each holder's wait is bounded, so the ring opens again once its time is out.
TEST_F(WaitLockTest, AThreadAboutToWaitForASectionWhoseHolderWaitsForItIsReported) {
  zb::testing::EnvScope log("ZONBREL_MODAL_LOCKS", "log");
  Receiver receiver([] {});
  ASSERT_TRUE(receiver.WaitServing());
  SetWindowLongW(receiver.window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SectionTakerProc));
  HANDLE thread = nullptr;
  const struct {
    const char* how;
    const char* report;
    std::function<void()> hold;  // runs holding the section; its wait gives up
  } kRings[] = {
      {"a send the receiver answers by taking the section", kRingReport,
       [&] {
         DWORD_PTR answer = 0;
         EXPECT_FALSE(SendMessageTimeoutW(receiver.window(), kTakeTheSection, 0, 0, SMTO_NORMAL, 2000, &answer));
       }},
      {"a wait for the end of a thread that takes the section", kEitherReport,
       [&] {
         thread = CreateThread(nullptr, 0, TakeSection, nullptr, 0, nullptr);
         EXPECT_EQ(WaitForSingleObject(thread, 2000), static_cast<DWORD>(WAIT_TIMEOUT));
       }},
  };
  for (const auto& ring : kRings) {
    SCOPED_TRACE(ring.how);
    const int before = LoggedTimes(ring.report);
    EnterCriticalSection(&g_waitLockSection);
    ring.hold();
    LeaveCriticalSection(&g_waitLockSection);
    EXPECT_GT(LoggedTimes(ring.report), before);
  }
  // Once the section is let go, the thread ends and the receiver answers again.
  EXPECT_EQ(WaitForSingleObject(thread, zb::testing::kLoadedMachineMs), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(thread);
  EXPECT_EQ(SendMessageW(receiver.window(), kTakeTheSection, 0, 0), 1);
}

// A thread waiting for the section, and a third thread that took it as its holder let it go: the
// first holder's wait for the waiting thread closes no ring, the section being the third's.
TEST_F(WaitLockTest, AWaitForAThreadThatWaitsForASectionItsHolderLetGoClosesNoRing) {
  zb::testing::EnvScope log("ZONBREL_MODAL_LOCKS", "log");
  struct Barging {
    std::atomic<bool> holds{false};
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  };
  // Rounds until the third thread, not the waiting one, gets the section as it is let go.
  for (int round = 0; round < 100; ++round) {
    Barging barging;
    EnterCriticalSection(&g_waitLockSection);
    DWORD waiterTid = 0;
    HANDLE waiter = CreateThread(nullptr, 0, TakeSection, nullptr, 0, &waiterTid);
    ASSERT_TRUE(WithinBound([&] { return !zb::sync::SectionsHeldTakenBy(static_cast<int32_t>(waiterTid)).empty(); }));
    HANDLE barger = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
          auto* b = static_cast<Barging*>(parameter);
          while (!TryEnterCriticalSection(&g_waitLockSection)) {
          }
          b->holds = true;
          WaitForSingleObject(b->go, INFINITE);
          LeaveCriticalSection(&g_waitLockSection);
          return 0;
        },
        &barging, 0, nullptr);
    LeaveCriticalSection(&g_waitLockSection);
    ASSERT_TRUE(WithinBound([&] { return barging.holds.load(); }));
    const int before = LoggedTimes(kRingReport);
    const bool waiterWaits = WaitForSingleObject(waiter, 0) == WAIT_TIMEOUT;
    if (waiterWaits) {
      EXPECT_EQ(WaitForSingleObject(waiter, 300), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    EXPECT_EQ(LoggedTimes(kRingReport), before);
    SetEvent(barging.go);
    for (HANDLE thread : {waiter, barger}) {
      EXPECT_EQ(WaitForSingleObject(thread, zb::testing::kLoadedMachineMs), static_cast<DWORD>(WAIT_OBJECT_0));
      CloseHandle(thread);
    }
    CloseHandle(barging.go);
    if (waiterWaits) return;
  }
  ADD_FAILURE() << "the waiting thread took the section first every round";
}

TEST_F(WaitLockTest, WaitsThatCloseNoRingPassInSilence) {
  zb::testing::EnvScope fatal("ZONBREL_MODAL_LOCKS", "fatal");
  g_asker = Make(0);
  Receiver receiver([] {});
  ASSERT_TRUE(receiver.WaitServing());
  SetWindowLongW(receiver.window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SectionTakerProc));
  {
    // A thread that never takes the section, waited for holding it.
    Taker stranger(false);
    EnterCriticalSection(&g_waitLockSection);
    for (const ThreadWait& wait : kThreadWaits) EXPECT_EQ(wait.run(stranger.thread, 50), wait.timedOut) << wait.name;
    LeaveCriticalSection(&g_waitLockSection);
  }
  // A send answered by a send back: each thread answers the other while it waits.
  EnterCriticalSection(&g_waitLockSection);
  EXPECT_EQ(SendMessageW(receiver.window(), kAskTheAskerBack, 0, 0), 1);
  LeaveCriticalSection(&g_waitLockSection);
  DestroyWindow(g_asker);
  g_asker = nullptr;
}

}  // namespace
