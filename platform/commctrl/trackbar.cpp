// The "msctls_trackbar32" class: a thumb on a channel over a range, with ticks. A tap on the
// channel moves a page toward it, dragging the thumb tracks it, the arrow keys move a line; each
// move tells the parent WM_HSCROLL (WM_VSCROLL for TBS_VERT) with the track bar as lParam, and
// TB_ENDTRACK closes. Custom draw is offered for the whole bar and for its parts.
#include <algorithm>
#include <utility>
#include <set>
#include <vector>

#include "commctrl/cc_procs.h"
#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_bounds.h"
#include "gwes/controls/ctl_common.h"

namespace zb::cc {
namespace {

using zb::wm::RangeNumber;
using zb::wm::Scaled;
using zb::wm::WithinRange;

// The most ticks a bar draws or keeps: a range far wider than the bar gets its automatic ticks
// spread out to this many, and TBM_SETTIC adds no more.
constexpr int64_t kMostTicks = 4096;

// low..high is the range, and SetPos keeps pos inside it. page is the step for taps and page keys,
// and line the step for arrow keys. frequency spaces the automatic ticks.
struct TrackBar {
  int low = 0, high = 100, pos = 0;
  int page = 20, line = 1, frequency = 1;
  std::set<int> ticks;  // set with TBM_SETTIC, inside the range
  bool focused = false;
  bool dragging = false;
  // During a drag, the offset along the channel from the thumb's centre to where the finger took
  // it.
  int grab = 0;
};

bool Vertical(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & TBS_VERT) != 0; }

// The channel runs through the middle, less half a thumb at each end.
RECT Channel(HWND hwnd) {
  // Worked example: a client 200 wide at scale 1 gives a channel from 7 to 193 and 4 high, about
  // the middle.
  RECT c;
  GetClientRect(hwnd, &c);
  const int thumbHalf = Scaled(5), depth = Scaled(4);
  if (Vertical(hwnd)) {
    const int x = (c.left + c.right) / 2;
    return RECT{x - depth / 2, c.top + thumbHalf + 2, x + depth / 2, c.bottom - thumbHalf - 2};
  }
  const int y = (c.top + c.bottom) / 2;
  return RECT{c.left + thumbHalf + 2, y - depth / 2, c.right - thumbHalf - 2, y + depth / 2};
}

// Never less than 1, so the divisions stay safe when low equals high or lies above it.
int Span(const TrackBar& t) { return std::max(t.high - t.low, 1); }

// The pixel along the channel of a position, and back.
int PixelOf(HWND hwnd, const TrackBar& t, int pos) {
  const RECT ch = Channel(hwnd);
  const int length = Vertical(hwnd) ? ch.bottom - ch.top : ch.right - ch.left;
  const int start = Vertical(hwnd) ? ch.top : ch.left;
  // The product is taken in 64 bits. Worked example: a channel 7..193 is 186 long, so with the
  // range 0..100, pos 50 maps to 7+93=100.
  return start + static_cast<int>(static_cast<int64_t>(length) * (WithinRange(pos, t.low, t.high) - t.low) / Span(t));
}

int PosOf(HWND hwnd, const TrackBar& t, int pixel) {
  const RECT ch = Channel(hwnd);
  const int length = std::max<int>(Vertical(hwnd) ? ch.bottom - ch.top : ch.right - ch.left, 1);
  const int start = Vertical(hwnd) ? ch.top : ch.left;
  const int64_t offset = std::clamp(pixel - start, 0, length);
  // Rounds to the nearest position, clamped to the channel's ends. Worked example: pixel 100 gives
  // offset 93, and (93*100+93)/186 = 50.
  return t.low + static_cast<int>((offset * Span(t) + length / 2) / length);
}

RECT Thumb(HWND hwnd, const TrackBar& t) {
  RECT c;
  GetClientRect(hwnd, &c);
  const int at = PixelOf(hwnd, t, t.pos), half = Scaled(5);
  // A bar lower than the thumb would be gets a thumb that fits it, its frame whole.
  const int across = Vertical(hwnd) ? c.right - c.left : c.bottom - c.top;
  // The half-thickness across the bar is Scaled(9) at most, (across-1)/2 if that is smaller, and
  // never below 1. For example, a bar 12 high gets 5, so its thumb is 10 high.
  const int reach = std::max(std::min<int>(Scaled(9), (across - 1) / 2), 1);
  if (Vertical(hwnd)) {
    const int x = (c.left + c.right) / 2;
    return RECT{x - reach, at - half, x + reach, at + half};
  }
  const int y = (c.top + c.bottom) / 2;
  return RECT{at - half, y - reach, at + half, y + reach};
}

// The position rides in the high word only with TB_THUMBTRACK and TB_THUMBPOSITION; every other
// code sends 0. Nothing is sent when there is no parent.
void Tell(HWND hwnd, int code, int pos) {
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? pos : 0),
                 reinterpret_cast<LPARAM>(hwnd));
}

