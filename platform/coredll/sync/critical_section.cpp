// Critical sections: recursive host mutexes kept inside the caller's CRITICAL_SECTION record.
#include <pthread.h>
#include <windows.h>

#include "coredll/sync/held_sections.h"
#include "coredll/sync/wait_ring.h"
#include "device/device.h"
#include "device/kernel_segment.h"

namespace {

// Where a section was entered, for the modal-loop report: the caller, and where every frame keeps
// its frame pointer (the sanitized build) the caller's caller too, past a wrapper's Enter.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZB_FRAME_POINTERS 1
#endif
#endif

[[gnu::always_inline]] inline const void* CallerOfCaller(void* frame) {
#ifdef ZB_FRAME_POINTERS
  // This frame's saved frame pointer is the caller's frame, whose second word is its return address.
  void* const* callerFrame = static_cast<void* const*>(*static_cast<void* const*>(frame));
  return callerFrame ? callerFrame[1] : nullptr;
#else
  (void)frame;
  return nullptr;
#endif
}

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Storage));

pthread_mutex_t* HostLock(LPCRITICAL_SECTION section) { return reinterpret_cast<pthread_mutex_t*>(section->Storage); }

HANDLE ThisThread() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(zb::kernel::ThisTid())); }

// The owner field is read by threads that do not hold the section, so it is written atomically.
void TakeOwnership(LPCRITICAL_SECTION section, const void* caller, const void* callerOfCaller) {
  ++section->LockCount;
  __atomic_store_n(&section->OwnerThread, ThisThread(), __ATOMIC_RELAXED);
  zb::sync::NoteEntered(section, caller, callerOfCaller);
}

// A section held by another thread: this one waits for that holder, which may wait for it.
[[gnu::noinline]] void WaitForHolder(LPCRITICAL_SECTION section) {
  const auto holder = static_cast<int32_t>(
      reinterpret_cast<uintptr_t>(__atomic_load_n(&section->OwnerThread, __ATOMIC_RELAXED)));
  if (holder && holder != zb::kernel::ThisTid()) {
    zb::sync::WaitingFor waiting(holder, zb::sync::WaitKind::kSection, true, &section->OwnerThread);
    pthread_mutex_lock(HostLock(section));
    return;
  }
  pthread_mutex_lock(HostLock(section));
}

}  // namespace

extern "C" void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  section->LockCount = 0;
  section->OwnerThread = nullptr;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(HostLock(section), &attr);
  pthread_mutexattr_destroy(&attr);
  zb::sync::ClearTakers(section);
}

extern "C" void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  zb::sync::NoteDeleted(section);
  pthread_mutex_destroy(HostLock(section));
}


extern "C" void EnterCriticalSection(LPCRITICAL_SECTION section) {
  // Noted before the wait: a thread stuck waiting here takes the section as much as its holder.
  zb::sync::NoteTaker(section);
  if (pthread_mutex_trylock(HostLock(section)) != 0) [[unlikely]]
    WaitForHolder(section);
  TakeOwnership(section, __builtin_return_address(0), CallerOfCaller(__builtin_frame_address(0)));
}

extern "C" BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_trylock(HostLock(section)) != 0) return FALSE;
  zb::sync::NoteTaker(section);
  TakeOwnership(section, __builtin_return_address(0), CallerOfCaller(__builtin_frame_address(0)));
  return TRUE;
}

extern "C" void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // Leaving a section this thread does not hold would release somebody else's lock: refuse.
  if (__atomic_load_n(&section->OwnerThread, __ATOMIC_RELAXED) != ThisThread()) {
    zb::device::DebugLog("LeaveCriticalSection: section not held by this thread; ignored\r\n");
    return;
  }
  if (--section->LockCount == 0) __atomic_store_n(&section->OwnerThread, HANDLE{}, __ATOMIC_RELAXED);
  zb::sync::NoteLeft(section);
  pthread_mutex_unlock(HostLock(section));
}
