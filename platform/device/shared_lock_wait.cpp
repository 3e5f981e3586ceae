// The process's waits for locks another process may hold: a slot a wait, holding its start, so
// that the oldest is known without a lock of its own (the close watch reads it while the waiting
// threads may be stuck). A wait finding every slot taken goes unmarked: the slots' waits began
// before it.
#include "device/shared_lock_wait.h"

#include <atomic>
#include <cstdint>

namespace zb::device {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSlots = 64;
constexpr int64_t kFree = 0;
std::atomic<int64_t> starts[kSlots];  // a wait's start in the clock's ticks, plus one; or kFree

}  // namespace

SharedLockWait::SharedLockWait() : slot_(-1) {
  const int64_t now = Clock::now().time_since_epoch().count() + 1;
  for (int i = 0; i < kSlots; ++i) {
    int64_t expected = kFree;
    if (starts[i].compare_exchange_strong(expected, now)) {
      slot_ = i;
      return;
    }
  }
}

SharedLockWait::~SharedLockWait() {
  if (slot_ >= 0) starts[slot_].store(kFree);
}

std::optional<Clock::time_point> OldestSharedLockWait() {
  int64_t oldest = kFree;
  for (const auto& start : starts) {
    const int64_t s = start.load();
    if (s != kFree && (oldest == kFree || s < oldest)) oldest = s;
  }
  if (oldest == kFree) return std::nullopt;
  return Clock::time_point(Clock::duration(oldest - 1));
}

}  // namespace zb::device