// Clamps pos into the range. An unchanged result returns early, without a repaint.
void SetPos(HWND hwnd, TrackBar& t, int pos, bool redraw) {
  pos = WithinRange(pos, t.low, t.high);
  if (pos == t.pos) return;
  t.pos = pos;
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// A move the user made: the position changes and the parent hears it.
void UserMove(HWND hwnd, TrackBar& t, int code, int pos) {
  // The parent is told even when clamping left the position where it was; for example, the left
  // arrow at low still sends TB_LINEUP.
  SetPos(hwnd, t, pos, true);
  Tell(hwnd, code, t.pos);
}

// Builds the list in this order: low, then the automatic ticks, then the TBM_SETTIC ticks, then
// high. Ticks from the two sources are simply joined.
std::vector<int> TickPositions(HWND hwnd, const TrackBar& t) {
  std::vector<int> at;
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  if (style & TBS_NOTICKS) return at;
  at.push_back(t.low);
  if (style & TBS_AUTOTICKS) {
    // The step is the larger of frequency and span/4096 rounded up. For example, a span of 10000
    // with frequency 1 gives a step of 3.
    const int64_t step = std::max<int64_t>(std::max(t.frequency, 1), (int64_t{Span(t)} + kMostTicks - 1) / kMostTicks);
    for (int64_t p = int64_t{t.low} + step; p < t.high; p += step) at.push_back(static_cast<int>(p));
  }
  at.insert(at.end(), t.ticks.begin(), t.ticks.end());
  at.push_back(t.high);
  return at;
}

// Puts the stage, the part and its rectangle into the one NMCUSTOMDRAW that Paint reuses, and
// returns the parent's reply.
LRESULT Custom(HWND hwnd, NMCUSTOMDRAW& cd, DWORD stage, DWORD_PTR part, const RECT& rc) {
  cd.dwDrawStage = stage;
  cd.dwItemSpec = part;
  cd.rc = rc;
  return zb::wm::NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.hdr);
}

