// Guarded regions: software exceptions and processor faults reach the innermost region's filter
// with their record and the host's registers; filters take, pass on or continue; regions nest
// and belong to their thread.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>
#include <windows.h>
#include <winbase_except.h>

namespace {

constexpr DWORD kCode = 0xE0001234;

struct Seen {
  int calls = 0;
  EXCEPTION_RECORD record{};
  CONTEXT context{};
};

LONG Note(Seen& seen, EXCEPTION_POINTERS* p, LONG answer) {
  ++seen.calls;
  seen.record = *p->ExceptionRecord;
  seen.context = *p->ContextRecord;
  return answer;
}

[[gnu::noinline]] void Raise(DWORD flags = 0) {
  const ULONG_PTR args[] = {7, 8, 9};
  RaiseException(kCode, flags, 3, args);
}

// A write through a pointer the compiler cannot see through: a real invalid access. The address
// lies in the unmapped first page, which AddressSanitizer's check lets through to the processor,
// so the fault is the processor's in sanitized builds too.
[[gnu::noinline]] void WriteTo(ULONG_PTR address) {
  volatile int* target = reinterpret_cast<volatile int*>(address);
  *target = 1;
}

[[gnu::noinline]] int DivideBy(int divisor) {
#if defined(__x86_64__)
  int result = 100;
  int high = 0;
  // The processor's own division, so no sanitizer check stands in front of the fault.
  asm volatile("idivl %2" : "+a"(result), "+d"(high) : "r"(divisor));
  return result;
#else
  return 100 / divisor;
#endif
}

TEST(GuardedRegion, BodyWithoutExceptionReturnsTrueAndNeverAsksTheFilter) {
  Seen seen;
  int ran = 0;
  EXPECT_TRUE(GuardedRegion([&] { ++ran; }, [&](EXCEPTION_POINTERS* p) { return Note(seen, p, EXCEPTION_EXECUTE_HANDLER); }));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(seen.calls, 0);
}

TEST(GuardedRegion, RaisedExceptionReachesTheFilterWithItsRecordAndEndsTheBody) {
  Seen seen;
  bool after = false;
  DWORD code = 0;
  EXPECT_FALSE(GuardedRegion(
      [&] {
        Raise();
        after = true;
      },
      [&](EXCEPTION_POINTERS* p) { return Note(seen, p, EXCEPTION_EXECUTE_HANDLER); }, &code));
  EXPECT_FALSE(after);
  EXPECT_EQ(code, kCode);
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.record.ExceptionCode, kCode);
  ASSERT_EQ(seen.record.NumberParameters, 3u);
  EXPECT_EQ(seen.record.ExceptionInformation[0], 7u);
  EXPECT_EQ(seen.record.ExceptionInformation[2], 9u);
  EXPECT_NE(seen.record.ExceptionAddress, nullptr);
  EXPECT_EQ(seen.context.Pc, reinterpret_cast<ULONG_PTR>(seen.record.ExceptionAddress));
  // The stack pointer is the raising thread's: near a local of this frame.
  int local = 0;
  const ULONG_PTR here = reinterpret_cast<ULONG_PTR>(&local);
  EXPECT_LT(here > seen.context.Sp ? here - seen.context.Sp : seen.context.Sp - here, 1u << 20);
}

// Leaves a pattern on the stack below the caller's frame, where the next call's locals will lie.
[[gnu::noinline]] void DirtyTheStack() {
  volatile unsigned char junk[16384];
  for (size_t i = 0; i < sizeof junk; ++i) junk[i] = 0xA5;
}

#if defined(__x86_64__)
TEST(GuardedRegion, ARaisedExceptionsUnsavedRegistersReadZeroNotTheStacksOldBytes) {
  // The host saves no flags and no scratch registers for a raise: the report must not show
  // whatever the stack held before.
  Seen seen;
  DirtyTheStack();
  EXPECT_FALSE(GuardedRegion([] { Raise(); }, [&](EXCEPTION_POINTERS* p) { return Note(seen, p, EXCEPTION_EXECUTE_HANDLER); }));
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.context.Psr, 0u);
  EXPECT_EQ(seen.context.R0, 0u) << "the accumulator";
}
#endif

TEST(GuardedRegion, FilterAnswersDecideWhatHappens) {
  // Continue: RaiseException returns and the body goes on.
  {
    Seen seen;
    bool after = false;
    EXPECT_TRUE(GuardedRegion(
        [&] {
          Raise();
          after = true;
        },
        [&](EXCEPTION_POINTERS* p) { return Note(seen, p, EXCEPTION_CONTINUE_EXECUTION); }));
    EXPECT_TRUE(after);
    EXPECT_EQ(seen.calls, 1);
  }
  // Continue search: the enclosing region takes it; the inner body and the code after the inner
  // region do not run.
  {
    Seen inner, outer;
    bool afterInner = false;
    DWORD code = 0;
    EXPECT_FALSE(GuardedRegion(
        [&] {
          GuardedRegion([&] { Raise(); }, [&](EXCEPTION_POINTERS* p) { return Note(inner, p, EXCEPTION_CONTINUE_SEARCH); });
          afterInner = true;
        },
        [&](EXCEPTION_POINTERS* p) { return Note(outer, p, EXCEPTION_EXECUTE_HANDLER); }, &code));
    EXPECT_EQ(inner.calls, 1);
    EXPECT_EQ(outer.calls, 1);
    EXPECT_FALSE(afterInner);
    EXPECT_EQ(code, kCode);
  }
  // A non-continuable exception that a filter would continue goes on to the next region.
  {
    Seen inner, outer;
    EXPECT_FALSE(GuardedRegion(
        [&] {
          GuardedRegion([&] { Raise(EXCEPTION_NONCONTINUABLE); },
                        [&](EXCEPTION_POINTERS* p) { return Note(inner, p, EXCEPTION_CONTINUE_EXECUTION); });
        },
        [&](EXCEPTION_POINTERS* p) { return Note(outer, p, EXCEPTION_EXECUTE_HANDLER); }));
    EXPECT_EQ(inner.calls, 1);
    EXPECT_EQ(outer.calls, 1);
  }
}

