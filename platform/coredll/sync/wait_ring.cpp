// The record behind wait_ring.h: a word pair a thread, in a table of the process, rewritten only by
// its own thread and read by the threads about to wait. A thread claims its entry at its first wait
// and gives it back as it ends; the table is read only on the way into a wait, never by a section
// entered without a fight.
#include "coredll/sync/wait_ring.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "coredll/sync/held_sections.h"
#include "device/kernel_segment.h"

namespace zb::sync {
namespace {

constexpr int kEntries = 512;  // threads past these wait unseen
constexpr int kLongestRing = 16;
// A ring seen for this long is one: a thread whose wait ended clears its word within moments.
constexpr int kRingLooks = 5;
constexpr useconds_t kRingLookGapUs = 20000;

struct Entry {
  std::atomic<int32_t> tid{0};
  // The thread waited for and the kind of wait, in one word so that a reader sees both of one wait.
  std::atomic<uint64_t> waits{0};
  // For a section's wait, its owner field: written before `waits`, so a reader sees it with it.
  std::atomic<void* const*> ownerWord{nullptr};
};
Entry g_entries[kEntries];

uint64_t Pack(int32_t tid, WaitKind kind) {
  return static_cast<uint64_t>(static_cast<uint32_t>(tid)) << 8 | static_cast<uint8_t>(kind);
}
int32_t TidOf(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word >> 8)); }
WaitKind KindOf(uint64_t word) { return static_cast<WaitKind>(word & 0xFF); }

// The calling thread's entry, claimed at its first wait and given back as it ends.
struct OwnEntry {
  Entry* entry = nullptr;
  bool tried = false;
  ~OwnEntry() {
    tried = true;  // a wait in a later destructor of the thread goes unseen
    if (!entry) return;
    entry->waits.store(0);
    entry->ownerWord.store(nullptr);
    entry->tid.store(0);
    entry = nullptr;
  }
  Entry* Get() {
    if (tried) return entry;
    tried = true;
    const int32_t me = kernel::ThisTid();
    for (Entry& e : g_entries) {
      int32_t free = 0;
      if (e.tid.compare_exchange_strong(free, me)) return entry = &e;
    }
    return nullptr;
  }
};
thread_local OwnEntry t_entry;
thread_local bool t_answersSends = false;

// The wait of thread `tid`. A section's wait names the holder read before it, who may have let
// the section go since: it is a wait for whoever holds the section now, and none while it is free.
uint64_t WaitOf(int32_t tid) {
  if (tid <= 0) return 0;
  for (const Entry& e : g_entries) {
    if (e.tid.load() != tid) continue;
    const uint64_t word = e.waits.load();
    void* const* owner = e.ownerWord.load();
    if (!owner || KindOf(word) != WaitKind::kSection) return word;
    const auto holder = static_cast<int32_t>(reinterpret_cast<uintptr_t>(__atomic_load_n(owner, __ATOMIC_RELAXED)));
    return holder && holder != tid ? Pack(holder, WaitKind::kSection) : 0;
  }
  return 0;
}

const char* Describe(WaitKind kind) {
  switch (kind) {
    case WaitKind::kSend: return "the answer to a send to";
    case WaitKind::kThread: return "the end of";
    case WaitKind::kSection: return "a critical section held by";
    case WaitKind::kNone: break;
  }
  return "";
}

// Whether the calling thread's wait for `tid` closes a ring; `ring`, when given, gets its words.
bool ClosesRing(int32_t me, int32_t tid, WaitKind kind, std::string* ring) {
  int32_t node = tid;
  WaitKind into = kind;
  for (int step = 0; step < kLongestRing; ++step) {
    const uint64_t word = WaitOf(node);
    const WaitKind waits = KindOf(word);
    if (waits == WaitKind::kNone) return false;
    // A thread waiting for a send's answer answers the send that reached it.
    if (into == WaitKind::kSend && waits == WaitKind::kSend) return false;
    if (ring) ring->append(", which waits for ").append(Describe(waits)).append(" thread ").append(std::to_string(TidOf(word)));
    if (TidOf(word) == me) return !(waits == WaitKind::kSend && kind == WaitKind::kSend);
    node = TidOf(word);
    into = waits;
  }
  return false;
}

}  // namespace

WaitingFor::WaitingFor(int32_t tid, WaitKind kind, bool look, void* const* ownerWord)
    : savedTid_(0), savedKind_(WaitKind::kNone), savedOwnerWord_(nullptr) {
  Entry* entry = t_entry.Get();
  if (!entry) return;
  const uint64_t saved = entry->waits.load(std::memory_order_relaxed);
  savedTid_ = TidOf(saved);
  savedKind_ = KindOf(saved);
  savedOwnerWord_ = entry->ownerWord.load(std::memory_order_relaxed);
  // Published before the look along the ring: of two threads closing one, the later sees it.
  entry->ownerWord.store(ownerWord);
  entry->waits.store(Pack(tid, kind));
  const int32_t me = kernel::ThisTid();
  if (!look) return;
  for (int i = 0; i < kRingLooks; ++i) {
    if (!ClosesRing(me, tid, kind, nullptr)) return;
    usleep(kRingLookGapUs);
  }
  // Told in words only when there is a ring, walked again: the threads on it wait still.
  std::string ring = "thread " + std::to_string(me) + " waits for " + Describe(kind) + " thread " + std::to_string(tid);
  ClosesRing(me, tid, kind, &ring);
  ReportRing(ring);
}

WaitingFor::~WaitingFor() {
  Entry* entry = t_entry.entry;
  if (!entry) return;
  entry->waits.store(Pack(savedTid_, savedKind_));
  entry->ownerWord.store(savedOwnerWord_);
}

AnsweringSends::AnsweringSends(bool answers) : saved_(t_answersSends) { t_answersSends = answers; }

AnsweringSends::~AnsweringSends() { t_answersSends = saved_; }

WaitKind ThreadWaitKind() { return t_answersSends ? WaitKind::kSend : WaitKind::kThread; }

}  // namespace zb::sync
