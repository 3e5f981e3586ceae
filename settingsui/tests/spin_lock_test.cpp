// The recursive spin lock: recursion counts, a foreign unlock ignored, a waiter that gets the
// lock only after the last release, the last release yielding only to a waiter, and two threads
// contending that both make progress.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "settingsui/spin_lock.h"
#include "testing/test_clock.h"
#include "testing/test_device.h"

namespace {

struct Shared {
  CSpinLock lock;
  LONG volatile stage = 0;
  DWORD result = 0;
  int counter = 0;
  int rounds = 0;
};

DWORD WINAPI UnlockFromOtherThread(LPVOID p) {
  auto* s = static_cast<Shared*>(p);
  s->lock.Unlock();
  s->result = s->lock.OwnerThreadId();
  return 0;
}

DWORD WINAPI LockAndRecord(LPVOID p) {
  auto* s = static_cast<Shared*>(p);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  InterlockedExchange(&s->stage, 1);
  s->lock.Lock();
  s->result = static_cast<DWORD>(GetThreadPriority(GetCurrentThread()));
  InterlockedExchange(&s->stage, 2);
  s->lock.Unlock();
  return 0;
}

DWORD WINAPI Contend(LPVOID p) {
  auto* s = static_cast<Shared*>(p);
  for (int i = 0; i < s->rounds; ++i) {
    s->lock.Lock();
    s->lock.Lock();
    const int seen = s->counter;
    Sleep(0);
    s->counter = seen + 1;  // lost updates would show if two threads were inside at once
    s->lock.Unlock();
    s->lock.Unlock();
  }
  return 0;
}

TEST(SpinLock, LocksOfTheOwnerCountAndTheLastUnlockFrees) {
  CSpinLock lock;
  lock.Init(u"Input");
  EXPECT_EQ(std::u16string(lock.Name()), u"Input");
  EXPECT_FALSE(lock.IsHeld());
  lock.Lock();
  lock.Lock();
  lock.Unlock();
  EXPECT_TRUE(lock.IsHeld());
  EXPECT_EQ(lock.OwnerThreadId(), GetCurrentThreadId());
  EXPECT_EQ(lock.RecursionCount(), 1);
  lock.Unlock();
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_EQ(lock.OwnerThreadId(), CSpinLock::kNoOwner);
  EXPECT_EQ(lock.RecursionCount(), 0);
  lock.Unlock();  // not held: nothing happens
  EXPECT_FALSE(lock.IsHeld());
  lock.Destroy();
}

TEST(SpinLock, AnUnlockFromAnotherThreadIsIgnored) {
  Shared s;
  s.lock.Init(u"CSpinLock");
  s.lock.Lock();
  HANDLE thread = CreateThread(nullptr, 0, UnlockFromOtherThread, &s, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(s.result, GetCurrentThreadId());
  EXPECT_TRUE(s.lock.IsHeld());
  EXPECT_EQ(s.lock.RecursionCount(), 1);
  s.lock.Unlock();
  EXPECT_FALSE(s.lock.IsHeld());
}

TEST(SpinLock, AWaiterGetsTheLockAfterTheLastReleaseWithItsOwnPriorityBack) {
  Shared s;
  s.lock.Init(u"Input");
  s.lock.Lock();
  s.lock.Lock();
  HANDLE thread = CreateThread(nullptr, 0, LockAndRecord, &s, 0, nullptr);
  for (int i = 0; i < 30000 && s.stage == 0; ++i) Sleep(1);
  ASSERT_EQ(s.stage, 1);
  // The owner's priority cannot be read through its id here, so the waiter runs at normal
  // priority while it waits.
  bool raised = false;
  for (int i = 0; i < 30000 && !raised; ++i) {
    raised = GetThreadPriority(thread) == THREAD_PRIORITY_NORMAL;
    if (!raised) Sleep(1);
  }
  EXPECT_TRUE(raised);
  s.lock.Unlock();
  Sleep(20);
  EXPECT_EQ(s.stage, 1);  // one level is still held
  s.lock.Unlock();
  ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(s.stage, 2);
  EXPECT_EQ(s.result, static_cast<DWORD>(THREAD_PRIORITY_LOWEST));
  EXPECT_FALSE(s.lock.IsHeld());
}

// Waits in real time (bounded) until `done` holds; the device clock may be stopped meanwhile.
template <class Done>
bool RealWait(Done done) {
  for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// On a stopped device clock every Sleep(1) waits for the clock to move, so what sleeps is seen.
class SpinLockYield : public ::testing::Test {
 protected:
  void SetUp() override { zb::testing::TakeOverClock(5000); }
  void TearDown() override {
    zb::testing::AdvanceClock(100000);  // frees whatever a failed check left asleep
    for (std::thread* t : {&owner_, &waiter_})
      if (t->joinable()) t->join();
    zb::testing::ReleaseClock();
  }
  zb::testing::TestDevice device_;  // the clock is the device's: a fresh one of the test's own
  CSpinLock lock_;
  std::thread owner_, waiter_;
};

TEST_F(SpinLockYield, TheLastReleaseWithNobodyWaitingReturnsAtOnce) {
  lock_.Init(u"Input");
  std::atomic<bool> released{false};
  owner_ = std::thread([&] {
    lock_.Lock();
    lock_.Lock();
    lock_.Unlock();
    lock_.Unlock();
    released = true;
  });
  EXPECT_TRUE(RealWait([&] { return released.load(); })) << "the release slept with no thread to yield to";
  EXPECT_FALSE(lock_.IsHeld());
  EXPECT_EQ(lock_.Waiters(), 0);
}

TEST_F(SpinLockYield, TheLastReleaseYieldsToAWaiterWhichThenTakesTheLock) {
  lock_.Init(u"Input");
  std::atomic<int> stage{0};
  std::atomic<bool> released{false}, taken{false}, waiterDone{false};
  owner_ = std::thread([&] {
    lock_.Lock();
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    lock_.Unlock();
    released = true;
  });
  ASSERT_TRUE(RealWait([&] { return stage.load() == 1; }));
  waiter_ = std::thread([&] {
    lock_.Lock();
    taken = true;
    lock_.Unlock();
    waiterDone = true;
  });
  // The waiter polls on the stopped clock.
  ASSERT_TRUE(RealWait([&] { return lock_.Waiters() == 1 && zb::testing::TimedWaiters() == 1; }));
  stage = 2;
  // The owner's release gives up its slice: it sleeps beside the waiter until the clock moves.
  ASSERT_TRUE(RealWait([] { return zb::testing::TimedWaiters() == 2; })) << "the release did not yield";
  EXPECT_FALSE(released);
  EXPECT_FALSE(taken);
  zb::testing::AdvanceClock(1);
  EXPECT_TRUE(RealWait([&] { return released.load() && taken.load(); }));
  EXPECT_TRUE(RealWait([&] { return waiterDone.load(); })) << "the waiter's release had nobody left to yield to";
  EXPECT_FALSE(lock_.IsHeld());
  EXPECT_EQ(lock_.Waiters(), 0);
}

TEST(SpinLock, TwoContendingThreadsBothMakeProgress) {
  Shared s;
  s.lock.Init(u"Input");
  s.rounds = 100;
  HANDLE threads[2] = {CreateThread(nullptr, 0, Contend, &s, 0, nullptr), CreateThread(nullptr, 0, Contend, &s, 0, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, 60000), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  EXPECT_EQ(s.counter, 2 * s.rounds);
  EXPECT_FALSE(s.lock.IsHeld());
}

}  // namespace
