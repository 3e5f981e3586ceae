// The "msctls_updown32" class: two arrow halves that step a position within a range, wrapping
// with UDS_WRAP. A step is first offered to the parent as UDN_DELTAPOS (which may refuse it),
// then shown in the buddy: its text with UDS_SETBUDDYINT, or its selection when the buddy is a
// list box; the parent hears WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION.
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "commctrl/cc_procs.h"
#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_bounds.h"
#include "gwes/controls/ctl_common.h"

namespace zb::cc {
namespace {

using zb::wm::RangeNumber;

// low and high may run either way; Range orders them. Step moves by the nInc of the first accel
// entry, so the default entry gives steps of 1.
struct UpDown {
  int low = 100, high = 0;  // the platform's default range runs downward
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  WNDPROC buddyProc = nullptr;  // the buddy's own procedure, under UDS_ARROWKEYS
  int pressed = 0;              // +1 the up half, -1 the down half
  std::vector<UDACCEL> accel{{0, 1}};
};

LONG_PTR Style(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }

bool BuddyIsList(const UpDown& u) {
  char16_t name[16] = {};
  // The class name is compared without regard to case; a name longer than the buffer comes back
  // cut short.
  return u.buddy && GetClassNameW(u.buddy, name, 16) && _wcsicmp(name, u"LISTBOX") == 0;
}

// With a list buddy, the position is used as the selection index. Otherwise it is written as text:
// 26 shows as "0x001A" in base 16 and as "26" in base 10.
void ShowInBuddy(HWND hwnd, const UpDown& u) {
  if (!u.buddy || !(Style(hwnd) & UDS_SETBUDDYINT)) return;
  if (BuddyIsList(u)) {
    SendMessageW(u.buddy, LB_SETCURSEL, u.pos, 0);
    return;
  }
  // Only ASCII characters are formatted, so the text is widened one character at a time.
  char text[24];
  if (u.base == 16) {
    std::snprintf(text, sizeof text, "0x%04X", u.pos);
  } else {
    std::snprintf(text, sizeof text, "%d", u.pos);
  }
  std::u16string wide(text, text + std::char_traits<char>::length(text));
  SetWindowTextW(u.buddy, wide.c_str());
}

// The buddy's value, when it shows one.
void ReadBuddy(UpDown& u) {
  // A list with no selection, or an empty text, leaves pos as it was. strtol in base 16 accepts
  // the "0x" prefix, so "0x001A" reads back as 26. A text with anything left after the number,
  // such as "12a" in base 10, changes nothing.
  if (!u.buddy) return;
  if (BuddyIsList(u)) {
    const LRESULT selection = SendMessageW(u.buddy, LB_GETCURSEL, 0, 0);
    if (selection >= 0) u.pos = static_cast<int>(selection);
    return;
  }
  const std::u16string text = zb::wm::WindowText(u.buddy);
  if (text.empty()) return;
  std::string narrow(text.begin(), text.end());
  long value = 0;
  char* end = nullptr;
  value = std::strtol(narrow.c_str(), &end, u.base == 16 ? 16 : 10);
  if (end && *end == 0) u.pos = RangeNumber(value);
}

// This orders the two ends so that lo <= hi, however the range runs.
void Range(const UpDown& u, int* lo, int* hi) {
  *lo = std::min(u.low, u.high);
  *hi = std::max(u.low, u.high);
}

// One step up (+1) or down (-1), as the user asks it.
void Step(HWND hwnd, UpDown& u, int direction) {
  // Reading the buddy first makes any edit the user typed there the starting point. A list buddy
  // replaces the range with 0 to count-1, or 0 to 0 when the list is empty.
  ReadBuddy(u);
  if (BuddyIsList(u)) {
    u.low = 0;
    u.high = std::max<int>(static_cast<int>(SendMessageW(u.buddy, LB_GETCOUNT, 0, 0)) - 1, 0);
  }
  // "Up" moves toward the range's second value, whichever way it runs.
  const int delta = RangeNumber(int64_t{u.high >= u.low ? direction : -direction} * u.accel.front().nInc);
  NMUPDOWN n{};
  n.iPos = u.pos;
  n.iDelta = delta;
  if (zb::wm::NotifyParent(hwnd, UDN_DELTAPOS, &n.hdr)) return;  // the parent refused it
  int lo, hi;
  Range(u, &lo, &hi);
  // The parent may have changed n.iDelta, so the sum uses it. In the range 0 to 10, position 10
  // plus 1 gives 11. That becomes 0 under UDS_WRAP and stays 10 without it. An overshoot jumps to
  // the opposite end rather than wrapping around by the remainder.
  int next = zb::wm::RangeSum(u.pos, n.iDelta);
  if (next > hi) next = (Style(hwnd) & UDS_WRAP) ? lo : hi;
  if (next < lo) next = (Style(hwnd) & UDS_WRAP) ? hi : lo;
  u.pos = next;
  ShowInBuddy(hwnd, u);
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, u.pos),
                 reinterpret_cast<LPARAM>(hwnd));
}

