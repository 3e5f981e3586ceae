// The repeat-timer table and the seek acceleration (see repeat_timers.h). Only the main thread
// uses them, inside the control message's critical section.
#include "core/window/repeat_timers.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>

namespace {

// Keyed by window and timer id; the value says whether that repeat timer is running.
std::map<std::pair<HWND, UINT_PTR>, bool>& Timers() {
  static std::map<std::pair<HWND, UINT_PTR>, bool> timers;
  return timers;
}

// Per mille, so 1000 leaves seek steps at their plain length.
int g_acceleration = 1000;

}  // namespace

// The low 16 bits must equal the mark and bits 16 to 31 hold the command: 0x00050100 gives 5,
// while 0x0005 gives 0.
int RepeatTimerCommand(UINT_PTR id) {
  return (id & 0xFFFF) == kRepeatTimerMark ? static_cast<int>((id >> 16) & 0xFFFF) : 0;
}

// operator[] inserts an inactive entry for an unknown pair, so a first start always reaches
// SetTimer.
UINT_PTR StartRepeatTimer(HWND window, UINT_PTR id, UINT period, BOOL force) {
  bool& active = Timers()[{window, id}];
  if (active && !force) return static_cast<UINT_PTR>(-1);
  active = true;
  return SetTimer(window, id, period, nullptr);
}

void StopRepeatTimer(HWND window, UINT_PTR id) {
  Timers()[{window, id}] = false;
  KillTimer(window, id);
}

BOOL IsRepeatTimerActive(HWND window, UINT_PTR id) {
  auto found = Timers().find({window, id});
  return found != Timers().end() && found->second;
}

void ClearRepeatTimers() { Timers().clear(); }

void ResetSeekAcceleration() { g_acceleration = 1000; }

namespace {

int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

// Example: 1000 with x = 500 gives 1000 + 50 = 1050; the clamp keeps it within 0 to 100000, even
// for negative x.
void AccelerateSeek(int x) {
  const long long grown = g_acceleration + static_cast<long long>(g_acceleration) * x / 10000;
  g_acceleration = static_cast<int>(std::clamp<long long>(grown, 0, kMaxSeekAcceleration));
}

int ScaleBySeekAcceleration(int x) { return ClampToInt(static_cast<long long>(g_acceleration) * x / 1000); }

// Example: a factor of 2000 and 3 seconds give 2000 * 3 = 6000 ms.
int SeekStepMs(int seconds) { return ClampToInt(static_cast<long long>(ScaleBySeekAcceleration(1000)) * seconds); }
