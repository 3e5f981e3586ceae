// The process-local side of the window system and each thread's queue. A thread gets its queue
// when it first needs one; when it ends, its queue goes with its windows, and when the process
// ends every queue of it goes, so no window of a finished thread or process stays findable, and
// with them its hold on the message names it registered.
#include "gwes/windows/wm_session.h"

#include <algorithm>
#include <cstdlib>

#include "device/device.h"
#include "device/table_share.h"
#include "device/text.h"
#include "gwes/windows/wm_links.h"

namespace zb::wm {
namespace {

// Guards the building of sessions and g_sessions; the fast path in CurrentSession reads g_session
// without it.
std::mutex g_sessionLock;
// Published with a release store only after every field is set, so the acquire load in
// CurrentSession sees a complete session.
std::atomic<Session*> g_session{nullptr};
// Sessions of earlier devices stay: threads may still hold them.
std::vector<std::unique_ptr<Session>> g_sessions;
// Destroyed when its thread ends, which runs ~ThreadQueue and drops that thread's windows, timers
// and queue slot.
thread_local std::unique_ptr<ThreadQueue> t_queue;

// Runs at process exit through atexit: frees every live queue slot of this pid in the current
// segment, then the names this process registered.
void ReleaseProcessEntries() {
  Session* session;
  {
    std::lock_guard lock(g_sessionLock);
    session = g_session.load();
  }
  if (!session) return;
  Locked lock(*session->seg);
  for (uint32_t q = 0; q < kMaxQueues; ++q) {
    if (session->seg->queues[q].live && session->seg->queues[q].pid == session->pid) ReleaseQueue(*session->seg, q);
  }
  ReleaseNamesOf(*session->seg, session->pid, session->startTime);
}

}  // namespace

int32_t MyTid() {
  // A function-local thread_local is set on a thread's first call, so each thread asks the kernel
  // once.
  thread_local const int32_t tid = kernel::ThisTid();
  return tid;
}

Session& CurrentSession() {
  unsigned generation = device::Generation();
  Session* current = g_session.load(std::memory_order_acquire);
  // No lock when the published session already belongs to the device's current generation.
  if (current && current->generation == generation) return *current;
  std::lock_guard lock(g_sessionLock);
  // Checked again under the lock, since two threads can miss the fast path together; only the
  // first builds the session.
  if (!g_session.load() || g_session.load()->generation != generation) {
    // Kept in g_sessions rather than replacing the old one, so a session another thread still
    // holds stays valid.
    auto* s = g_sessions.emplace_back(std::make_unique<Session>()).get();
    s->seg = &Current();
    s->generation = generation;
    s->pid = kernel::ThisPid();
    s->startTime = kernel::ProcessStartTime(s->pid);
    {
      Locked segLock(*s->seg);
      SweepDead(*s->seg);
    }
    // A static initialiser runs once per process, so the handler is registered once however many
    // generations follow.
    static bool atExit = (std::atexit(ReleaseProcessEntries), true);
    (void)atExit;
    g_session.store(s, std::memory_order_release);
  }
  return *g_session.load();
}

ThreadQueue::~ThreadQueue() {
  Session& session = CurrentSession();
  // A queue of an earlier device generation belongs to an older session; only its event is
  // released.
  if (generation == session.generation && index != kNone) {
    {
      std::lock_guard lock(session.lock);
      for (auto it = session.windows.begin(); it != session.windows.end();) {
        if (it->second->queue == index) {
          if (it->second->cls) --it->second->cls->windows;
          it = session.windows.erase(it);
        } else {
          ++it;
        }
      }
      std::erase_if(session.timers, [&](const Timer& t) { return t.queue == index; });
    }
    Locked lock(*session.seg);
    // The gen check keeps a slot that was freed and reused by another queue from being released.
    if (session.seg->queues[index].live && session.seg->queues[index].gen == gen) ReleaseQueue(*session.seg, index);
  }
  // Reached in every case, including a queue that never got a slot.
  kernel::Release(wake);
}

ThreadQueue* MyQueueIfAny() {
  if (!t_queue) return nullptr;
  if (t_queue->generation != device::Generation()) return nullptr;
  return t_queue.get();
}

ThreadQueue* MyQueue() {
  Session& session = CurrentSession();
  // A queue left from an earlier generation is replaced at the assignment below; its destructor
  // then releases only its event.
  if (t_queue && t_queue->generation == session.generation) return t_queue.get();
  kernel::Created wake = kernel::CreateEvent(u"", kernel::EventSpec{false, false, true});
  if (wake.status != kernel::Status::Ok) return nullptr;
  auto queue = std::make_unique<ThreadQueue>();
  queue->wake = wake.ref;
  queue->tid = kernel::ThisTid();
  queue->generation = session.generation;
  {
    Segment& s = *session.seg;
    Locked lock(s);
    const int32_t pid = session.pid;
    const bool mayTake = device::WithinShare(s.queues, [pid](const QueueSlot& q) { return q.live && q.pid == pid; });
    // Searches the table as it is; when no slot is free, a second pass runs after SweepDead. When
    // WithinShare refuses this process, no pass runs.
    for (int attempt = 0; mayTake && attempt < 2 && queue->index == kNone; ++attempt) {
      if (attempt) SweepDead(s);
      for (uint32_t q = 0; q < kMaxQueues; ++q) {
        QueueSlot& slot = s.queues[q];
        if (slot.live) continue;
        slot.live = 1;
        slot.pid = session.pid;
        slot.tid = queue->tid;
        slot.startTime = session.startTime;
        slot.wakeIndex = wake.ref.index;
        slot.wakeGen = wake.ref.gen;
        // Clears all state of the slot's previous owner; slot.gen is kept, and queue->gen records
        // it for the destructor's check.
        slot.head = slot.count = slot.quit = slot.changed = slot.sends = 0;
        slot.quitCode = 0;
        slot.active = slot.focus = 0;
        queue->index = q;
        queue->gen = slot.gen;
        break;
      }
    }
  }
  if (queue->index == kNone) {
    device::DebugLog("gwes: no room for another thread's message queue\r\n");
    // Index is still kNone here, so ~ThreadQueue skips the slot and only releases the event.
    return nullptr;  // the destructor releases the event
  }
  t_queue = std::move(queue);
  return t_queue.get();
}

std::shared_ptr<Window> LocalWindow(HWND hwnd) {
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  auto it = session.windows.find(HwndValue(hwnd));
  // The shared_ptr keeps the window alive after the lock is dropped, even if ForgetWindow erases
  // it meanwhile.
  return it == session.windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> LocalWindowOrFail(HWND hwnd) {
  auto window = LocalWindow(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

void ForgetWindow(HWND hwnd) {
  std::shared_ptr<void> control;  // let go of outside the lock: its end may free GDI objects
  HRGN region = nullptr;
  {
    Session& session = CurrentSession();
    std::lock_guard lock(session.lock);
    auto it = session.windows.find(HwndValue(hwnd));
    if (it == session.windows.end()) return;
    if (it->second->cls) --it->second->cls->windows;
    control = std::move(it->second->control);
    region = it->second->region;
    std::erase_if(session.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    session.windows.erase(it);
  }
  if (region) DeleteObject(region);
}

std::u16string UpperName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = ToUpper(c);
  return out;
}

bool SameName(const char16_t* stored, std::u16string_view name) {
  return EqualNoCase(std::u16string_view(stored), name);
}

void CopyName(char16_t* out, size_t capacity, std::u16string_view name) {
  // Writes at most capacity characters plus a terminator, so out needs capacity + 1 elements: with
  // capacity 4, "Notepad" becomes "Note" with 0 at out[4].
  size_t n = std::min(name.size(), capacity);
  std::copy_n(name.data(), n, out);
  out[n] = 0;
}

}  // namespace zb::wm