// The up-downs whose buddies take their arrow keys (UDS_ARROWKEYS), by buddy.
struct Buddies {
  // BuddyKeys receives only the buddy's handle, so this map leads from the buddy back to its
  // up-down. The mutex guards the map against use from several threads.
  std::mutex lock;
  std::map<HWND, HWND> upDownOf;
};
Buddies& TheBuddies() {
  // Made on first use and never deleted by this code.
  static Buddies* b = new Buddies;
  return *b;
}

HWND UpDownOf(HWND buddy) {
  Buddies& b = TheBuddies();
  std::lock_guard lock(b.lock);
  auto it = b.upDownOf.find(buddy);
  return it == b.upDownOf.end() ? nullptr : it->second;
}

// A missing up-down or saved procedure falls back to DefWindowProcW. WM_GETDLGCODE adds
// DLGC_WANTARROWS so that dialog navigation leaves the arrow keys to the buddy. Up and Down are
// consumed as steps; other keys pass to the buddy's own procedure. WM_DESTROY drops the map entry
// before passing the message on.
LRESULT CALLBACK BuddyKeys(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = UpDownOf(buddy);
  auto u = hwnd ? zb::wm::StateOf<UpDown>(hwnd) : nullptr;
  if (!u || !u->buddyProc) return DefWindowProcW(buddy, message, wParam, lParam);
  const WNDPROC own = u->buddyProc;
  if (message == WM_GETDLGCODE) return CallWindowProcW(own, buddy, message, wParam, lParam) | DLGC_WANTARROWS;
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    Step(hwnd, *u, wParam == VK_UP ? 1 : -1);
    return 0;
  }
  if (message == WM_DESTROY) {
    Buddies& b = TheBuddies();
    std::lock_guard lock(b.lock);
    b.upDownOf.erase(buddy);
  }
  return CallWindowProcW(own, buddy, message, wParam, lParam);
}

void Attach(HWND hwnd, UpDown& u, HWND buddy) {
  u.buddy = buddy;
  if (!buddy) return;
  const LONG_PTR style = Style(hwnd);
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    // The up-down sits at the buddy's edge, as high as it, and the buddy gives up that width.
    RECT b;
    // The window rectangle is in screen coordinates, while MoveWindow places a child in its
    // parent's client coordinates. Subtracting the parent's client origin converts one to the
    // other.
    GetWindowRect(buddy, &b);
    HWND parent = GetParent(buddy);
    POINT origin{0, 0};
    if (parent) ClientToScreen(parent, &origin);
    OffsetRect(&b, -origin.x, -origin.y);
    RECT self;
    GetWindowRect(hwnd, &self);
    const int width = std::max<int>(self.right - self.left, GetSystemMetrics(SM_CXVSCROLL));
    const bool right = (style & UDS_ALIGNRIGHT) != 0;
    // For example, take a buddy from 10 to 110 with a 16-pixel up-down under UDS_ALIGNRIGHT. The
    // up-down goes to 94 and the buddy keeps 84 pixels from 10.
    MoveWindow(hwnd, right ? b.right - width : b.left, b.top, width, b.bottom - b.top, TRUE);
    MoveWindow(buddy, right ? b.left : b.left + width, b.top, std::max<int>(b.right - b.left - width, 0), b.bottom - b.top, TRUE);
  }
  if ((style & UDS_ARROWKEYS) && !BuddyIsList(u)) {
    {
      Buddies& b = TheBuddies();
      std::lock_guard lock(b.lock);
      // The entry is written before the procedure is swapped, so the first message BuddyKeys
      // receives finds it.
      b.upDownOf[buddy] = hwnd;
    }
    u.buddyProc = reinterpret_cast<WNDPROC>(SetWindowLongW(buddy, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyKeys)));
  }
  // A list keeps the choice it has: the up-down starts from it rather than overwrite it.
  if (BuddyIsList(u))
    ReadBuddy(u);
  else
    ShowInBuddy(hwnd, u);
}

// +1 is the top half, or the right half under UDS_HORZ. With an odd size, mid rounds down.
RECT Half(HWND hwnd, int direction) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (Style(hwnd) & UDS_HORZ) {
    const int mid = (r.left + r.right) / 2;
    return direction > 0 ? RECT{mid, r.top, r.right, r.bottom} : RECT{r.left, r.top, mid, r.bottom};
  }
  const int mid = (r.top + r.bottom) / 2;
  return direction > 0 ? RECT{r.left, r.top, r.right, mid} : RECT{r.left, mid, r.right, r.bottom};
}

