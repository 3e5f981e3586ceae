// The finger fling of a list view (see list_touch.h). The list view itself only scrolls by whole
// rows; while the finger drags it, and while it coasts after the finger let go, the kit draws it
// at the pixel offset in between from two pictures of the list, one at the top row and one a row
// further on. The fling ends on whole rows.
#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "plugins/uikit/list_touch.h"

namespace {

constexpr UINT_PTR kStepTimer = 5000;
constexpr UINT kStepMs = 20;
// Sent by StopListViewFling so that one last step runs while the fling's procedure is still in
// place.
constexpr UINT kSettle = WM_USER;
// Pixels per second, in either direction.
constexpr double kMaxSpeed = 3200.0;

struct Picture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  // The row painted at the picture's top, or -1 before any.
  int top = -1;
};

struct FlingState {
  HWND list = nullptr, parent = nullptr;
  WNDPROC replaced = nullptr;  // the fling runs while this is held
  // minY and maxY are the vertical span the finger has covered; swipeX is the press's x for the
  // swipe test.
  int minY = 0, maxY = 0, lastX = 0, lastY = 0, swipeX = -1;
  bool dragging = false, released = false, snap = false;
  TouchDistance distance;
  DWORD lastStep = 0;
  double offset = 0, velocity = 0;  // pixels from the list's first row; pixels per second
  double grabOffset = 0;            // the offset when the finger went down
  // lastTop is the largest top row the scroll range allows; rowHeight is at least 1, because Step
  // divides by it.
  int pressY = 0, rowHeight = 1, lastTop = 0;
  HBRUSH background = nullptr;
  Picture pictures[2];
  // stale: the pictures must be repainted before use. drawn: the window shows a frame the list did
  // not paint itself.
  bool stale = false, drawn = false;
};

// Only one fling at a time: StartListViewFling refuses while replaced is set.
FlingState g_fling;

void FreePicture(Picture& p) {
  if (!p.dc) return;
  SelectObject(p.dc, p.old);
  DeleteObject(p.bitmap);
  DeleteDC(p.dc);
  p = {};
}

void MakePicture(Picture& p, int width, int height) {
  FreePicture(p);
  HDC screen = GetDC(nullptr);
  p.dc = CreateCompatibleDC(screen);
  // The bitmap is at least 1×1, so an empty client area still gets one. The fill shows the list's
  // own colour wherever the list paints nothing.
  p.bitmap = CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
  ReleaseDC(nullptr, screen);
  p.old = SelectObject(p.dc, p.bitmap);
  RECT all{0, 0, width, height};
  FillRect(p.dc, &all, g_fling.background);
}

void MakePictures() {
  RECT client;
  GetClientRect(g_fling.list, &client);
  for (Picture& p : g_fling.pictures) MakePicture(p, client.right, client.bottom);
}

int TopIndex() { return static_cast<int>(SendMessageW(g_fling.list, LVM_GETTOPINDEX, 0, 0)); }

// The list as it looks with `top` as its first row, painted into `p`.
void Refill(Picture& p, int top) {
  HWND list = g_fling.list;
  const int current = TopIndex();
  // The list is scrolled to `top`, painted into the picture's DC through wParam, then scrolled
  // back, so its visible top row is unchanged. With current 10, top 11 and rows of 20 pixels, it
  // scrolls by +20 and then by −20.
  if (top != current) SendMessageW(list, LVM_SCROLL, 0, (top - current) * g_fling.rowHeight);
  SendMessageW(list, WM_ERASEBKGND, reinterpret_cast<WPARAM>(p.dc), 0);
  SendMessageW(list, WM_PAINT, reinterpret_cast<WPARAM>(p.dc), 0);
  if (top != current) SendMessageW(list, LVM_SCROLL, 0, (current - top) * g_fling.rowHeight);
  p.top = top;
}