void Paint(HWND hwnd, TrackBar& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd);
  // The background takes the parent's WM_CTLCOLORSTATIC brush.
  FillRect(dc, &client, zb::wm::ParentColours(hwnd, dc, nullptr, WM_CTLCOLORSTATIC));
  NMCUSTOMDRAW cd{};
  cd.hdc = dc;
  cd.uItemState = (t.focused ? CDIS_FOCUS : 0) | (enabled ? 0 : CDIS_DISABLED);
  // CDRF_SKIPDEFAULT on the whole bar skips every part and the focus rectangle. Calls for each
  // part happen only when the parent asked with CDRF_NOTIFYITEMDRAW.
  const LRESULT whole = Custom(hwnd, cd, CDDS_PREPAINT, 0, client);
  if (!(whole & CDRF_SKIPDEFAULT)) {
    const COLORREF ink = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
    const RECT channel = Channel(hwnd), thumb = Thumb(hwnd, t);
    struct Part {
      DWORD_PTR id;
      RECT rect;
    };
    // The ticks are drawn first, then the channel, then the thumb on top.
    const Part parts[] = {{TBCD_TICS, client}, {TBCD_CHANNEL, channel}, {TBCD_THUMB, thumb}};
    for (const Part& part : parts) {
      const LRESULT own = (whole & CDRF_NOTIFYITEMDRAW) ? Custom(hwnd, cd, CDDS_ITEMPREPAINT, part.id, part.rect) : 0;
      if (!(own & CDRF_SKIPDEFAULT)) {
        if (part.id == TBCD_TICS) {
          // Ticks under (or beside) the channel, and above it too with TBS_BOTH.
          for (int p : TickPositions(hwnd, t)) {
            const int at = PixelOf(hwnd, t, p);
            // Tick marks run from Scaled(11) to Scaled(14) off the centre line. They go below or
            // right by default, above or left with TBS_TOP or TBS_LEFT, and on both sides with
            // TBS_BOTH.
            const int far = Scaled(11), near = Scaled(14);
            if (Vertical(hwnd)) {
              const int x = (client.left + client.right) / 2;
              if (!(style & TBS_LEFT) || (style & TBS_BOTH)) zb::wm::Fill(dc, RECT{x + far, at, x + near, at + 1}, ink);
              if ((style & TBS_LEFT) || (style & TBS_BOTH)) zb::wm::Fill(dc, RECT{x - near, at, x - far, at + 1}, ink);
            } else {
              const int y = (client.top + client.bottom) / 2;
              if (!(style & TBS_TOP) || (style & TBS_BOTH)) zb::wm::Fill(dc, RECT{at, y + far, at + 1, y + near}, ink);
              if ((style & TBS_TOP) || (style & TBS_BOTH)) zb::wm::Fill(dc, RECT{at, y - near, at + 1, y - far}, ink);
            }
          }
        } else if (part.id == TBCD_CHANNEL) {
          zb::wm::Fill(dc, channel, GetSysColor(COLOR_WINDOW));
          zb::wm::Frame(dc, channel, ink);
        } else if (!(style & TBS_NOTHUMB)) {
          // The thumb is filled in the highlight colour while it is being dragged.
          zb::wm::Fill(dc, thumb, t.dragging ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
          zb::wm::Frame(dc, thumb, ink);
        }
      }
      if (own & CDRF_NOTIFYPOSTPAINT) Custom(hwnd, cd, CDDS_ITEMPOSTPAINT, part.id, part.rect);
    }
    if (t.focused) {
      RECT focus = client;
      DrawFocusRect(dc, &focus);
    }
  }
  if (whole & CDRF_NOTIFYPOSTPAINT) Custom(hwnd, cd, CDDS_POSTPAINT, 0, client);
  EndPaint(hwnd, &ps);
}

