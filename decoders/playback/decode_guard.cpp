// The decode threads' exception guard (see decode_guard.h).
#include "decode_guard.h"

#include "core/common/crash_report.h"
#include "core/common/crash_test_points.h"
#include "core/window/main_window_protocol.h"

DWORD RunGuardedDecodeThread(HWND hostWindow, GuardedDecodeBody body, void* argument) {
  std::atomic<int> step{0};
  DWORD result = 0;
  const BOOL finished = GuardedRegion(
      [&] {
        step.store(1);  // started
        CrashTestPoint(CRASH_PLACE_DECODE_THREAD);
        result = body(&step, argument);
      },
      [&](EXCEPTION_POINTERS* pointers) {
        MSG last{};
        last.message = static_cast<UINT>(step.load());
        return ShowCrashReport(&last, pointers);
      });
  if (finished) return result;
  OutputDebugStringW(u"Exception\r\n");
  // A fault is no end of stream: the main window passes over the item as over one that failed.
  if (hostWindow) PostMessageW(hostWindow, WM_TIMER, MAIN_TIMER_PLAY_FAILED, 0);
  return 0;
}
