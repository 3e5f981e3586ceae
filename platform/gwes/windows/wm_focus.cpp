// SetFocus, SetForegroundWindow, capture and the activation order: the window losing
// activation gets WM_ACTIVATE(WA_INACTIVE) first, then the new one WM_ACTIVATE(WA_ACTIVE), whose
// default handling gives it the focus (WM_KILLFOCUS to the old focus, then WM_SETFOCUS).
#include <vector>

#include "gwes/messages/msg_core.h"
#include "gwes/windows/wm_focus.h"
#include "gwes/windows/wm_links.h"
#include "gwes/windows/wm_paint.h"

namespace zb::wm {
namespace {

// Turns a stored handle value back into an HWND, or nullptr when Slot finds no live window for it,
// so a value left behind by a freed window reads as no window at all.
HWND Valid(Segment& s, uint64_t value) {
  HWND hwnd = reinterpret_cast<HWND>(value);
  return Slot(s, hwnd) ? hwnd : nullptr;
}

// Records the new active window under the lock, but sends the messages only after the lock is
// released, because the window procedures they run may call back into functions here that take it.
void SetActiveInThread(ThreadQueue& q, HWND hwnd) {
  Segment& s = *CurrentSession().seg;
  HWND old;
  {
    Locked lock(s);
    QueueSlot& qs = s.queues[q.index];
    old = Valid(s, qs.active);
    // Activating the window that is already active sends nothing, so a repeated activation
    // produces no duplicate WM_ACTIVATE pair.
    if (old == hwnd) return;
    qs.active = HwndValue(hwnd);
  }
  // The old window hears first, with the new one as lParam. Without a new window,
  // SetFocus(nullptr) takes the focus away, so the old focus window gets WM_KILLFOCUS.
  if (old) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  if (hwnd) {
    SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  } else {
    SetFocus(nullptr);
  }
}

}  // namespace

void ActivateHere(HWND hwnd) {
  ThreadQueue* q = MyQueue();
  auto window = LocalWindow(hwnd);
  // Acts only for a window of this process owned by the calling thread; for any other handle it
  // does nothing.
  if (q && window && window->tid == MyTid()) SetActiveInThread(*q, hwnd);
}

// Clears both the active and the focus value in one locked step. The focus window gets
// WM_KILLFOCUS directly, and no window of this thread gets WM_SETFOCUS.
void DeactivateHere(HWND newForeground) {
  ThreadQueue* q = MyQueueIfAny();
  if (!q) return;
  Segment& s = *CurrentSession().seg;
  HWND old, focus;
  {
    Locked lock(s);
    QueueSlot& qs = s.queues[q->index];
    old = Valid(s, qs.active);
    focus = Valid(s, qs.focus);
    qs.active = qs.focus = 0;
  }
  if (old) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(newForeground));
  if (focus) SendMessageW(focus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(newForeground), 0);
}

void ChangeForeground(HWND hwnd, bool popup) {
  Segment& s = *CurrentSession().seg;
  HWND target = nullptr, old;
  Target oldT, newT;
  std::vector<HWND> raised;
  {
    Locked lock(s);
    WindowSlot* w = Slot(s, hwnd);
    // A non-null handle that is no live window changes nothing. nullptr passes through and clears
    // the foreground, which AfterHidden relies on when no window can take over.
    if (hwnd && !w) return;
    if (w) {
      uint32_t top = TopLevelOf(s, IndexOf(s, *w));
      target = HandleOf(s, s.windows[top]);
      uint32_t moved[kMaxWindows];
      const uint32_t n = BringToTop(s, top, moved);
      for (uint32_t i = 0; i < n; ++i) raised.push_back(HandleOf(s, s.windows[moved[i]]));
      // BringToTop has just lifted the owned windows above the target. The first shown one in the
      // top-level list whose owner is the target is therefore its topmost shown pop-up. Only
      // direct ownership is checked.
      if (popup) {
        for (uint32_t i = s.topFirst; i != kNone; i = s.windows[i].next) {
          if (s.windows[i].owner == HwndValue(target) && (s.windows[i].style & WS_VISIBLE)) {
            target = HandleOf(s, s.windows[i]);
            break;
          }
        }
      }
      newT = TargetOf(s, *Slot(s, target));
    }
    old = Valid(s, s.foreground);
    if (old) oldT = TargetOf(s, *Slot(s, old));
    s.foreground = HwndValue(target);
  }
  // What a raised window shows now was drawn by the windows that covered it.
  for (HWND h : raised) InvalidateTree(h);
  // The Deactivate event goes out only when the old foreground window is on another queue. When
  // both windows are on one queue, only the Activate event is sent.
  if (old && old != target && oldT.queue != newT.queue)
    RunOrSendInternal(oldT.queue, oldT.queueGen, Internal::Deactivate, HwndValue(target));
  if (target) RunOrSendInternal(newT.queue, newT.queueGen, Internal::Activate, HwndValue(target));
}