LRESULT Handle(HWND hwnd, TrackBar& t, UINT message, WPARAM wParam, LPARAM lParam) {
  // For messages that take a redraw flag, it comes from wParam.
  const bool redraw = wParam != 0;
  switch (message) {
    case TBM_GETPOS: return t.pos;
    case TBM_GETRANGEMIN: return t.low;
    case TBM_GETRANGEMAX: return t.high;
    case TBM_SETPOS: SetPos(hwnd, t, RangeNumber(static_cast<LONG>(lParam)), redraw); return 0;
    case TBM_SETRANGE:
      // The range packs two signed 16-bit halves. For example, MAKELPARAM(-10, 50) gives low -10
      // and high 50.
      t.low = static_cast<SHORT>(LOWORD(lParam));
      t.high = static_cast<SHORT>(HIWORD(lParam));
      // The page resets to a fifth of the span, and never below 1; for the example above that is
      // 12.
      t.page = std::max(Span(t) / 5, 1);
      // Clamps the position into the new range; the redraw flag alone decides the repaint.
      SetPos(hwnd, t, t.pos, false);
      if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      (message == TBM_SETRANGEMIN ? t.low : t.high) = RangeNumber(static_cast<LONG>(lParam));
      SetPos(hwnd, t, t.pos, false);
      if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTIC:
      // Only points strictly inside the range are accepted, since the ends are always ticks, and
      // the count is capped. A repeated value collapses in the set, but the call still returns
      // TRUE.
      if (lParam <= t.low || lParam >= t.high || static_cast<int64_t>(t.ticks.size()) >= kMostTicks) return FALSE;
      t.ticks.insert(static_cast<int>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TBM_CLEARTICS:
      t.ticks.clear();
      if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // The count includes both ends.
    case TBM_GETNUMTICS: return (GetWindowLongW(hwnd, GWL_STYLE) & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(TickPositions(hwnd, t).size());
    case TBM_GETTIC: {
      auto it = t.ticks.begin();
      // Indexes only the TBM_SETTIC ticks, in ascending order, and gives -1 outside them.
      if (!zb::wm::NamesItem(static_cast<int64_t>(wParam), t.ticks.size())) return -1;
      std::advance(it, wParam);
      return *it;
    }
    case TBM_SETTICFREQ:
      t.frequency = std::max(RangeNumber(static_cast<LONG>(wParam)), 1);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // The page and line setters return the previous size.
    case TBM_SETPAGESIZE: return std::exchange(t.page, RangeNumber(static_cast<LONG>(lParam)));
    case TBM_GETPAGESIZE: return t.page;
    case TBM_SETLINESIZE: return std::exchange(t.line, RangeNumber(static_cast<LONG>(lParam)));
    case TBM_GETLINESIZE: return t.line;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = Thumb(hwnd, t);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = Channel(hwnd);
      return 0;
    case TBM_SETSEL:
    case TBM_SETSELSTART:
    case TBM_SETSELEND:
    case TBM_CLEARSEL:
      return 0;  // no selection range is shown on the device's bars
    case TBM_GETSELSTART:
    case TBM_GETSELEND:
      return -1;
    // Asks the dialog to deliver arrow keys to the bar instead of using them to move between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const POINT p = zb::wm::PointOf(lParam);
      const RECT thumb = Thumb(hwnd, t);
      if (PtInRect(&thumb, p)) {
        t.dragging = true;
        // Keeps the thumb from jumping under the finger. Later moves subtract this offset.
        t.grab = (Vertical(hwnd) ? p.y : p.x) - PixelOf(hwnd, t, t.pos);
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      // A tap on the channel moves a page toward it.
      const int towards = PosOf(hwnd, t, Vertical(hwnd) ? p.y : p.x);
      // Moves at most a page, and never past the tapped spot. For example, with pos 50 and page
      // 20, a tap at 40 gives 40 and a tap at 10 gives 30. TB_ENDTRACK follows every tap.
      if (towards < t.pos) UserMove(hwnd, t, TB_PAGEUP, std::max(t.pos - t.page, towards));
      else if (towards > t.pos) UserMove(hwnd, t, TB_PAGEDOWN, std::min(t.pos + t.page, towards));
      Tell(hwnd, TB_ENDTRACK, 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (t.dragging) {
        const POINT p = zb::wm::PointOf(lParam);
        const int pos = PosOf(hwnd, t, (Vertical(hwnd) ? p.y : p.x) - t.grab);
        // TB_THUMBTRACK is sent only when the position actually changes.
        if (pos != t.pos) UserMove(hwnd, t, TB_THUMBTRACK, pos);
      }
      return 0;
    case WM_LBUTTONUP:
      if (t.dragging) {
        t.dragging = false;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        // The release reports the final position with TB_THUMBPOSITION, then closes with
        // TB_ENDTRACK.
        Tell(hwnd, TB_THUMBPOSITION, t.pos);
        Tell(hwnd, TB_ENDTRACK, 0);
      }
      return 0;
    case WM_KEYDOWN: {
      // Left and up lower the position; right and down raise it, as on the platform.
      int code = -1, pos = t.pos;
      switch (wParam) {
        case VK_LEFT: case VK_UP: code = TB_LINEUP; pos -= t.line; break;
        case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; pos += t.line; break;
        case VK_PRIOR: code = TB_PAGEUP; pos -= t.page; break;
        case VK_NEXT: code = TB_PAGEDOWN; pos += t.page; break;
        case VK_HOME: code = TB_TOP; pos = t.low; break;
        case VK_END: code = TB_BOTTOM; pos = t.high; break;
        default: return 0;
      }
      UserMove(hwnd, t, code, pos);
      return 0;
    }
    case WM_KEYUP:
      // Releasing any of the navigation keys closes with TB_ENDTRACK, so each press and release
      // forms one track.
      if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        Tell(hwnd, TB_ENDTRACK, 0);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t.focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE:
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, t); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// The window procedure for the class. WithState gives Handle the TrackBar that belongs to this
// window.
LRESULT CALLBACK TrackBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return zb::wm::WithState<TrackBar, Handle>(hwnd, message, wParam, lParam);
}

}  // namespace zb::cc
