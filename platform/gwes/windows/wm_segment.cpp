// Mapping the window system's segment of the current device and its robust lock. The file sits
// beside the kernel segment in the device's state folder; the first process to open it sizes it
// under flock, and a mapping of another layout is started afresh.
#include "gwes/windows/wm_segment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "device/device.h"
#include "device/shared_file.h"
#include "device/table_share.h"

// LeakSanitizer's, present in a sanitized build only.
extern "C" void __lsan_register_root_region(const void* begin, size_t size) __attribute__((weak));

namespace zb::wm {
namespace {

constexpr uint32_t kMagic = 0x5a425753;  // "ZBWS"
constexpr uint32_t kVersion = 9;

std::mutex g_mapLock;
Segment* g_current = nullptr;
unsigned g_generation = 0;

void Initialise(void* p, bool fresh) {
  auto* s = static_cast<Segment*>(p);
  // A fresh file reads as zeros already; only a stale layout needs clearing.
  if (!fresh) std::memset(p, 0, offsetof(Segment, arena));
  s->topFirst = s->topLast = kNone;
  device::StampLayout(s, kMagic, kVersion);
}

bool HoldsThisLayout(const void* p) { return device::HoldsLayout<Segment>(p, kMagic, kVersion); }

Segment* Map() {
  return static_cast<Segment*>(
      device::MapSharedFile(kSegmentFile, sizeof(Segment), HoldsThisLayout, Initialise,
                            "gwes: cannot share the device's window table; windows stay in this process\r\n"));
}

}  // namespace

Segment& Current() {
  std::lock_guard lock(g_mapLock);
  unsigned generation = device::Generation();
  if (!g_current || g_generation != generation) {
    // Older mappings stay mapped: windows of the previous device may still point there.
    Segment* mapped = Map();
    if (!mapped) {
      device::DebugLog("gwes: cannot map the device's window table\r\n");
      std::abort();
    }
    // A window's words (user data, extra and dialog words) live here, outside the heap, and are
    // often the only place that holds a live window's state: the leak checker looks for
    // references in the window slots too. A freed slot is cleared, and no mapping is unmapped.
    if (__lsan_register_root_region) __lsan_register_root_region(mapped->windows, sizeof mapped->windows);
    g_current = mapped;
    g_generation = generation;
  }
  return *g_current;
}

Locked::Locked(Segment& s)
    : RobustLock(&s.lock,
                 [](void* table) {
                   device::DebugLog("gwes: recovered the window table's lock from a process that died holding it\r\n");
                   Segment& s = *static_cast<Segment*>(table);
                   SweepDead(s);
                   RecountSends(s);
                   // A name it was registering may be half written, and is its alone.
                   SweepDeadNames(s);
                   device::RemarkChunkRuns(s.chunkUsed, kChunks, s.sends, [](const SendSlot& m) {
                     return m.state != SendState::Free && m.hasData ? std::pair(m.firstChunk, m.chunks)
                                                                    : std::pair(0u, 0u);
                   });
                 },
                 &s) {}

void RecountSends(Segment& s) {
  for (QueueSlot& q : s.queues) q.sends = 0;
  for (const SendSlot& m : s.sends) {
    if (m.state != SendState::Pending || m.to >= kMaxQueues) continue;
    QueueSlot& q = s.queues[m.to];
    if (q.live && q.gen == m.toGen) ++q.sends;
  }
}

WindowSlot* Slot(Segment& s, HWND hwnd) {
  uint64_t v = HwndValue(hwnd);
  if (v == 0 || (v & 3) || v >= (1ull << 30)) return nullptr;
  uint32_t index = (v >> 2) & 0xFFF;
  if (index >= kMaxWindows) return nullptr;
  WindowSlot& w = s.windows[index];
  if (!w.live || (w.gen & 0xFFFF) != ((v >> 14) & 0xFFFF)) return nullptr;
  return &w;
}

WindowSlot* SlotOrFail(Segment& s, HWND hwnd) {
  WindowSlot* w = Slot(s, hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool AllocChunks(Segment& s, int32_t holder, uint32_t bytes, uint32_t* first, uint32_t* count) {
  *count = std::max<uint32_t>(1, (bytes + kChunkBytes - 1) / kChunkBytes);
  auto held = [&s, holder](const SendSlot& m) -> uint32_t {
    return m.state != SendState::Free && m.hasData && SendHolder(s, m) == holder ? m.chunks : 0;
  };
  return *count <= kChunks && device::WithinShare(s.sends, kChunks, *count, held) &&
         device::AllocChunkRun(s.chunkUsed, kChunks, *count, first);
}

void FreeChunks(Segment& s, uint32_t first, uint32_t count) {
  if (first < kChunks) device::FreeChunkRun(s.chunkUsed, first, std::min(count, kChunks - first));
}

}  // namespace zb::wm
