// The test hook of the guarded places (see crash_test_points.h).
#include "core/common/crash_test_points.h"

#include <atomic>

namespace {
std::atomic<CrashTestHook> g_hook{nullptr};
}

CrashTestHook SetCrashTestHook(CrashTestHook hook) { return g_hook.exchange(hook); }

void CrashTestPoint(CrashPlace place) {
  if (CrashTestHook hook = g_hook.load()) hook(place);
}
