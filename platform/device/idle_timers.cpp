// The idle timers' shared table (see idle_timers.h): two counters and two times under the
// table's robust lock.
#include "device/idle_timers.h"

#include "device/device.h"
#include "device/kernel_objects.h"
#include "device/shared_file.h"

namespace zb::device::idle {
namespace {

constexpr uint32_t kMagic = 0x5a42494c;  // "ZBIL"
constexpr uint32_t kVersion = 1;

// Layout of the shared file; each two-entry array is indexed by Index, the system timer in slot 0
// and the shell timer in slot 1.
struct Table {
  uint32_t magic;
  uint32_t version;
  uint64_t size;
  pthread_mutex_t lock;
  uint32_t resets[2];
  uint64_t lastResetMs[2];
};

Table& Current() {
  return SharedTable<Table, kMagic, kVersion>("idle-v1.map",
                                              "device: cannot share the idle timers; they stay in this process\r\n");
}

// Any value other than Timer::System lands in slot 1.
size_t Index(Timer timer) { return timer == Timer::System ? 0 : 1; }

}  // namespace

void Reset(Timer timer) {
  Table& t = Current();
  // The counter and the time change under one hold of the lock, so a reader in another process
  // sees both from the same reset.
  RobustLock held(&t.lock, [](void*) {}, &t);
  ++t.resets[Index(timer)];
  // kernel::NowMs gives the device clock, so while a test holds the clock this is the test's time,
  // not the host's.
  t.lastResetMs[Index(timer)] = kernel::NowMs();
}

uint32_t Resets(Timer timer) {
  Table& t = Current();
  RobustLock held(&t.lock, [](void*) {}, &t);
  return t.resets[Index(timer)];
}

uint64_t LastResetMs(Timer timer) {
  Table& t = Current();
  RobustLock held(&t.lock, [](void*) {}, &t);
  return t.lastResetMs[Index(timer)];
}

}  // namespace zb::device::idle