void Paint(HWND hwnd, const UpDown& u) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const bool enabled = IsWindowEnabled(hwnd);
  const COLORREF ink = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  const bool horizontal = (Style(hwnd) & UDS_HORZ) != 0;
  for (int direction : {1, -1}) {
    const RECT half = Half(hwnd, direction);
    const bool pushed = u.pressed == direction;
    zb::wm::Fill(dc, half, pushed ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
    zb::wm::Frame(dc, half, ink);
    const COLORREF mark = pushed ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink;
    if (horizontal) {
      zb::wm::SideArrow(dc, half, direction > 0, mark);
    } else {
      zb::wm::Arrow(dc, half, direction > 0, mark);
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT Handle(HWND hwnd, UpDown& u, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // UDS_AUTOBUDDY takes the window just before this one in the z-order.
      if (Style(hwnd) & UDS_AUTOBUDDY) Attach(hwnd, u, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETBUDDY: {
      HWND previous = u.buddy;
      Attach(hwnd, u, reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(u.buddy);
    case UDM_SETRANGE:
      // LOWORD holds the maximum and HIWORD the minimum, each as a signed 16-bit value.
      // MAKELONG(100, 0) gives high 100 and low 0.
      u.high = static_cast<SHORT>(LOWORD(lParam));
      u.low = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    // Packed in the same layout, so 32-bit ends are cut to 16 bits.
    case UDM_GETRANGE: return MAKELRESULT(static_cast<WORD>(u.high), static_cast<WORD>(u.low));
    case UDM_SETRANGE32:
      u.low = RangeNumber(static_cast<int>(wParam));
      u.high = RangeNumber(static_cast<int>(lParam));
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = u.low;
      if (lParam) *reinterpret_cast<int*>(lParam) = u.high;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int previous = u.pos;
      int lo, hi;
      Range(u, &lo, &hi);
      // The new position is clamped to the ordered range and the previous one is returned. No
      // notice goes to the parent.
      u.pos = std::clamp(message == UDM_SETPOS ? static_cast<int>(static_cast<SHORT>(LOWORD(lParam))) : RangeNumber(static_cast<int>(lParam)), lo, hi);
      ShowInBuddy(hwnd, u);
      return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      // The buddy is read first, so a value typed there counts. The 16-bit form returns the
      // position in LOWORD with HIWORD zero.
      ReadBuddy(u);
      if (message == UDM_GETPOS32) return u.pos;
      return MAKELRESULT(static_cast<WORD>(u.pos), 0);
    }
    case UDM_SETBASE: {
      const int previous = u.base;
      // Any base other than 10 or 16 returns 0 and leaves the base unchanged.
      if (wParam != 10 && wParam != 16) return 0;
      u.base = static_cast<int>(wParam);
      ShowInBuddy(hwnd, u);
      return previous;
    }
    case UDM_GETBASE: return u.base;
    case UDM_SETACCEL: {
      const auto* accel = reinterpret_cast<const UDACCEL*>(lParam);
      // A null table, a count of zero, or a count that RecordCountFits rejects leaves the old
      // table in place.
      if (!accel || wParam == 0 || !zb::wm::RecordCountFits(wParam)) return FALSE;
      u.accel.assign(accel, accel + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* out = reinterpret_cast<UDACCEL*>(lParam);
      // At most wParam entries are copied, but the full count is always returned, so wParam 0 asks
      // only for the count.
      for (size_t i = 0; out && i < u.accel.size() && i < wParam; ++i) out[i] = u.accel[i];
      return static_cast<LRESULT>(u.accel.size());
    }
    case WM_LBUTTONDOWN: {
      const POINT p = zb::wm::PointOf(lParam);
      const RECT up = Half(hwnd, 1);
      // Any point outside the up half counts as the down half. Capture makes the button-up arrive
      // here even if the mouse has left the control.
      u.pressed = PtInRect(&up, p) ? 1 : -1;
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      Step(hwnd, u, u.pressed);
      return 0;
    }
    case WM_LBUTTONUP:
      // A button-up without a press here does nothing. Otherwise the parent hears SB_ENDSCROLL
      // with the final position.
      if (u.pressed) {
        u.pressed = 0;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        if (HWND parent = GetParent(hwnd))
          SendMessageW(parent, (Style(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, u.pos),
                       reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // Paint fills both halves, so erasing would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, u); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return zb::wm::WithState<UpDown, Handle>(hwnd, message, wParam, lParam);
}

}  // namespace zb::cc
