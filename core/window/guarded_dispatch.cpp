// The main loop's exception guard (see guarded_dispatch.h).
#include "core/window/guarded_dispatch.h"

#include "core/common/crash_report.h"
#include "core/common/crash_test_points.h"

// The result of preTranslate is ignored. On a fault, the crash report receives the exact message
// being handled along with the exception pointers.
BOOL DispatchGuarded(MSG* msg, BOOL (*preTranslate)(MSG* msg)) {
  return GuardedRegion(
      [&] {
        if (preTranslate) preTranslate(msg);
        TranslateMessage(msg);
        CrashTestPoint(CRASH_PLACE_MESSAGE_LOOP);
        DispatchMessageW(msg);
      },
      [&](EXCEPTION_POINTERS* pointers) { return ShowCrashReport(msg, pointers); });
}