// The frame at `remainder` pixels below `top`: the first picture's rows from there, the second's
// for the band they leave at the bottom.
void DrawFrame(int top, int remainder) {
  HWND list = g_fling.list;
  // With no remainder the list paints itself; it is invalidated only if a kit frame is on screen.
  if (remainder == 0) {
    if (g_fling.drawn) InvalidateRect(list, nullptr, FALSE);
    g_fling.drawn = false;
    return;
  }
  if (g_fling.stale || g_fling.pictures[0].top != top) Refill(g_fling.pictures[0], top);
  if (g_fling.stale || g_fling.pictures[1].top != top + 1) Refill(g_fling.pictures[1], top + 1);
  g_fling.stale = false;
  RECT client;
  GetClientRect(list, &client);
  const int height = client.bottom, row = g_fling.rowHeight;
  // The scroll bar's strip stays as the list last drew it: only the rows move by pixels.
  const int width = client.right - ((GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  HDC dc = GetDC(list);
  BitBlt(dc, 0, 0, width, height - remainder, g_fling.pictures[0].dc, 0, remainder, SRCCOPY);
  // Height 200, row 20, remainder 5: the first picture's y 5..199 go to 0..194, and the second's y
  // 180..184 fill 195..199. The second picture is a row further on, so its y 180 shows what the
  // first would show at y 200.
  BitBlt(dc, 0, height - remainder, width, remainder, g_fling.pictures[1].dc, 0, height - row, SRCCOPY);
  ReleaseDC(list, dc);
  // Keeps the list from painting over the frame.
  ValidateRect(list, nullptr);
  g_fling.drawn = true;
}

bool Scrolled(double offset) {
  const int row = g_fling.rowHeight;
  // Offset 45 with rows of 20 gives row 2.
  const int wantTop = static_cast<int>(std::floor(offset / row));
  const int top = TopIndex();
  if (wantTop != top) {
    SendMessageW(g_fling.list, LVM_SCROLL, 0, (wantTop - top) * row);
    const int now = TopIndex();
    // A list that did not move as asked gets one row more in the asked direction.
    if (now != wantTop && now == top) SendMessageW(g_fling.list, LVM_SCROLL, 0, (wantTop > top ? 1 : -1) * row);
  }
  // True when the top row changed in this call.
  return TopIndex() != top;
}

void Step(bool move, int x, int y) {
  FlingState& f = g_fling;
  const DWORD now = GetTickCount();
  if (move) {
    f.minY = std::min(f.minY, y);
    f.maxY = std::max(f.maxY, y);
    f.distance.Add(y - f.lastY, now);
    f.lastY = y;
    f.lastX = x;
    // A sideways swipe counts only while the finger has moved less than a row vertically; a swipe
    // ends the fling.
    if (f.swipeX >= 0 && f.maxY - f.minY < f.rowHeight) {
      RECT client;
      GetClientRect(f.list, &client);
      if (SwipeCode(f.swipeX, x, client.right)) {
        StopListViewFling(f.parent, f.list);
        return;
      }
    }
  }
  // A finger moved 30 pixels down lowers the offset by 30, which moves the list towards its first
  // row.
  const double target = f.grabOffset - (y - f.pressY);
  const DWORD dt = now - f.lastStep;
  double next = f.offset;
  if (dt > 0) {
    // Without a move, the speed decays by 4% a step; a move sets it to five times the gap to the
    // finger's target.
    if (!move) f.velocity -= f.velocity * 0.04;
    else f.velocity = (target - f.offset) * 5.0;
    // The first step after the finger lifts takes the speed from the distance moved since the
    // direction last changed: 60 pixels in 200 ms gives −300 pixels per second.
    if (!f.dragging && f.released) {
      f.released = false;
      const DWORD since = now - f.distance.since;
      f.velocity = since > 0 ? -(f.distance.distance * 1000.0) / since : 0.0;
    }
    f.velocity = std::clamp(f.velocity, -kMaxSpeed, kMaxSpeed);
    // dt is in milliseconds, so the speed is scaled by 0.001.
    next = f.offset + dt * f.velocity * 0.001;
  }
  if (f.dragging) next = target;
  // Settling rounds to a whole row: 45 with rows of 20 becomes 40.
  if (f.snap) next = std::round(next / f.rowHeight) * f.rowHeight;
  const double last = static_cast<double>(f.lastTop) * f.rowHeight;
  // Reaching either end clamps the offset to 0..lastTop·row and stops the coasting.
  if (next <= 0 || next >= last) {
    next = std::clamp(next, 0.0, std::max(last, 0.0));
    f.velocity = 0;
  }
  f.offset = next;
  f.lastStep = now;
  const bool scrolled = Scrolled(next);
  const int top = TopIndex();
  // The pixels below the top row's start, kept to 0..row−1.
  const int remainder = std::clamp(static_cast<int>(std::lround(next)) - top * f.rowHeight, 0, f.rowHeight - 1);
  DrawFrame(top, f.snap ? 0 : remainder);
  // A drag resting on a whole row needs no timer; the next move steps again.
  if (f.dragging && remainder == 0 && !scrolled) {
    KillTimer(f.list, kStepTimer);
    f.velocity = 0;
    return;
  }
  // Coasting ends at two rows per second or less: 40 pixels per second for rows of 20.
  if (!f.dragging && !f.snap && std::abs(f.velocity) <= 2.0 * f.rowHeight) {
    KillTimer(f.list, kStepTimer);
    StopListViewFling(f.parent, f.list);
    return;
  }
  SetTimer(f.list, kStepTimer, kStepMs, nullptr);
}

// Signed, so captured positions left of or above the list come out negative.
int XOf(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int YOf(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

}  // namespace

BOOL IsListViewFlinging() { return g_fling.replaced != nullptr; }

BOOL StartListViewFling(HWND parent, HWND list, int item, int startX, int pressY) {
  // A list without a vertical scroll bar gets no fling.
  if (g_fling.replaced || !(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL)) return FALSE;
  FlingState& f = g_fling;
  f = FlingState{};
  f.list = list;
  f.parent = parent;
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  f.rowHeight = std::max<int>(row.bottom - row.top, 1);
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(list, SB_VERT, &info);
  // With nMax 49 and a page of 10 rows this gives 40.
  f.lastTop = std::max(info.nMax - static_cast<int>(info.nPage) + 1, 0);
  f.offset = f.grabOffset = static_cast<double>(TopIndex()) * f.rowHeight;
  f.pressY = f.minY = f.maxY = f.lastY = pressY;
  f.swipeX = startX;
  f.lastX = startX;
  // released makes the first step after the finger lifts compute the fling speed.
  f.dragging = f.released = true;
  // Dated 100 ms back, so the first step has a nonzero dt.
  f.lastStep = GetTickCount() - 100;
  f.background = CreateSolidBrush(static_cast<COLORREF>(SendMessageW(list, LVM_GETBKCOLOR, 0, 0)));
  (void)item;
  f.replaced = reinterpret_cast<WNDPROC>(SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ListViewFlingProc)));
  MakePictures();
  SetTimer(list, kStepTimer, kStepMs, nullptr);
  // Captured, so moves and the release outside the list still reach it.
  SetCapture(list);
  return TRUE;
}

void StopListViewFling(HWND, HWND list) {
  FlingState& f = g_fling;
  if (!f.replaced) return;
  // snap and kSettle make the final step round to a whole row and let the list paint itself; this
  // has to happen before the procedure is restored, because only the fling's procedure handles
  // kSettle.
  f.snap = true;
  f.dragging = f.released = false;
  SendMessageW(f.list, kSettle, 0, 0);
  KillTimer(f.list, kStepTimer);
  SetWindowLongW(f.list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(f.replaced));
  f.replaced = nullptr;
  SendMessageW(f.list, LVM_GETTOPINDEX, 0, 0);
  if (GetCapture() == f.list) ReleaseCapture();
  for (Picture& p : f.pictures) FreePicture(p);
  DeleteObject(f.background);
  f.background = nullptr;
  // Erased and repainted when the kit drew frames or the pictures went out of date.
  if (f.stale || f.drawn) InvalidateRect(f.list, nullptr, TRUE);
  (void)list;
}

LRESULT CALLBACK ListViewFlingProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  FlingState& f = g_fling;
  const WNDPROC replaced = f.replaced;
  // Messages for another window, or after the fling has ended, go to DefWindowProcW.
  if (!replaced || list != f.list) return DefWindowProcW(list, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEMOVE: {
      MSG later;
      while (PeekMessageW(&later, list, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) lParam = later.lParam;
      Step(true, XOf(lParam), YOf(lParam));
      return 0;
    }
    case WM_TIMER:
      if (wParam == kStepTimer && !f.dragging) {
        Step(false, f.lastX, f.lastY);
        return 0;
      }
      break;
    case kSettle:
      Step(false, f.lastX, f.lastY);
      return 0;
    case WM_LBUTTONUP:
      // The release's position is taken as a last drag step; from then on the timer drives the
      // coasting.
      Step(true, XOf(lParam), YOf(lParam));
      f.dragging = false;
      SetTimer(list, kStepTimer, kStepMs, nullptr);
      return CallWindowProcW(replaced, list, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      // A new press ends the fling before the list sees it.
      StopListViewFling(f.parent, list);
      return CallWindowProcW(replaced, list, message, wParam, lParam);
    case WM_SIZE:
      // The pictures are remade at the new size and marked for repainting.
      MakePictures();
      f.stale = true;
      if (f.dragging) Step(true, f.lastX, f.lastY);
      break;
    case LVM_SETITEMW:
    case LVM_REDRAWITEMS:
      // The list's content changed, so the pictures must be repainted.
      f.stale = true;
      break;
    default:
      break;
  }
  return CallWindowProcW(replaced, list, message, wParam, lParam);
}
