// The record behind held_sections.h. What a thread holds is thread-local (no lock on the path of
// every Enter); whether a second thread ever took a section is marked in the section's own
// record, in storage the host mutex leaves free, so it costs one atomic read once set.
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

// Storage[0..4] hold the host mutex; the two last words are the first taker and the shared mark.
constexpr size_t kFirstTaker = 6, kShared = 7;
static_assert(sizeof(pthread_mutex_t) <= kFirstTaker * sizeof(ULONG_PTR));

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

ULONG_PTR* Slot(LPCRITICAL_SECTION section, size_t i) { return &section->Storage[i]; }

void MarkTaker(LPCRITICAL_SECTION section) {
  if (__atomic_load_n(Slot(section, kShared), __ATOMIC_RELAXED)) return;
  const ULONG_PTR me = static_cast<ULONG_PTR>(zb::kernel::ThisTid());
  ULONG_PTR first = 0;
  if (__atomic_compare_exchange_n(Slot(section, kFirstTaker), &first, me, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
    return;
  if (first != me) __atomic_store_n(Slot(section, kShared), ULONG_PTR{1}, __ATOMIC_RELAXED);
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

}  // namespace

void ClearSharedMark(LPCRITICAL_SECTION section) {
  *Slot(section, kFirstTaker) = 0;
  *Slot(section, kShared) = 0;
}

void NoteEntered(LPCRITICAL_SECTION section, const void* caller, const void* callerOfCaller) {
  MarkTaker(section);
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
    if (__atomic_load_n(Slot(h.section, kShared), __ATOMIC_RELAXED)) shared.push_back({h.section, h.caller, h.callerOfCaller});
  }
  return shared;
}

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
  const std::vector<SharedHold> shared = SharedSectionsHeld();
  if (shared.empty()) return false;
  std::string line = std::string("Modal ") + what + " entered holding a critical section another thread takes:";
  for (const SharedHold& h : shared) {
    // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
    line.append(" ").append(Hex(h.section)).append(" (entered at ").append(Describe(h.enteredFrom));
    if (h.enteredFromCaller) line.append(" from ").append(Describe(h.enteredFromCaller));
    line += ")";
  }
  zb::device::DebugLog(line + "\r\n");
  if (ModalReportsAreFatal()) {
    std::fprintf(stderr, "%s\n", line.c_str());
#ifdef ZB_HAVE_SANITIZER_STACKS
    __sanitizer_print_stack_trace();
#endif
    std::fflush(stderr);
    std::abort();
  }
  return true;
}

}  // namespace zb::sync
