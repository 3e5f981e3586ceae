// InvalidateRect, ValidateRect, UpdateWindow, BeginPaint and EndPaint, and GetDC for windows.
// A window only paints after something invalidated it: being shown, moved or resized, or a call.
// Invalidating another process's window asks its owner thread to do it, through the queue.
#include <algorithm>
#include <climits>
#include <vector>

#include "gwes/drawing/gdi_host.h"
#include "gwes/messages/msg_core.h"
#include "gwes/messages/msg_sources.h"
#include "gwes/windows/wm_links.h"
#include "gwes/windows/wm_paint.h"

namespace zb::wm {
namespace {

// The rectangle calls, as values.
bool Empty(const RECT& r) { return IsRectEmpty(&r); }
// IntersectRect writes all zeros when the two do not overlap, so once a result here comes out
// empty it stays empty through any further Intersect.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r;
  IntersectRect(&r, &a, &b);
  return r;
}
RECT Union(const RECT& a, const RECT& b) {
  RECT r;
  UnionRect(&r, &a, &b);
  return r;
}

// Puts two signed coordinates into one 64-bit argument, the low word first; each keeps its 32-bit
// pattern, so Pack(-1, 2) is 0x00000002FFFFFFFF.
uint64_t Pack(LONG lo, LONG hi) {
  return static_cast<uint32_t>(lo) | static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32;
}

// The caller holds the segment lock. The window's own size is placed at its screen origin, then
// cut by each ancestor's rectangle at that ancestor's origin and finally by the screen; a 100x50
// window at (10,20) under an 80-wide parent at (0,0) gives {10,20,80,70}.
RECT VisibleLocked(Segment& s, const WindowSlot& w, POINT* origin) {
  POINT o = ScreenOrigin(s, w);
  RECT r{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
  for (uint32_t p = ParentIndex(s, w); p != kNone; p = ParentIndex(s, s.windows[p])) {
    POINT po = ScreenOrigin(s, s.windows[p]);
    const RECT& pr = s.windows[p].rect;
    r = Intersect(r, RECT{po.x, po.y, po.x + (pr.right - pr.left), po.y + (pr.bottom - pr.top)});
  }
  gdi::ScreenMode mode = gdi::CurrentScreenMode();
  r = Intersect(r, RECT{0, 0, mode.width, mode.height});
  if (origin) *origin = o;
  return r;
}

}  // namespace

// Looks only at the windows this session lists, under the session lock; true as soon as one owned
// by q is invalid.
bool HasPaint(const ThreadQueue& q) {
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  for (auto& [value, w] : session.windows) {
    if (w->queue == q.index && w->invalid) return true;
  }
  return false;
}

// Chooses, among q's invalid windows that the filter allows, the one with the lowest serial. The
// window stays invalid here, so the same window comes back on every call until BeginPaint or
// ValidateRect clears it.
bool NextPaint(const ThreadQueue& q, HWND filter, MSG* msg) {
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  Window* best = nullptr;
  // The session lock is taken before the segment lock, the same order InvalidateRect uses.
  Locked segLock(*session.seg);
  for (auto& [value, w] : session.windows) {
    // A window whose serial equals the best so far is skipped, so of equal serials the first found
    // wins.
    if (w->queue != q.index || !w->invalid || (best && w->serial >= best->serial)) continue;
    if (!FilterAllows(*session.seg, value, filter)) continue;
    best = w.get();
  }
  if (!best) return false;
  *msg = MSG{best->hwnd, WM_PAINT, 0, 0, NowTick(), POINT{0, 0}};
  return true;
}

RECT VisibleScreenRect(HWND hwnd, POINT* origin) {
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  WindowSlot* w = Slot(s, hwnd);
  // Unlike DrawableScreenRect, a hidden window still gets its rectangle here; an unknown handle
  // gets all zeros.
  if (!w) return RECT{0, 0, 0, 0};
  return VisibleLocked(s, *w, origin);
}

namespace {

// Where a window's drawing reaches the screen: nowhere while it or an ancestor is hidden, so a
// paint left pending when it was hidden draws nothing over what shows there now.
RECT DrawableScreenRect(HWND hwnd, POINT* origin) {
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  WindowSlot* w = Slot(s, hwnd);
  if (!w) return RECT{0, 0, 0, 0};
  const RECT visible = VisibleLocked(s, *w, origin);
  return ShownOnScreen(s, *w) ? visible : RECT{0, 0, 0, 0};
}

}  // namespace

// Handles are gathered under the segment lock and invalidated after it is released, because
// InvalidateRect takes the locks itself.
void InvalidateTree(HWND hwnd) {
  std::vector<HWND> shown;
  {
    Segment& s = *CurrentSession().seg;
    Locked lock(s);
    WindowSlot* w = Slot(s, hwnd);
    if (!w) return;
    const uint32_t root = IndexOf(s, *w);
    for (uint32_t i = 0; i < kMaxWindows; ++i) {
      if (s.windows[i].live && IsDescendant(s, i, root) && ShownOnScreen(s, s.windows[i]))
        shown.push_back(HandleOf(s, s.windows[i]));
    }
  }
  // A null rectangle invalidates the whole window, with erasing.
  for (HWND h : shown) InvalidateRect(h, nullptr, TRUE);
}

namespace {

// Invalidates what shown windows have under a screen rectangle: those `take` takes (it is given
// the window's slot index, under the segment lock).
template <class Take>
void InvalidateUnder(const RECT& screen, Take take) {
  struct Hit {
    HWND hwnd;
    RECT rect;
  };
  std::vector<Hit> hits;
  {
    Segment& s = *CurrentSession().seg;
    Locked lock(s);
    for (uint32_t i = 0; i < kMaxWindows; ++i) {
      const WindowSlot& w = s.windows[i];
      if (!w.live || !ShownOnScreen(s, w) || !take(s, i)) continue;
      POINT origin;
      RECT part = Intersect(VisibleLocked(s, w, &origin), screen);
      if (Empty(part)) continue;
      // The part is moved into the window's own coordinates: origin (100,100) and screen part
      // {150,120,200,140} give {50,20,100,40}.
      OffsetRect(&part, -origin.x, -origin.y);
      hits.push_back({HandleOf(s, w), part});
    }
  }
  for (const Hit& h : hits) InvalidateRect(h.hwnd, &h.rect, TRUE);
}

}  // namespace

// When skip is null or no longer a window, skipIndex stays kNone and every shown window under the
// rectangle is taken.
void InvalidateScreenArea(const RECT& screen, HWND skip) {
  uint32_t skipIndex = kNone;
  {
    Segment& s = *CurrentSession().seg;
    Locked lock(s);
    if (WindowSlot* skipped = Slot(s, skip)) skipIndex = IndexOf(s, *skipped);
  }
  InvalidateUnder(screen, [skipIndex](Segment& s, uint32_t i) { return skipIndex == kNone || !IsDescendant(s, i, skipIndex); });
}

void InvalidateTreeArea(HWND root, const RECT& screen) {
  uint32_t rootIndex = kNone;
  {
    Segment& s = *CurrentSession().seg;
    Locked lock(s);
    if (WindowSlot* w = Slot(s, root)) rootIndex = IndexOf(s, *w);
  }
  // A root that is not a live window invalidates nothing.
  if (rootIndex == kNone) return;
  InvalidateUnder(screen, [rootIndex](Segment& s, uint32_t i) { return IsDescendant(s, i, rootIndex); });
}

// What lies over a window, in its own coordinates: its shown children, and the shown windows
// above it and above each of its ancestors. Drawing on the device never covers those (children
// and siblings are always clipped), so the order windows paint in does not matter. Group boxes
// are the exception: they only frame, and what they frame is painted by others.
std::vector<RECT> CoveringRects(HWND hwnd) {
  std::vector<RECT> out;
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  WindowSlot* w = Slot(s, hwnd);
  if (!w) return out;
  const POINT self = ScreenOrigin(s, *w);
  auto add = [&](const WindowSlot& c) {
    // Only the covering window's own WS_VISIBLE bit is checked here.
    if (!(c.style & WS_VISIBLE) || IsGroupBox(c)) return;
    const POINT o = ScreenOrigin(s, c);
    RECT r{o.x - self.x, o.y - self.y, o.x - self.x + (c.rect.right - c.rect.left), o.y - self.y + (c.rect.bottom - c.rect.top)};
    out.push_back(r);
  };
  for (uint32_t c = w->firstChild; c != kNone; c = s.windows[c].next) add(s.windows[c]);
  // For the window and then each ancestor, its siblings listed before it are the ones above it;
  // the list starts at topFirst for top-level windows. With siblings A, B, then the window, A and
  // B are added.
  for (uint32_t i = IndexOf(s, *w); i != kNone; i = ParentIndex(s, s.windows[i])) {
    const uint32_t parent = ParentIndex(s, s.windows[i]);
    const uint32_t first = parent == kNone ? s.topFirst : s.windows[parent].firstChild;
    for (uint32_t above = first; above != kNone && above != i; above = s.windows[above].next) add(s.windows[above]);
  }
  return out;
}

void ClipCovered(HWND hwnd, HDC hdc) {
  if (!hdc) return;
  for (const RECT& r : CoveringRects(hwnd)) ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom);
  HRGN region = nullptr;
  // A region is looked up only for windows of this process, and only its bounding box narrows the
  // clip.
  if (auto window = LocalWindow(hwnd)) {
    std::lock_guard lock(CurrentSession().lock);
    region = window->region;
  }
  RECT box;
  if (region && GetRgnBox(region, &box) != ERROR) IntersectClipRect(hdc, box.left, box.top, box.right, box.bottom);
}

}  // namespace zb::wm

