// The list view under the stylus and keys: a tap selects its row (and flips a check box tapped
// on its image), a second tap in time activates, a press that moves starts a drag the parent
// may take (LVN_BEGINDRAG); arrows move the selection, space flips a check, Enter activates.
// Every key is first offered to the parent as LVN_KEYDOWN.
#include <algorithm>
#include <utility>

#include "commctrl/listview_state.h"
#include "gwes/controls/ctl_common.h"

namespace zb::cc {
namespace {

using zb::wm::PointOf;

int Count(const ListView& lv) { return static_cast<int>(lv.items.size()); }

// Builds the activation record for the parent. The item's lParam is filled only for an index in
// range, so a click on empty space (item -1) reports an lParam of zero.
LRESULT Activation(HWND hwnd, ListView& lv, UINT code, int item, POINT at) {
  NMITEMACTIVATE n{};
  n.iItem = item;
  n.ptAction = at;
  if (item >= 0 && item < Count(lv)) n.lParam = lv.items[item].lParam;
  n.uKeyFlags = 0;
  return Notify(hwnd, code, &n.hdr);
}

// NextItem from -1 scans upward from row 0 for the first focused row. It gives -1 when no row has
// focus.
int FocusedItem(const ListView& lv) { return NextItem(lv, -1, LVNI_FOCUSED); }

void ToggleCheck(HWND hwnd, ListView& lv, int index) {
  if (!(lv.exStyle & LVS_EX_CHECKBOXES) || index < 0 || index >= Count(lv)) return;
  // The state image index sits in the state's bits 12 and up. Image 2 becomes 1 and any other
  // value, including 0, becomes 2. For example, 1 goes to 2, and 2 goes back to 1.
  const UINT image = (lv.items[index].state & LVIS_STATEIMAGEMASK) >> 12;
  ChangeState(hwnd, lv, index, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

void MoveTo(HWND hwnd, ListView& lv, int index) {
  if (Count(lv) == 0) return;
  // The clamp keeps every key move in range. With 5 rows and focus on row 4, VK_DOWN asks for 5
  // and lands on 4.
  index = std::clamp(index, 0, Count(lv) - 1);
  SelectOnly(hwnd, lv, index);
  EnsureVisible(hwnd, lv, index, false);
}

void Key(HWND hwnd, ListView& lv, UINT vk, LPARAM flags) {
  NMLVKEYDOWN key{};
  key.wVKey = static_cast<WORD>(vk);
  key.flags = static_cast<UINT>(flags);
  // The parent's answer is not used, so the key below is handled either way.
  Notify(hwnd, LVN_KEYDOWN, &key.hdr);
  const int focus = FocusedItem(lv);
  // A page step is one row less than a page, and at least 1. If 10 rows fit, Page Down moves 9; if
  // only 1 fits, it moves 1.
  const int page = std::max(PageRows(hwnd, lv) - 1, 1);
  switch (vk) {
    // With no focused row, Up, Down and Page Up all reach row 0. Down gets there because -1 + 1 is
    // 0, and Page Up because the clamp lifts a negative index to 0.
    case VK_UP: MoveTo(hwnd, lv, focus < 0 ? 0 : focus - 1); break;
    case VK_DOWN: MoveTo(hwnd, lv, focus + 1); break;
    case VK_HOME: MoveTo(hwnd, lv, 0); break;
    case VK_END: MoveTo(hwnd, lv, Count(lv) - 1); break;
    case VK_PRIOR: MoveTo(hwnd, lv, focus - page); break;
    case VK_NEXT: MoveTo(hwnd, lv, focus < 0 ? page : focus + page); break;
    case VK_SPACE:
      // With check boxes, Space flips the focused row's check and leaves the selection alone.
      // ToggleCheck ignores a focus of -1.
      if (lv.exStyle & LVS_EX_CHECKBOXES) ToggleCheck(hwnd, lv, focus);
      else if (focus >= 0) SelectOnly(hwnd, lv, focus);
      break;
    case VK_RETURN: {
      NMHDR header{};
      Notify(hwnd, NM_RETURN, &header);
      if (focus >= 0) {
        // A key has no stylus point, so the row's top-left corner stands in as the action point.
        const RECT row = RowRect(hwnd, lv, focus);
        Activation(hwnd, lv, LVN_ITEMACTIVATE, focus, POINT{row.left, row.top});
      }
      break;
    }
    default: break;
  }
}

void Scroll(HWND hwnd, ListView& lv, WPARAM wParam) {
  const int page = PageRows(hwnd, lv);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: SetTop(hwnd, lv, lv.top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, lv, lv.top + 1); break;
    case SB_PAGEUP: SetTop(hwnd, lv, lv.top - page); break;
    case SB_PAGEDOWN: SetTop(hwnd, lv, lv.top + page); break;
    case SB_THUMBTRACK:
    // The thumb's position is taken as a row index, because ShowTop sets the bar's range to the
    // row count with its position at the top row.
    case SB_THUMBPOSITION: SetTop(hwnd, lv, static_cast<SHORT>(HIWORD(wParam))); break;
    case SB_TOP: SetTop(hwnd, lv, 0); break;
    // Count is past the last valid top. SetTop clamps it to count minus a page, which shows the
    // last full page.
    case SB_BOTTOM: SetTop(hwnd, lv, Count(lv)); break;
    default: break;
  }
}

void ScrollAcross(HWND hwnd, ListView& lv, WPARAM wParam) {
  const RECT area = RowsArea(hwnd, lv);
  // One line across is 8 scaled pixels, and one page is the width of the rows' area.
  const int page = area.right - area.left, line = zb::wm::Scaled(8);
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: SetLeft(hwnd, lv, lv.xOffset - line); break;
    case SB_LINERIGHT: SetLeft(hwnd, lv, lv.xOffset + line); break;
    case SB_PAGELEFT: SetLeft(hwnd, lv, lv.xOffset - page); break;
    case SB_PAGERIGHT: SetLeft(hwnd, lv, lv.xOffset + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetLeft(hwnd, lv, static_cast<SHORT>(HIWORD(wParam))); break;
    case SB_LEFT: SetLeft(hwnd, lv, 0); break;
    case SB_RIGHT: SetLeft(hwnd, lv, TotalWidth(lv, hwnd)); break;
    default: break;
  }
}

int Hit(HWND hwnd, ListView& lv, POINT p, UINT* flags) {
  // The hit test is sent to this same window, so the control's LVM_HITTEST handler does the work.
  // Its flags are copied out to the caller.
  LVHITTESTINFO info{p, 0, -1, 0};
  const int index = static_cast<int>(SendMessageW(hwnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  *flags = info.flags;
  return index;
}

// The pressed row was held: the stylus is the gesture's from here, and the parent hears of it.
LRESULT Held(HWND hwnd, ListView& lv) {
  // Clearing pressed here means the later button-up finds no pressed row, so it neither clicks nor
  // drags.
  const int pressed = std::exchange(lv.pressed, -1);
  if (GetCapture() == hwnd) ReleaseCapture();
  lv.hold.Notify(hwnd, static_cast<DWORD>(pressed));
  return 0;
}

}  // namespace

LRESULT ListViewInput(HWND hwnd, ListView& lv, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p = PointOf(lParam);
      // The list takes focus first, so NM_SETFOCUS reaches the parent before this press's
      // notifications.
      SetFocus(hwnd);
      // When the bar takes the press, no row is hit-tested.
      if (lv.bar.PressOwn(hwnd, p)) return 0;
      UINT flags = 0;
      const int index = Hit(hwnd, lv, p, &flags);
      // A press on no row deselects every row one at a time, each with its own change
      // notifications. It then reports NM_CLICK with item -1.
      if (index < 0) {
        for (int i = 0; i < Count(lv); ++i)
          if (lv.items[i].state & LVIS_SELECTED) ChangeState(hwnd, lv, i, 0, LVIS_SELECTED);
        Activation(hwnd, lv, NM_CLICK, -1, p);
        return 0;
      }
      // A tap on the check box image flips the check and still selects the row, or activates it on
      // a double click.
      if (flags & LVHT_ONITEMSTATEICON) ToggleCheck(hwnd, lv, index);
      // A double click reports and activates without reselecting, arming a press or taking
      // capture.
      if (message == WM_LBUTTONDBLCLK) {
        Activation(hwnd, lv, NM_DBLCLK, index, p);
        Activation(hwnd, lv, LVN_ITEMACTIVATE, index, p);
        return 0;
      }
      SelectOnly(hwnd, lv, index);
      lv.pressed = index;
      lv.pressAt = p;
      lv.dragStarted = false;
      lv.hold.Press(hwnd, p);
      // Capture keeps moves and the release coming here even when the stylus leaves the window.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT p = PointOf(lParam);
      if (lv.bar.MoveOwn(hwnd, p)) return 0;
      if (lv.hold.Move(hwnd, p)) return Held(hwnd, lv);
      // The drag threshold is the double-click width, tested on each axis. With a threshold of 4,
      // a press at (10,10) that moves to (15,10) begins the drag. The drag is announced once per
      // press and carries the press point.
      const int slop = GetSystemMetrics(SM_CXDOUBLECLK);
      if (lv.pressed >= 0 && !lv.dragStarted &&
          (std::abs(p.x - lv.pressAt.x) > slop || std::abs(p.y - lv.pressAt.y) > slop)) {
        lv.dragStarted = true;
        NotifyItem(hwnd, LVN_BEGINDRAG, lv.pressed, 0, lv.pressAt);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT p = PointOf(lParam);
      if (lv.bar.ReleaseOwn(hwnd, p)) return 0;
      // A hold recognised at the release ends the gesture through Held, which clears the pressed
      // row.
      if (lv.hold.Release(hwnd)) {
        lv.hold.Reset();  // recognised with the release: nothing is clicked
        return Held(hwnd, lv);
      }
      if (GetCapture() == hwnd) ReleaseCapture();
      // The pressed row is read and cleared before any notification is sent to the parent.
      const int pressed = lv.pressed;
      lv.pressed = -1;
      if (lv.hold.fired()) {
        lv.hold.Reset();  // the hold was the gesture; the release clicks nothing
        return 0;
      }
      // A press that became a drag clicks nothing. One-click activation sends LVN_ITEMACTIVATE
      // after NM_CLICK.
      if (pressed >= 0 && !lv.dragStarted) {
        Activation(hwnd, lv, NM_CLICK, pressed, p);
        if (lv.exStyle & LVS_EX_ONECLICKACTIVATE) Activation(hwnd, lv, LVN_ITEMACTIVATE, pressed, p);
      }
      return 0;
    }
    case WM_TIMER:
      if (lv.hold.Timer(hwnd, wParam)) return Held(hwnd, lv);
      // Timers that the hold does not claim go on to the default handling.
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
      Key(hwnd, lv, static_cast<UINT>(wParam), lParam);
      return 0;
    case WM_CHAR: {
      // Characters below 0x20, such as Enter or Backspace, do not search.
      if (wParam < 0x20 || Count(lv) == 0) return 0;
      const std::u16string prefix(1, static_cast<char16_t>(wParam));
      LVFINDINFOW find{LVFI_PARTIAL | LVFI_WRAP, prefix.c_str(), 0, {0, 0}, 0};
      // Type-ahead searches for the one-character prefix, starting from the focused row and
      // wrapping past the end. The search starts at -1 when no row has focus.
      const int found = static_cast<int>(SendMessageW(hwnd, LVM_FINDITEMW, FocusedItem(lv), reinterpret_cast<LPARAM>(&find)));
      if (found >= 0) MoveTo(hwnd, lv, found);
      return 0;
    }
    case WM_VSCROLL:
      Scroll(hwnd, lv, wParam);
      return 0;
    case WM_HSCROLL:
      ScrollAcross(hwnd, lv, wParam);
      return 0;
    case WM_SETFOCUS: {
      // The whole window is repainted so that the rows' look follows the focus.
      lv.focused = true;
      NMHDR header{};
      Notify(hwnd, NM_SETFOCUS, &header);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_KILLFOCUS: {
      lv.focused = false;
      NMHDR header{};
      Notify(hwnd, NM_KILLFOCUS, &header);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace zb::cc
