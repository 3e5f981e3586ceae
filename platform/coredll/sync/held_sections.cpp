// The record behind held_sections.h. What a thread holds is thread-local (no lock on the path of
// every Enter); which threads took a section is kept in the section's own record, in storage the
// host mutex leaves free, so that a thread that took it before pays one or two atomic reads.
#include "coredll/sync/held_sections.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/device.h"
#include "device/kernel_segment.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define ZB_HAVE_SANITIZER_STACKS 1
#endif
#endif

namespace zb::sync {
namespace {

// Storage[0..4] hold the host mutex; the two last words hold the section's takers, two thread
// ids (positive, so 31 bits) to a word, and in the top bit a mark for a fifth taker and more.
constexpr size_t kTakerWords = 6;
constexpr int kTakerSlots = 4;
constexpr ULONG_PTR kManyTakers = ULONG_PTR{1} << 63;
static_assert(sizeof(pthread_mutex_t) <= kTakerWords * sizeof(ULONG_PTR));

struct Held {
  LPCRITICAL_SECTION section;
  unsigned depth;
  const void* caller;
  const void* callerOfCaller;
};

// A thread's sections may still be entered and left by destructors that run after its list is
// gone: those are not recorded.
struct HeldList {
  std::vector<Held> held;
  bool gone = false;
  ~HeldList() {
    gone = true;
    std::vector<Held>().swap(held);
  }
};
thread_local HeldList t_ownList;

// Every Enter and Leave reaches the list through this pointer: having no destructor it needs no
// first-use check, and in the static TLS block it is read at a fixed offset from the thread
// pointer, with no call into the loader. A library opened later would have to fit in the little
// room the loader keeps there; the programs link this one, none opens it by name.
[[gnu::tls_model("initial-exec")]] thread_local HeldList* t_list = nullptr;

HeldList& List() {
  if (HeldList* list = t_list) [[likely]]
    return *list;
  return *(t_list = &t_ownList);
}

ULONG_PTR* TakerWord(LPCRITICAL_SECTION section, int word) { return &section->Storage[kTakerWords + word]; }

uint32_t TakerIn(ULONG_PTR word, int half) { return static_cast<uint32_t>(word >> (32 * half)) & 0x7FFFFFFF; }

// Whether `tid` took the section: there by name, or one of more takers than the record holds.
// Those are the process's common sections (the log's, the settings'), the kind every thread
// takes, the interface thread among them: counting them as everyone's keeps a send under one
// from passing unseen, at the price of a report for a thread that happened not to take it. A
// thread waited for to end is most often a worker just made, which that price would always hit:
// there only takers by name count (`byName`), and the wait's ring is seen as it closes.
bool TakenBy(LPCRITICAL_SECTION section, uint32_t tid, bool byName) {
  for (int w = 0; w < kTakerSlots / 2; ++w) {
    const ULONG_PTR word = __atomic_load_n(TakerWord(section, w), __ATOMIC_RELAXED);
    if (TakerIn(word, 0) == tid || TakerIn(word, 1) == tid) return true;
    if ((word & kManyTakers) && !byName) return true;
  }
  return false;
}

bool Shared(LPCRITICAL_SECTION section) {
  return TakerIn(__atomic_load_n(TakerWord(section, 0), __ATOMIC_RELAXED), 1) != 0;
}

std::string Hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

std::string Describe(const void* pc) {
#ifdef ZB_HAVE_SANITIZER_STACKS
  char text[512] = {};
  __sanitizer_symbolize_pc(const_cast<void*>(pc), "%f %S", text, sizeof text);
  if (text[0]) return text;
#endif
  return Hex(pc);
}

// A debug-log line; where reports are fatal, the report with the stack on stderr and the process
// ended.
void ReportLine(const std::string& line) {
  zb::device::DebugLog(line + "\r\n");
  if (ModalReportsAreFatal()) {
    std::fprintf(stderr, "%s\n", line.c_str());
#ifdef ZB_HAVE_SANITIZER_STACKS
    __sanitizer_print_stack_trace();
#endif
    std::fflush(stderr);
    std::abort();
  }
}

// The line names where each section was taken.
bool Report(std::string line, const std::vector<SharedHold>& holds) {
  if (holds.empty()) return false;
  for (const SharedHold& h : holds) {
    // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
    line.append(" ").append(Hex(h.section)).append(" (entered at ").append(Describe(h.enteredFrom));
    if (h.enteredFromCaller) line.append(" from ").append(Describe(h.enteredFromCaller));
    line += ")";
  }
  ReportLine(line);
  return true;
}

}  // namespace

void ClearTakers(LPCRITICAL_SECTION section) {
  for (int w = 0; w < kTakerSlots / 2; ++w) *TakerWord(section, w) = 0;
}

void NoteTaker(LPCRITICAL_SECTION section) {
  const uint32_t me = static_cast<uint32_t>(zb::kernel::ThisTid());
  for (int w = 0; w < kTakerSlots / 2; ++w) {
    ULONG_PTR* word = TakerWord(section, w);
    ULONG_PTR seen = __atomic_load_n(word, __ATOMIC_RELAXED);
    for (;;) {
      if (TakerIn(seen, 0) == me || TakerIn(seen, 1) == me) return;
      if (TakerIn(seen, 1)) break;  // full: the next word, or the mark
      const ULONG_PTR with = seen | (ULONG_PTR{me} << (TakerIn(seen, 0) ? 32 : 0));
      if (__atomic_compare_exchange_n(word, &seen, with, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) return;
    }
  }
  ULONG_PTR* last = TakerWord(section, kTakerSlots / 2 - 1);
  if (!(__atomic_load_n(last, __ATOMIC_RELAXED) & kManyTakers)) __atomic_fetch_or(last, kManyTakers, __ATOMIC_RELAXED);
}

void NoteEntered(LPCRITICAL_SECTION section, const void* caller, const void* callerOfCaller) {
  HeldList& list = List();
  if (list.gone) return;
  std::vector<Held>& held = list.held;
  for (Held& h : held) {
    if (h.section == section) {
      ++h.depth;
      return;
    }
  }
  held.push_back({section, 1, caller, callerOfCaller});
}

void NoteLeft(LPCRITICAL_SECTION section) {
  std::vector<Held>& held = List().held;
  for (size_t i = held.size(); i-- > 0;) {
    if (held[i].section != section) continue;
    if (--held[i].depth == 0) held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void NoteDeleted(LPCRITICAL_SECTION section) {
  std::vector<Held>& held = List().held;
  std::erase_if(held, [section](const Held& h) { return h.section == section; });
}

std::vector<SharedHold> SharedSectionsHeld() {
  std::vector<SharedHold> shared;
  for (const Held& h : List().held) {
    if (Shared(h.section)) shared.push_back({h.section, h.caller, h.callerOfCaller});
  }
  return shared;
}

namespace {

std::vector<SharedHold> HeldTakenBy(int32_t tid, bool byName) {
  std::vector<SharedHold> taken;
  for (const Held& h : List().held) {
    if (TakenBy(h.section, static_cast<uint32_t>(tid), byName)) taken.push_back({h.section, h.caller, h.callerOfCaller});
  }
  return taken;
}

}  // namespace

std::vector<SharedHold> SectionsHeldTakenBy(int32_t tid) { return HeldTakenBy(tid, false); }

bool ModalReportsAreFatal() {
  // ZONBREL_MODAL_LOCKS ("fatal" or "log") overrides the build's choice.
  if (const char* mode = std::getenv("ZONBREL_MODAL_LOCKS")) {
    if (std::strcmp(mode, "fatal") == 0) return true;
    if (std::strcmp(mode, "log") == 0) return false;
  }
#ifdef ZB_MODAL_LOCKS_FATAL
  return true;
#else
  return false;
#endif
}

bool CheckModalEntry(const char* what) {
  return Report(std::string("Modal ") + what + " entered holding a critical section another thread takes:",
                SharedSectionsHeld());
}

bool CheckSendTo(int32_t receiver) {
  return Report("Send to another thread's window made holding a critical section that thread takes:",
                SectionsHeldTakenBy(receiver));
}

bool CheckWaitForThread(int32_t tid) {
  return Report("Wait for another thread made holding a critical section that thread takes:", HeldTakenBy(tid, true));
}

void ReportRing(const std::string& ring) { ReportLine("Wait for another thread that waits for this one: " + ring); }

}  // namespace zb::sync
