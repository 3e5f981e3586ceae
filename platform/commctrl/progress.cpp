// The "msctls_progress32" class: a range, a position and a step; drawn as a flat frame filled
// in the highlight colour up to the position (in blocks, or smooth with PBS_SMOOTH), across or
// upwards with PBS_VERTICAL. Stepping past the end starts over at the beginning.
#include <algorithm>

#include "commctrl/cc_procs.h"
#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_bounds.h"
#include "gwes/controls/ctl_common.h"

namespace zb::cc {
namespace {

using zb::wm::RangeNumber;
using zb::wm::RangeSum;
using zb::wm::WithinRange;

// The range starts at 0 to 100 with a step of 10, and SetPos keeps pos inside it. A colour left at
// CLR_DEFAULT is replaced by a system colour each time the control paints.
struct Progress {
  int low = 0, high = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

// Fills and frames the whole client, then fills the part of the inside, 2 pixels in, that matches
// the position. For example, with a length of 100, a range of 0 to 200 and a position of 50, 25
// pixels are filled.
void Paint(HWND hwnd, const Progress& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  zb::wm::Fill(dc, client, p.back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : p.back);
  zb::wm::Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME));
  RECT inside = client;
  InflateRect(&inside, -2, -2);
  const bool vertical = (style & PBS_VERTICAL) != 0;
  const int length = vertical ? inside.bottom - inside.top : inside.right - inside.left;
  // A span of at least 1 keeps an empty range (low equal to high) from dividing by zero.
  const int span = std::max(p.high - p.low, 1);
  const int filled = static_cast<int>(static_cast<int64_t>(length) * (WithinRange(p.pos, p.low, p.high) - p.low) / span);
  const COLORREF colour = p.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p.bar;
  const int breadth = vertical ? inside.right - inside.left : inside.bottom - inside.top;
  // A smooth bar is drawn as one piece. Otherwise blocks are two thirds of the breadth and 2
  // pixels apart: a breadth of 12 gives pieces 0–8, 10–18 and 20–25 when filled is 25.
  const int block = (style & PBS_SMOOTH) ? length : std::max(breadth * 2 / 3, 2);
  for (int at = 0; at < filled; at += block + ((style & PBS_SMOOTH) ? 0 : 2)) {
    const int end = std::min(at + block, filled);
    // A vertical bar fills upwards from the bottom edge.
    const RECT piece = vertical ? RECT{inside.left, inside.bottom - end, inside.right, inside.bottom - at}
                                : RECT{inside.left + at, inside.top, inside.left + end, inside.bottom};
    zb::wm::Fill(dc, piece, colour);
  }
  EndPaint(hwnd, &ps);
}

// Returns the previous position and repaints only when the clamped position actually changed.
int SetPos(HWND hwnd, Progress& p, int pos) {
  const int previous = p.pos;
  p.pos = WithinRange(pos, p.low, p.high);
  if (p.pos != previous) InvalidateRect(hwnd, nullptr, TRUE);
  return previous;
}

LRESULT SetRange(HWND hwnd, Progress& p, int low, int high) {
  // The old range is packed into two 16-bit halves, so values outside 16 bits do not come back
  // whole.
  const LRESULT previous = MAKELRESULT(static_cast<WORD>(p.low), static_cast<WORD>(p.high));
  p.low = RangeNumber(low);
  p.high = RangeNumber(high);
  // Clamps the position to the new range. The repaint below is still needed because the fill can
  // move when the range changes even though the position stays the same.
  SetPos(hwnd, p, p.pos);
  InvalidateRect(hwnd, nullptr, TRUE);
  return previous;
}

}  // namespace

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = zb::wm::StateOrMake<Progress>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  Progress& p = *state;
  switch (message) {
    case PBM_SETRANGE: return SetRange(hwnd, p, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32: return SetRange(hwnd, p, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
      if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) *range = PBRANGE{p.low, p.high};
      // A non-zero wParam asks for the low end, zero for the high end. The PBRANGE is filled only
      // when one is given.
      return wParam ? p.low : p.high;
    case PBM_SETPOS: return SetPos(hwnd, p, RangeNumber(static_cast<int>(wParam)));
    case PBM_GETPOS: return p.pos;
    case PBM_DELTAPOS: return SetPos(hwnd, p, RangeSum(p.pos, static_cast<int>(wParam)));
    case PBM_SETSTEP: {
      const int previous = p.step;
      p.step = RangeNumber(static_cast<int>(wParam));
      return previous;
    }
    case PBM_STEPIT: {
      // Worked in 64 bits so that pos + step cannot overflow. Going past high wraps around: with a
      // range of 0 to 100, a step of 30 and a position of 90, next is 120, which becomes 0 + 120 %
      // 100 = 20. A step landing exactly on high stays there.
      const int64_t next = int64_t{p.pos} + p.step, span = std::max<int64_t>(int64_t{p.high} - p.low, 1);
      return SetPos(hwnd, p, RangeNumber(next > p.high ? p.low + (next - p.low) % span : next));
    }
    case PBM_SETBARCOLOR: {
      const COLORREF previous = p.bar;
      p.bar = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case PBM_SETBKCOLOR: {
      const COLORREF previous = p.back;
      p.back = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    // Paint fills the whole client itself, so the background erase does nothing.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, p); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace zb::cc