void AfterHidden(HWND hwnd) {
  Segment& s = *CurrentSession().seg;
  HWND next = nullptr;
  {
    Locked lock(s);
    WindowSlot* w = Slot(s, hwnd);
    // Hiding a window that is not the foreground changes no activation.
    if (!w || s.foreground != HwndValue(hwnd)) return;
    // The owner takes over when it can, else the topmost shown window that can be active.
    WindowSlot* owner = Slot(s, reinterpret_cast<HWND>(w->owner));
    if (owner && (owner->style & WS_VISIBLE) && !(owner->style & WS_DISABLED)) {
      next = HandleOf(s, *owner);
    } else {
      for (uint32_t i = s.topFirst; i != kNone; i = s.windows[i].next) {
        const WindowSlot& c = s.windows[i];
        // Scans the top-level list from the top. It skips the window being hidden, disabled
        // windows and windows marked WS_EX_NOACTIVATE.
        if (&c != w && (c.style & WS_VISIBLE) && !(c.style & WS_DISABLED) && !(c.exStyle & WS_EX_NOACTIVATE)) {
          next = HandleOf(s, c);
          break;
        }
      }
    }
  }
  ChangeForeground(next, false);
}

void DropFocusFrom(HWND hwnd, bool andActivation) {
  ThreadQueue* q = MyQueueIfAny();
  if (!q) return;
  Segment& s = *CurrentSession().seg;
  HWND focus = nullptr;
  {
    Locked lock(s);
    QueueSlot& qs = s.queues[q->index];
    WindowSlot* w = Slot(s, hwnd);
    WindowSlot* f = Slot(s, reinterpret_cast<HWND>(qs.focus));
    // IsDescendant is also true when the focus is hwnd itself. So the focus is dropped whether it
    // sits on the window or on any window inside it, but only in the calling thread's queue.
    if (w && f && IsDescendant(s, IndexOf(s, *f), IndexOf(s, *w))) {
      focus = HandleOf(s, *f);
      qs.focus = 0;
    }
    // Activation is cleared only when hwnd itself is active, and no WM_ACTIVATE is sent for it.
    if (andActivation && qs.active == HwndValue(hwnd)) qs.active = 0;
  }
  // wParam is 0 because no window receives the focus.
  if (focus) SendMessageW(focus, WM_KILLFOCUS, 0, 0);
}

}  // namespace zb::wm

using namespace zb::wm;

extern "C" HWND SetFocus(HWND hwnd) {
  ThreadQueue* q = MyQueue();
  if (!q) return nullptr;
  Segment& s = *CurrentSession().seg;
  HWND before, top = nullptr, active;
  {
    Locked lock(s);
    before = Valid(s, s.queues[q->index].focus);
    active = Valid(s, s.queues[q->index].active);
    if (hwnd) {
      WindowSlot* w = Slot(s, hwnd);
      // Only windows of this thread in this process can take the focus.
      if (!w || w->pid != zb::kernel::ThisPid() || w->tid != MyTid()) {
        SetLastError(w ? ERROR_WINDOW_OF_OTHER_THREAD : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      top = HandleOf(s, s.windows[TopLevelOf(s, IndexOf(s, *w))]);
    }
  }
  // Focusing a window of an inactive top-level window activates that first.
  if (top && top != active) ChangeForeground(top, false);
  HWND old;
  {
    Locked lock(s);
    // The focus is read again because the WM_ACTIVATE handling of ChangeForeground may already
    // have moved it.
    old = Valid(s, s.queues[q->index].focus);
    // If activation already gave hwnd the focus, no second KILLFOCUS and SETFOCUS pair is sent.
    // The caller still gets the focus from before the call.
    if (old == hwnd) return before;
    s.queues[q->index].focus = HwndValue(hwnd);
  }
  if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return before;
}

extern "C" HWND GetFocus() {
  ThreadQueue* q = MyQueueIfAny();
  if (!q) return nullptr;
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  return Valid(s, s.queues[q->index].focus);
}

extern "C" HWND GetActiveWindow() {
  ThreadQueue* q = MyQueueIfAny();
  if (!q) return nullptr;
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  return Valid(s, s.queues[q->index].active);
}

extern "C" BOOL SetForegroundWindow(HWND hwnd) {
  // Bit 0 asks for the window's last active pop-up as well.
  const bool popup = HwndValue(hwnd) & 1;
  // The flag bit is cleared before IsWindow, so a handle with bit 0 set still validates.
  hwnd = reinterpret_cast<HWND>(HwndValue(hwnd) & ~uint64_t{1});
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ChangeForeground(hwnd, popup);
  return TRUE;
}

extern "C" HWND GetForegroundWindow() {
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  return Valid(s, s.foreground);
}

// The capture is the device's, but a program takes it only for its own windows and lets go only
// of its own: another program's would take every tap of the screen, or lose the player's drag.
extern "C" HWND SetCapture(HWND hwnd) {
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  const WindowSlot* w = Slot(s, hwnd);
  if (!w || w->pid != zb::kernel::ThisPid()) {
    SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A previous capture whose window is gone is returned as nullptr.
  HWND previous = Valid(s, s.capture);
  s.capture = HwndValue(hwnd);
  return previous;
}

extern "C" BOOL ReleaseCapture() {
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  const WindowSlot* w = Slot(s, reinterpret_cast<HWND>(s.capture));
  // A stale capture, or one held by this process, is cleared. Another process's capture stays in
  // place, yet the call still returns TRUE.
  if (!w || w->pid == zb::kernel::ThisPid()) s.capture = 0;
  return TRUE;
}

extern "C" HWND GetCapture() {
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  return Valid(s, s.capture);
}