TEST(GuardedRegion, ExceptionInsideAFilterGoesToTheEnclosingRegion) {
  Seen outer;
  int innerCalls = 0;
  DWORD code = 0;
  EXPECT_FALSE(GuardedRegion(
      [&] {
        GuardedRegion([&] { RaiseException(1, 0, 0, nullptr); },
                      [&](EXCEPTION_POINTERS*) -> LONG {
                        ++innerCalls;
                        Raise();
                        return EXCEPTION_EXECUTE_HANDLER;
                      });
      },
      [&](EXCEPTION_POINTERS* p) { return Note(outer, p, EXCEPTION_EXECUTE_HANDLER); }, &code));
  EXPECT_EQ(innerCalls, 1);
  EXPECT_EQ(code, kCode);
}

TEST(GuardedRegion, CppExceptionPassingThroughLeavesNoRegionBehind) {
  Seen outer, stale;
  EXPECT_FALSE(GuardedRegion(
      [&] {
        try {
          GuardedRegion([] { throw std::runtime_error("through"); },
                        [&](EXCEPTION_POINTERS* p) { return Note(stale, p, EXCEPTION_EXECUTE_HANDLER); });
        } catch (const std::runtime_error&) {
        }
        Raise();
      },
      [&](EXCEPTION_POINTERS* p) { return Note(outer, p, EXCEPTION_EXECUTE_HANDLER); }));
  EXPECT_EQ(stale.calls, 0);
  EXPECT_EQ(outer.calls, 1);
}

TEST(GuardedRegion, DivisionByZeroIsCaughtAsItsException) {
  Seen seen;
  DWORD code = 0;
  volatile int zero = 0;
  EXPECT_FALSE(GuardedRegion([&] { DivideBy(zero); }, [&](EXCEPTION_POINTERS* p) { return Note(seen, p, EXCEPTION_EXECUTE_HANDLER); },
                             &code));
  EXPECT_EQ(code, EXCEPTION_INT_DIVIDE_BY_ZERO);
  EXPECT_EQ(seen.context.Pc, reinterpret_cast<ULONG_PTR>(seen.record.ExceptionAddress));
  // The faulting instruction lies inside DivideBy.
  const ULONG_PTR function = reinterpret_cast<ULONG_PTR>(&DivideBy);
  EXPECT_GE(seen.context.Pc, function);
  EXPECT_LT(seen.context.Pc, function + 256);
  // The region can be used again after a fault.
  EXPECT_TRUE(GuardedRegion([] {}, [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }));
}

TEST(GuardedRegion, InvalidMemoryAccessIsAnAccessViolationWithItsAddress) {
  Seen seen;
  DWORD code = 0;
  EXPECT_FALSE(GuardedRegion([&] { WriteTo(0x10); }, [&](EXCEPTION_POINTERS* p) { return Note(seen, p, EXCEPTION_EXECUTE_HANDLER); },
                             &code));
  EXPECT_EQ(code, EXCEPTION_ACCESS_VIOLATION);
  ASSERT_EQ(seen.record.NumberParameters, 2u);
  EXPECT_EQ(seen.record.ExceptionInformation[0], 1u) << "a write";
  EXPECT_EQ(seen.record.ExceptionInformation[1], 0x10u);
  const ULONG_PTR function = reinterpret_cast<ULONG_PTR>(&WriteTo);
  EXPECT_GE(seen.context.Pc, function);
  EXPECT_LT(seen.context.Pc, function + 256);
}

TEST(GuardedRegion, FaultPassedOnByTheInnerFilterReachesTheOuterRegion) {
  Seen inner, outer;
  DWORD code = 0;
  volatile int zero = 0;
  EXPECT_FALSE(GuardedRegion(
      [&] {
        GuardedRegion([&] { DivideBy(zero); }, [&](EXCEPTION_POINTERS* p) { return Note(inner, p, EXCEPTION_CONTINUE_SEARCH); });
      },
      [&](EXCEPTION_POINTERS* p) { return Note(outer, p, EXCEPTION_EXECUTE_HANDLER); }, &code));
  EXPECT_EQ(inner.calls, 1);
  EXPECT_EQ(outer.calls, 1);
  EXPECT_EQ(outer.record.ExceptionAddress, inner.record.ExceptionAddress);
  EXPECT_EQ(code, EXCEPTION_INT_DIVIDE_BY_ZERO);
}

TEST(GuardedRegion, EachThreadFaultsIntoItsOwnRegion) {
  constexpr int kThreads = 4;
  int caught[kThreads] = {};
  std::thread threads[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    threads[i] = std::thread([&caught, i] {
      for (int round = 0; round < 50; ++round) {
        volatile int zero = 0;
        DWORD code = 0;
        if (!GuardedRegion([&] { DivideBy(zero); }, [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }, &code) &&
            code == EXCEPTION_INT_DIVIDE_BY_ZERO)
          ++caught[i];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(caught[i], 50) << "thread " << i;
}

TEST(GuardedRegionDeathTest, ExceptionNoRegionTakesEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(GuardedRegion([] { Raise(); }, [](EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }), "");
  EXPECT_DEATH(
      {
        GuardedRegion([] {}, [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; });
        volatile int zero = 0;
        DivideBy(zero);  // outside any region, after the handlers are in place
      },
      "");
}

}  // namespace
