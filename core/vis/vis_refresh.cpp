// The refresh thread's loop and its three shared words. The period comes in a message that any
// program can send, so it is bounded; and a thread sleeps on a wake event of its own, so that a
// newer thread's start or a stop ends an older one at once instead of after its sleep. A stop
// waits for every thread it woke, so that none is left to call into a core that is going.
#include "core/vis/vis_refresh.h"

#include <vector>

namespace {

constexpr LONG kShortestPeriodMs = 5;
constexpr LONG kLongestPeriodMs = 1000;  // the period before the first message: a frame a second
constexpr DWORD kStopWaitMs = 10000;     // a round that is still refreshing finishes first

LONG volatile g_run = 0;
LONG volatile g_period = kLongestPeriodMs;
LONG volatile g_owner = 0;
LONG volatile g_painted = 0;
RefreshFn volatile g_refresh = nullptr;

// The threads started and not yet seen to end, each with its wake event (the main thread's only).
struct Started {
  HANDLE thread;
  HANDLE wake;
};
std::vector<Started> g_started;

DWORD WINAPI RefreshThread(LPVOID wake) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  const LONG self = static_cast<LONG>(GetCurrentThreadId());
  InterlockedExchange(&g_owner, self);
  InterlockedExchange(&g_painted, 1);
  while (g_run && g_owner == self) {
    const DWORD t0 = GetTickCount();
    const int painted = static_cast<int>(InterlockedExchange(&g_painted, 0));
    if (RefreshFn refresh = g_refresh) refresh(painted);
    WaitForSingleObject(static_cast<HANDLE>(wake), RefreshSleepMs(static_cast<DWORD>(g_period), GetTickCount() - t0));
  }
  return 0;
}

// Wakes every started thread; with `wait`, waits for each and lets it go, else only those ended.
void WakeStarted(bool wait) {
  for (const Started& s : g_started) SetEvent(s.wake);
  std::erase_if(g_started, [wait](const Started& s) {
    if (WaitForSingleObject(s.thread, wait ? kStopWaitMs : 0) != WAIT_OBJECT_0 && !wait) return false;
    CloseHandle(s.thread);
    CloseHandle(s.wake);
    return true;
  });
}

}  // namespace

DWORD RefreshSleepMs(DWORD periodMs, DWORD elapsedMs) {
  DWORD sleep = periodMs / 2;
  if (elapsedMs < (periodMs * 2) / 3) {
    sleep = periodMs - elapsedMs;
    if (sleep > 10) sleep -= 5;
  }
  return sleep < 5 ? 5 : sleep;
}

LONG RefreshPeriodMs(LPARAM periodMs) {
  if (periodMs <= 0) return g_period;
  return static_cast<LONG>(periodMs < kShortestPeriodMs ? kShortestPeriodMs
                                                        : periodMs > kLongestPeriodMs ? kLongestPeriodMs : periodMs);
}

void SetRefreshRun(WPARAM run, LPARAM periodMs, RefreshFn refresh) {
  InterlockedExchange(&g_run, run ? 1 : 0);
  InterlockedExchange(&g_period, RefreshPeriodMs(periodMs));
  // An older thread ends now: no thread owns the word until the new one takes it.
  InterlockedExchange(&g_owner, 0);
  WakeStarted(false);
  if (!run) return;
  g_refresh = refresh;
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!wake) return;
  HANDLE thread = CreateThread(nullptr, 0, RefreshThread, wake, 0, nullptr);
  if (!thread) {
    CloseHandle(wake);
    return;
  }
  g_started.push_back({thread, wake});
}

void MarkRefreshPainted() { InterlockedExchange(&g_painted, 1); }

void StopRefresh() {
  InterlockedExchange(&g_run, 0);
  WakeStarted(true);
}

DWORD RefreshThreadId() { return static_cast<DWORD>(g_owner); }
