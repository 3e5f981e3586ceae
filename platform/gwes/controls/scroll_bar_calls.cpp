// SetScrollInfo and the scroll-bar calls, the "SCROLLBAR" control, and the tracker that turns a
// tap on any bar into the WM_VSCROLL / WM_HSCROLL codes.
#include <algorithm>
#include <cstdint>

#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_common.h"
#include "gwes/controls/ctl_procs.h"
#include "gwes/controls/scroll_bar.h"
#include "gwes/windows/wm_session.h"

namespace zb::wm {
namespace {

// Applies the masked fields of `in` to `bar` and keeps the position inside the range.
void Apply(SCROLLINFO& bar, const SCROLLINFO& in) {
  // Example: nMin 0, nMax 99, nPage 150, nPos 95. The page is cut to 100, the range's size, so
  // MaxScrollPos is 0 and nPos becomes 0. A range given backwards is lifted so that nMax is at
  // least nMin.
  if (in.fMask & SIF_RANGE) {
    bar.nMin = in.nMin;
    bar.nMax = std::max(in.nMin, in.nMax);
  }
  if (in.fMask & SIF_PAGE) bar.nPage = in.nPage;
  // The range is counted in 64 bits: a program may ask for all of int's.
  bar.nPage = static_cast<UINT>(std::min<int64_t>(bar.nPage, int64_t{bar.nMax} - bar.nMin + 1));
  // The page clip above and the position clamp below run even when those fields are not in the
  // mask, so a shrinking range pulls an old page and position back inside it.
  if (in.fMask & SIF_POS) bar.nPos = in.nPos;
  bar.nPos = std::clamp(bar.nPos, bar.nMin, MaxScrollPos(bar));
  // Any drag value is dropped: after an update the track position equals the position.
  bar.nTrackPos = bar.nPos;
}

// Fills only the fields named in the caller's own fMask; the others keep what the caller put
// there.
void Copy(const SCROLLINFO& bar, SCROLLINFO& out) {
  if (out.fMask & SIF_RANGE) {
    out.nMin = bar.nMin;
    out.nMax = bar.nMax;
  }
  if (out.fMask & SIF_PAGE) out.nPage = bar.nPage;
  if (out.fMask & SIF_POS) out.nPos = bar.nPos;
  if (out.fMask & SIF_TRACKPOS) out.nTrackPos = bar.nTrackPos;
}

struct BarControl {
  // A SCROLLBAR control starts with range 0 to 100, position 0 and no page, until the program sets
  // it.
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  BarTracker tracker;
};

}  // namespace

// Returns a copy taken under the session lock, so the caller reads a consistent bar without
// holding the lock. An unknown window, or a bar other than SB_HORZ or SB_VERT, reads as an empty
// SCROLLINFO.
SCROLLINFO WindowBar(HWND hwnd, int which) {
  auto window = LocalWindow(hwnd);
  if (!window || (which != SB_HORZ && which != SB_VERT)) return SCROLLINFO{};
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  return window->bars[which];
}

// The strip runs down the right edge, inside a one-pixel border when WS_BORDER is set. When both
// bars exist it stops short by the horizontal bar's height, which leaves the corner to neither
// bar. Example: a 200x100 client with a border and a 13-pixel bar gives {186, 1, 199, 99}.
RECT VerticalBarStrip(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  // Without the style the strip is empty, so PtInRect never matches it and SetScrollInfo skips the
  // redraw.
  if (!(style & WS_VSCROLL)) return RECT{0, 0, 0, 0};
  const int border = (style & WS_BORDER) ? 1 : 0;
  RECT strip{client.right - border - GetSystemMetrics(SM_CXVSCROLL), client.top + border, client.right - border,
             client.bottom - border};
  if (style & WS_HSCROLL) strip.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  return strip;
}

RECT HorizontalBarStrip(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  if (!(style & WS_HSCROLL)) return RECT{0, 0, 0, 0};
  const int border = (style & WS_BORDER) ? 1 : 0;
  RECT strip{client.left + border, client.bottom - border - GetSystemMetrics(SM_CYHSCROLL), client.right - border,
             client.bottom - border};
  if (style & WS_VSCROLL) strip.right -= GetSystemMetrics(SM_CXVSCROLL);
  return strip;
}

// Answers false and changes nothing when HitBar finds no part of the bar under the tap (outside
// the bar, or on a track with no thumb). Arrow and track taps are sent at once; a thumb tap only
// records grab_ and sends nothing until the thumb moves.
bool BarTracker::Press(const BarGeometry& g, const SCROLLINFO& info, POINT p, HWND target, UINT message,
                       LPARAM lParam) {
  const int code = HitBar(g, p);
  if (code < 0) return false;
  active_ = true;
  target_ = target;
  message_ = message;
  lParam_ = lParam;
  // pos_ starts at the current position, so a drag that never moves reports that position in
  // SB_THUMBPOSITION.
  pos_ = info.nPos;
  dragging_ = code == SB_THUMBTRACK;
  if (dragging_) {
    // Example: a tap at y 50 on a thumb whose top is at 46 gives grab_ 4, so later moves keep the
    // thumb's top 4 pixels above the stylus.
    grab_ = g.vertical ? p.y - g.thumb.top : p.x - g.thumb.left;
    return true;
  }
  Send(code, 0);
  return true;
}

void BarTracker::Move(const BarGeometry& g, const SCROLLINFO& info, POINT p) {
  if (!active_ || !dragging_) return;
  // Taking off grab_ keeps the thumb held where it was grabbed rather than snapping its edge to
  // the stylus. A repeat of the same position is not sent.
  const int pos = PosFromThumbEdge(g, info, (g.vertical ? p.y : p.x) - grab_);
  if (pos == pos_) return;
  pos_ = pos;
  Send(SB_THUMBTRACK, pos);
}

// A drag uses the release point as its last move and then reports where it settled. Every press
// the tracker took ends with SB_ENDSCROLL.
void BarTracker::Release(const BarGeometry& g, const SCROLLINFO& info, POINT p) {
  if (!active_) return;
  if (dragging_) {
    Move(g, info, p);
    Send(SB_THUMBPOSITION, pos_);
  }
  Send(SB_ENDSCROLL, 0);
  active_ = dragging_ = false;
}

// The vertical strip is tested first. A tap inside a strip counts as the bar's even when Press
// declines it, as on a track with no thumb. The stylus is captured only when tracking starts.
bool BarTracker::PressOwn(HWND hwnd, POINT p) {
  for (const int which : {SB_VERT, SB_HORZ}) {
    const RECT strip = which == SB_VERT ? VerticalBarStrip(hwnd) : HorizontalBarStrip(hwnd);
    if (!PtInRect(&strip, p)) continue;
    const SCROLLINFO info = WindowBar(hwnd, which);
    // Remembered so MoveOwn and ReleaseOwn work on the same bar; each rebuilds its geometry from
    // the bar's current info.
    own_ = which;
    if (Press(LayBar(strip, which == SB_VERT, info), info, p, hwnd, which == SB_VERT ? WM_VSCROLL : WM_HSCROLL, 0))
      SetCapture(hwnd);
    return true;
  }
  return false;
}

bool BarTracker::MoveOwn(HWND hwnd, POINT p) {
  if (!active_) return false;
  const SCROLLINFO info = WindowBar(hwnd, own_);
  Move(LayBar(own_ == SB_VERT ? VerticalBarStrip(hwnd) : HorizontalBarStrip(hwnd), own_ == SB_VERT, info), info, p);
  return true;
}

bool BarTracker::ReleaseOwn(HWND hwnd, POINT p) {
  if (!active_) return false;
  // Capture is released before the final scroll messages are sent.
  ReleaseCapture();
  const SCROLLINFO info = WindowBar(hwnd, own_);
  Release(LayBar(own_ == SB_VERT ? VerticalBarStrip(hwnd) : HorizontalBarStrip(hwnd), own_ == SB_VERT, info), info, p);
  return true;
}

void BarTracker::Send(int code, int pos) {
  if (target_) SendMessageW(target_, message_, MAKEWPARAM(code, pos), lParam_);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = StateOrMake<BarControl>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  BarControl& b = *state;
  // Geometry is rebuilt on every message from the current client size and info, so hit tests and
  // painting follow the latest settings.
  const bool vertical = (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
  RECT client;
  GetClientRect(hwnd, &client);
  const BarGeometry g = LayBar(client, vertical, b.info);
  const UINT scrollMessage = vertical ? WM_VSCROLL : WM_HSCROLL;
  switch (message) {
    case SBM_SETSCROLLINFO: {
      // wParam is the redraw flag; the answer is the position after the update.
      if (lParam) Apply(b.info, *reinterpret_cast<const SCROLLINFO*>(lParam));
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return b.info.nPos;
    }
    case SBM_GETSCROLLINFO:
      if (!lParam) return FALSE;
      Copy(b.info, *reinterpret_cast<SCROLLINFO*>(lParam));
      return TRUE;
    // Answers the position from before the change; lParam is the redraw flag, and Apply clamps a
    // position out of range.
    case SBM_SETPOS: {
      const int old = b.info.nPos;
      SCROLLINFO in{sizeof in, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      Apply(b.info, in);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return b.info.nPos;
    // Changes only the range (wParam is the minimum, lParam the maximum), with no redraw, and
    // answers the possibly clamped position.
    case SBM_SETRANGE: {
      SCROLLINFO in{sizeof in, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      Apply(b.info, in);
      return b.info.nPos;
    }
    case SBM_GETRANGE:
      // wParam and lParam point at the caller's ints; a null one is skipped.
      if (wParam) *reinterpret_cast<int*>(wParam) = b.info.nMin;
      if (lParam) *reinterpret_cast<int*>(lParam) = b.info.nMax;
      return 0;
    case WM_LBUTTONDOWN:
      // The parent is told, with this bar's handle as lParam so it can tell its bars apart.
      // Capture follows only when the tap hit part of the bar.
      if (b.tracker.Press(g, b.info, PointOf(lParam), GetParent(hwnd), scrollMessage, reinterpret_cast<LPARAM>(hwnd)))
        SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      b.tracker.Move(g, b.info, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      if (b.tracker.active()) {
        ReleaseCapture();
        b.tracker.Release(g, b.info, PointOf(lParam));
      }
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(hwnd, &ps)) {
        PaintBar(dc, g, IsWindowEnabled(hwnd));
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace zb::wm

using namespace zb::wm;

// SB_CTL goes to the control as SBM_SETSCROLLINFO. SB_HORZ and SB_VERT update the window's own bar
// under the session lock and answer its new position.
extern "C" int SetScrollInfo(HWND hwnd, int which, LPCSCROLLINFO info, BOOL redraw) {
  if (!info) return 0;
  if (which == SB_CTL) {
    return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  }
  auto window = LocalWindow(hwnd);
  if (!window || (which != SB_HORZ && which != SB_VERT)) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  int pos;
  {
    Session& session = CurrentSession();
    std::lock_guard lock(session.lock);
    SCROLLINFO& bar = window->bars[which];
    // Setting cbSize marks the bar as set up; GetScrollInfo refuses a bar whose cbSize is still 0.
    bar.cbSize = sizeof bar;
    Apply(bar, *info);
    pos = bar.nPos;
  }
  // Only the bar's strip is invalidated, without erasing, and only when the window has that bar.
  if (redraw) {
    RECT strip = which == SB_VERT ? VerticalBarStrip(hwnd) : HorizontalBarStrip(hwnd);
    if (!IsRectEmpty(&strip)) InvalidateRect(hwnd, &strip, FALSE);
  }
  return pos;
}

extern "C" BOOL GetScrollInfo(HWND hwnd, int which, LPSCROLLINFO info) {
  if (!info) return FALSE;
  if (which == SB_CTL) return SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
  auto window = LocalWindow(hwnd);
  if (!window || (which != SB_HORZ && which != SB_VERT)) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  const SCROLLINFO& bar = window->bars[which];
  if (!bar.cbSize) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return FALSE;  // nothing set the bar up
  }
  Copy(bar, *info);
  return TRUE;
}

// Reads the old position first and answers it; if that read fails the answer is 0. The set runs
// either way.
extern "C" int SetScrollPos(HWND hwnd, int which, int pos, BOOL redraw) {
  SCROLLINFO before{sizeof before, SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, which, &before);
  SCROLLINFO in{sizeof in, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, which, &in, redraw);
  return before.nPos;
}

extern "C" int GetScrollPos(HWND hwnd, int which) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, which, &info) ? info.nPos : 0;
}

// Answers TRUE whatever SetScrollInfo did.
extern "C" BOOL SetScrollRange(HWND hwnd, int which, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO in{sizeof in, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, which, &in, redraw);
  return TRUE;
}

extern "C" BOOL GetScrollRange(HWND hwnd, int which, LPINT minPos, LPINT maxPos) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, which, &info)) return FALSE;
  if (minPos) *minPos = info.nMin;
  if (maxPos) *maxPos = info.nMax;
  return TRUE;
}
