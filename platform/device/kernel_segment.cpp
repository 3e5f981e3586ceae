// Mapping the kernel segment of the current device, its robust lock, and the futex calls.
// The file lives in the device's state folder; the first process to open it initialises it
// under flock, everybody else waits for that and maps the same bytes.
#include "device/kernel_segment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <linux/futex.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "device/device.h"
#include "device/kernel_internal.h"
#include "device/shared_file.h"

namespace zb::kernel {
namespace {

constexpr uint32_t kMagic = 0x5a424b53;  // "ZBKS"
constexpr uint32_t kVersion = 7;

std::mutex g_mapLock;
Segment* g_current = nullptr;
unsigned g_currentGeneration = 0;

void Initialise(void* p, bool fresh) {
  // A fresh file reads as zeros already: clearing it would only touch every page of the tables.
  if (!fresh) std::memset(p, 0, offsetof(Segment, arena));
  device::StampLayout(static_cast<Segment*>(p), kMagic, kVersion);
}

bool HoldsThisLayout(const void* p) { return device::HoldsLayout<Segment>(p, kMagic, kVersion); }

Segment* Map() {
  // A device folder that cannot hold the segment still gets working objects, only not shared
  // with the device's other processes.
  return static_cast<Segment*>(
      device::MapSharedFile(kSegmentFile, sizeof(Segment), HoldsThisLayout, Initialise,
                            "kernel: cannot share the device's kernel segment; objects stay in "
                            "this process\r\n"));
}

void DetachAtExit() {
  std::lock_guard mapLock(g_mapLock);
  if (!g_current) return;
  Locked lock(*g_current);
  EndProcessLocked(*g_current, ThisPid(), std::nullopt);
}

}  // namespace

Segment& Current() {
  unsigned generation = device::Generation();
  Segment* s;
  {
    std::lock_guard lock(g_mapLock);
    if (!g_current || g_currentGeneration != generation) {
      // Older mappings stay mapped: handles made on the previous device may still point there.
      Segment* mapped = Map();
      if (!mapped) {
        device::DebugLog("kernel: cannot map the device's kernel segment\r\n");
        std::abort();
      }
      static std::once_flag atExit;
      std::call_once(atExit, [] { std::atexit(DetachAtExit); });
      g_current = mapped;
      g_currentGeneration = generation;
    } else {
      return *g_current;
    }
    s = g_current;
  }
  {
    Locked lock(*s);
    RegisterProcessLocked(*s, ThisPid(), ProcessStartTime(ThisPid()));
  }
  return *s;
}

Locked::Locked(Segment& s)
    : RobustLock(&s.lock,
                 [](void* table) {
                   device::DebugLog("kernel: recovered the segment lock from a process that died holding it\r\n");
                   Segment& s = *static_cast<Segment*>(table);
                   // It may have died between the two steps of a count, of a queue's buffer, or
                   // of a slot of further references.
                   FreeLooseRefSlots(s);
                   CountLiveObjects(s);
                   device::RemarkChunkRuns(s.chunkUsed, kChunks, s.objects, [](const Object& o) {
                     return o.kind == Kind::Queue ? std::pair(o.firstChunk, o.chunks) : std::pair(0u, 0u);
                   });
                   SweepDeadProcesses(s);
                 },
                 &s) {}

void FutexWait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutMs) {
  timespec ts{};
  timespec* pts = nullptr;
  if (timeoutMs >= 0) {
    ts.tv_sec = timeoutMs / 1000;
    ts.tv_nsec = (timeoutMs % 1000) * 1000000;
    pts = &ts;
  }
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, expected, pts, nullptr, 0);
}

void FutexWakeAll(std::atomic<uint32_t>& word) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace zb::kernel