using namespace zb::wm;

extern "C" BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  // A null handle finds no window, so SlotOrFail below fails with ERROR_INVALID_WINDOW_HANDLE.
  auto window = hwnd ? LocalWindow(hwnd) : nullptr;
  Session& session = CurrentSession();
  Segment& s = *session.seg;
  if (!window) {
    Target t;
    {
      Locked lock(s);
      WindowSlot* w = SlotOrFail(s, hwnd);
      if (!w) return FALSE;
      t = TargetOf(s, *w);
    }
    RECT r = rect ? *rect : RECT{0, 0, 0, 0};
    // Another process's window is changed by its owner. The last argument carries bit 0 for erase
    // and bit 2 when there is no rectangle, in which case the packed rectangle is all zeros.
    RunOrSendInternal(t.queue, t.queueGen, Internal::Invalidate, HwndValue(hwnd), Pack(r.left, r.top),
                      Pack(r.right, r.bottom), (erase ? 1 : 0) | (rect ? 0 : 2));
    return TRUE;
  }
  std::lock_guard lock(session.lock);
  Locked segLock(s);
  WindowSlot* w = SlotOrFail(s, hwnd);
  if (!w) return FALSE;
  if (!ShownOnScreen(s, *w)) return TRUE;  // a hidden window is painted whole when shown
  RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  // The rectangle is kept within the window's size: a 200x100 window and {150,80,300,120} give
  // {150,80,200,100}.
  RECT part = rect ? Intersect(*rect, client) : client;
  if (Empty(part)) return TRUE;
  // The update area is one bounding rectangle: {0,0,10,10} then {50,50,60,60} make {0,0,60,60}.
  window->update = window->invalid ? Union(window->update, part) : part;
  window->invalid = true;
  window->erase = window->erase || erase;
  s.queues[window->queue].changed |= QS_PAINT;
  // A calling owner thread is not waiting while it runs this, so only another thread's queue is
  // woken.
  if (window->tid != MyTid()) WakeQueue(s, window->queue);
  return TRUE;
}

extern "C" BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto window = LocalWindowOrFail(hwnd);
  if (!window) return FALSE;
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  if (!window->invalid) return TRUE;
  RECT left;
  if (!rect) {
    window->invalid = false;
  } else if (SubtractRect(&left, &window->update, rect)) {
    // The update area is one rectangle, so only a cut that leaves a rectangle shrinks it.
    window->update = left;
  } else {
    window->invalid = false;
  }
  if (!window->invalid) window->erase = false;
  return TRUE;
}

extern "C" BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  auto window = LocalWindowOrFail(hwnd);
  if (!window) return FALSE;
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  // The rectangle is in the window's own coordinates; the third argument is not used.
  if (rect) *rect = window->invalid ? window->update : RECT{0, 0, 0, 0};
  return window->invalid ? TRUE : FALSE;
}

extern "C" BOOL UpdateWindow(HWND hwnd) {
  auto window = LocalWindow(hwnd);
  if (!window) {
    if (IsWindow(hwnd)) return TRUE;  // another process paints its own windows
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool invalid;
  {
    Session& session = CurrentSession();
    std::lock_guard lock(session.lock);
    invalid = window->invalid;
  }
  // The flag is read under the lock, but the message is sent after releasing it, since the window
  // procedure's BeginPaint takes the same lock.
  if (invalid) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

extern "C" HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  auto window = LocalWindow(hwnd);
  if (!window || !paint || window->tid != MyTid()) {
    // A window of this process with a null paint or another owner thread gets
    // ERROR_INVALID_PARAMETER.
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  RECT update{0, 0, 0, 0};
  bool erase = false;
  {
    Session& session = CurrentSession();
    std::lock_guard lock(session.lock);
    if (window->invalid) update = window->update;
    erase = window->erase;
    // The update area is taken and cleared in one locked step, so an invalidation arriving during
    // painting starts a new update area. A window that was not invalid paints with an empty clip.
    window->invalid = window->erase = false;
  }
  POINT origin{0, 0};
  RECT visible = DrawableScreenRect(hwnd, &origin);
  RECT clip = update;
  // Update {0,0,50,50} at origin (100,100) becomes {100,100,150,150} on the screen before being
  // cut by the drawable rectangle.
  OffsetRect(&clip, origin.x, origin.y);
  clip = Intersect(clip, visible);
  HDC hdc = zb::gdi::CreateDisplayDC(origin, clip);
  ClipCovered(hwnd, hdc);
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  paint->rcPaint = update;
  // fErase is TRUE when WM_ERASEBKGND returns 0, leaving the erasing to the painting code.
  if (erase && hdc) paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
  return hdc;
}

extern "C" BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  // Nothing is validated here, because BeginPaint already cleared the update area.
  if (paint->hdc) ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

extern "C" HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    zb::gdi::ScreenMode mode = zb::gdi::CurrentScreenMode();
    return zb::gdi::CreateDisplayDC(POINT{0, 0}, RECT{0, 0, mode.width, mode.height});
  }
  // IsWindow accepts any process's window, so this returns a DC for another process's window as
  // well; a hidden one gets an empty drawable area.
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  POINT origin{0, 0};
  RECT visible = DrawableScreenRect(hwnd, &origin);
  HDC hdc = zb::gdi::CreateDisplayDC(origin, visible);
  ClipCovered(hwnd, hdc);
  return hdc;
}
