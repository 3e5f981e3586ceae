// The tree view under the stylus and keys: a tap on a button expands or collapses, on a state
// image flips the check, on an item selects it (a second tap on the selected label edits it
// under TVS_EDITLABELS); a held press is the context-menu gesture. Keys walk the shown items,
// open and close branches; each is first offered as TVN_KEYDOWN. Label editing puts an edit
// over the label and ends on Enter (kept), Escape (dropped) or when the edit loses the focus.
#include <algorithm>
#include <utility>

#include "commctrl/treeview_state.h"
#include "gwes/controls/ctl_common.h"

namespace zb::cc {
namespace {

using zb::wm::PointOf;

LRESULT NotifyPlain(HWND hwnd, UINT code) {
  NMHDR header{};
  return zb::wm::NotifyParent(hwnd, code, &header);
}

// Only under TVS_CHECKBOXES. State image 2 turns to 1, and any other index, including none, turns
// to 2.
void ToggleCheck(HWND hwnd, TreeView& tv, TvNode* node) {
  if (!node || !(GetWindowLongW(hwnd, GWL_STYLE) & TVS_CHECKBOXES)) return;
  const UINT image = (node->state & TVIS_STATEIMAGEMASK) >> 12;
  node->state = (node->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Goes through TVM_HITTEST so taps use the same part rules as the message; returns null when no
// live item is hit.
TvNode* Hit(HWND hwnd, TreeView& tv, POINT p, UINT* flags) {
  TVHITTESTINFO info{p, 0, nullptr};
  SendMessageW(hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  *flags = info.flags;
  return NodeOf(tv, info.hItem, false);
}

// Moves over the rows as they stand before the move; go clamps its target to the first or last
// row.
void Key(HWND hwnd, TreeView& tv, UINT vk, LPARAM flags) {
  NMTVKEYDOWN key{};
  key.wVKey = static_cast<WORD>(vk);
  key.flags = static_cast<UINT>(flags);
  zb::wm::NotifyParent(hwnd, TVN_KEYDOWN, &key.hdr);
  const std::vector<TvNode*> rows = VisibleRows(tv);
  if (rows.empty()) return;
  TvNode* node = tv.selected;
  const int row = node ? RowOf(tv, node) : -1;
  // The page step is PageRows minus one, at least 1: with 10 rows, row 8 selected and PageRows 5,
  // Page Down asks for 12 and lands on 9.
  const int page = std::max(PageRows(hwnd, tv) - 1, 1);
  auto go = [&](int to) { Select(hwnd, tv, rows[std::clamp(to, 0, static_cast<int>(rows.size()) - 1)], TVC_BYKEYBOARD); };
  switch (vk) {
    // With nothing selected row is -1, so Up and Down both reach the first row.
    case VK_UP: go(row < 0 ? 0 : row - 1); break;
    case VK_DOWN: go(row + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(static_cast<int>(rows.size()) - 1); break;
    case VK_PRIOR: go(row - page); break;
    case VK_NEXT: go(row + page); break;
    // Left collapses an open item; on a closed one it moves to the parent unless the item is
    // top-level.
    case VK_LEFT:
      if (!node) break;
      if (node->state & TVIS_EXPANDED) {
        Expand(hwnd, tv, node, TVE_COLLAPSE, true);
      } else if (node->parent != &tv.root) {
        Select(hwnd, tv, node->parent, TVC_BYKEYBOARD);
      }
      break;
    case VK_RIGHT:
      if (!node) break;
      if (!(node->state & TVIS_EXPANDED)) {
        Expand(hwnd, tv, node, TVE_EXPAND, true);
      } else if (!node->kids.empty()) {
        Select(hwnd, tv, node->kids.front().get(), TVC_BYKEYBOARD);
      }
      break;
    case VK_RETURN: NotifyPlain(hwnd, NM_RETURN); break;
    case VK_SPACE: ToggleCheck(hwnd, tv, node); break;
    case VK_F2:
      // Sent as a message so F2 takes the same path as a program's TVM_EDITLABELW.
      if (node) SendMessageW(hwnd, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(node->handle()));
      break;
    default: break;
  }
}

// Finds the tree as the edit's parent; once the state or the saved procedure is gone, messages go
// to DefWindowProcW.
LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND tree = GetParent(edit);
  auto tv = TreeViewOf(tree);
  if (!tv || !tv->editProc) return DefWindowProcW(edit, message, wParam, lParam);
  const WNDPROC own = tv->editProc;
  switch (message) {
    // Asks for all keys so a dialog leaves Enter and Escape to the edit, where they end editing.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProcW(own, edit, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // Escape drops the typed text and Enter keeps it.
        EndEdit(tree, *tv, wParam == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == u'\r' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS:
      // The edit handles its own focus loss first; editing then ends with the text kept.
      CallWindowProcW(own, edit, message, wParam, lParam);
      EndEdit(tree, *tv, false);
      return 0;
    default:
      break;
  }
  return CallWindowProcW(own, edit, message, wParam, lParam);
}

// The pressed item was held: the stylus is the gesture's from here, and the parent hears of it.
LRESULT Held(HWND hwnd, TreeView& tv) {
  TvNode* pressed = std::exchange(tv.pressed, nullptr);
  if (GetCapture() == hwnd) ReleaseCapture();
  // Passes the held item's handle, or 0 when no live item was pressed.
  tv.hold.Notify(hwnd, pressed ? static_cast<DWORD>(reinterpret_cast<uintptr_t>(pressed->handle())) : 0);
  return 0;
}

}  // namespace

// Returns the edit window, or null when an edit is already open, the item is not shown, the parent
// refuses, the item vanishes, or the edit cannot be made.
HWND BeginEdit(HWND hwnd, TreeView& tv, TvNode* node) {
  if (!node || tv.edit) return nullptr;
  const int row = RowOf(tv, node);
  if (row < 0) return nullptr;
  SetFocus(hwnd);
  NMTVDISPINFOW info{};
  FillItem(node, info.item);
  info.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT;
  if (zb::wm::NotifyParent(hwnd, TVN_BEGINLABELEDITW, &info.hdr)) return nullptr;  // refused
  // The parent's handler may have deleted the item during the notification.
  if (!tv.live.count(node)) return nullptr;
  Show(hwnd, tv, node);
  // Show may have expanded ancestors or scrolled, so the row is looked up again.
  const TvParts p = PartsOf(hwnd, tv, node, RowOf(tv, node));
  RECT r = p.label;
  // In a tree that never scrolls sideways the edit keeps to the rows, and a wrapped label is
  // edited wrapped, over its row's lines.
  const bool wraps = (GetWindowLongW(hwnd, GWL_STYLE) & TVS_NOHSCROLL) != 0;
  // Without wrapping the edit reaches at least the right edge of the rows, and further when the
  // label plus a margin runs past it.
  r.right = wraps ? RowsArea(hwnd, tv).right : std::max<LONG>(r.right + zb::wm::Scaled(20), RowsArea(hwnd, tv).right);
  // Multiline only when the label actually wraps onto more than one line.
  const DWORD shape = wraps && node->lines > 1 ? (ES_MULTILINE | ES_AUTOVSCROLL) : ES_AUTOHSCROLL;
  // Set before the edit exists; cleared again if creating it fails.
  tv.editing = node;
  tv.edit = CreateWindowExW(0, u"EDIT", TextOf(hwnd, tv, node).c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | shape, r.left,
                            r.top, r.right - r.left, r.bottom - r.top, hwnd, nullptr, nullptr, nullptr);
  if (!tv.edit) {
    tv.editing = nullptr;
    return nullptr;
  }
  SendMessageW(tv.edit, WM_SETFONT, reinterpret_cast<WPARAM>(tv.font), FALSE);
  // The edit's own procedure is kept in tv.editProc for EditProc to forward to and for EndEdit to
  // put back.
  tv.editProc = reinterpret_cast<WNDPROC>(SetWindowLongW(tv.edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  SetFocus(tv.edit);
  SendMessageW(tv.edit, EM_SETSEL, 0, -1);
  return tv.edit;
}

// Returns false when no edit is open. tv.edit and tv.editing are cleared first, so a call that
// arrives while the edit is torn down finds nothing to end.
bool EndEdit(HWND hwnd, TreeView& tv, bool cancel) {
  if (!tv.edit) return false;
  HWND edit = std::exchange(tv.edit, nullptr);
  TvNode* node = std::exchange(tv.editing, nullptr);
  const std::u16string typed = zb::wm::WindowText(edit);
  // The edit goes first, so the focus it gives up does not end the edit a second time.
  SetWindowLongW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(tv.editProc));
  tv.editProc = nullptr;
  // The focus returns to the tree before the edit is destroyed.
  if (GetFocus() == edit) SetFocus(hwnd);
  DestroyWindow(edit);
  // An item deleted meanwhile gets no TVN_ENDLABELEDITW.
  if (!node || !tv.live.count(node)) return true;
  NMTVDISPINFOW info{};
  FillItem(node, info.item);
  info.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
  std::u16string buffer = typed;
  // A null pszText tells the parent the edit was cancelled.
  info.item.pszText = cancel ? nullptr : buffer.data();
  // Counts the terminator: "abc" gives 4.
  info.item.cchTextMax = static_cast<int>(buffer.size() + 1);
  // A parent that answers TRUE takes the text; otherwise the item keeps its own.
  if (zb::wm::NotifyParent(hwnd, TVN_ENDLABELEDITW, &info.hdr) && !cancel && tv.live.count(node)) {
    node->text = typed;
    node->textCallback = false;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

LRESULT TreeViewInput(HWND hwnd, TreeView& tv, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p = PointOf(lParam);
      // A tap anywhere ends a running edit and keeps its text.
      if (tv.edit) EndEdit(hwnd, tv, false);
      SetFocus(hwnd);
      // A press on the control's own scroll bar is taken by the bar and goes no further.
      if (tv.bar.PressOwn(hwnd, p)) return 0;
      UINT flags = 0;
      TvNode* node = Hit(hwnd, tv, p, &flags);
      if (!node) return 0;
      if (flags & TVHT_ONITEMBUTTON) {
        // A tap on the button only opens or closes the branch; the selection stays.
        Expand(hwnd, tv, node, TVE_TOGGLE, true);
        return 0;
      }
      // Flipping the check does not stop the tap from selecting the item.
      if (flags & TVHT_ONITEMSTATEICON) ToggleCheck(hwnd, tv, node);
      if (message == WM_LBUTTONDBLCLK) {
        // A parent answering NM_DBLCLK with nonzero keeps the branch as it is.
        if (!NotifyPlain(hwnd, NM_DBLCLK)) Expand(hwnd, tv, node, TVE_TOGGLE, true);
        return 0;
      }
      // Recorded before Select changes tv.selected; the release uses it so only a tap on an item
      // already selected starts editing.
      tv.pressedSelected = node == tv.selected;
      Select(hwnd, tv, node, TVC_BYMOUSE);
      tv.pressed = node;
      tv.hold.Press(hwnd, p);
      // Capture sends the moves and the release here even outside the window.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT p = PointOf(lParam);
      // Moves the bar first; otherwise the hold tracker may report the gesture, which ends the
      // press.
      if (!tv.bar.MoveOwn(hwnd, p) && tv.hold.Move(hwnd, p)) return Held(hwnd, tv);
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT p = PointOf(lParam);
      if (tv.bar.ReleaseOwn(hwnd, p)) return 0;
      if (tv.hold.Release(hwnd)) {
        tv.hold.Reset();  // recognised with the release: nothing is clicked
        return Held(hwnd, tv);
      }
      if (GetCapture() == hwnd) ReleaseCapture();
      TvNode* pressed = std::exchange(tv.pressed, nullptr);
      if (tv.hold.fired()) {
        tv.hold.Reset();  // the hold was the gesture; the release clicks nothing
        return 0;
      }
      // A release with no live pressed item clicks nothing.
      if (!pressed) return 0;
      NotifyPlain(hwnd, NM_CLICK);
      UINT flags = 0;
      // Editing starts only under TVS_EDITLABELS, when the item was already selected at the press
      // and the release lands on the same item's label.
      if (tv.pressedSelected && (GetWindowLongW(hwnd, GWL_STYLE) & TVS_EDITLABELS) && Hit(hwnd, tv, p, &flags) == pressed &&
          (flags & TVHT_ONITEMLABEL))
        BeginEdit(hwnd, tv, pressed);
      return 0;
    }
    case WM_TIMER:
      // Timers that are not the hold tracker's go to DefWindowProcW.
      if (tv.hold.Timer(hwnd, wParam)) return Held(hwnd, tv);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
      Key(hwnd, tv, static_cast<UINT>(wParam), lParam);
      return 0;
    case WM_CHAR: {
      // Control characters are ignored.
      if (wParam < 0x20) return 0;
      // The next shown item whose text starts with the letter.
      const std::vector<TvNode*> rows = VisibleRows(tv);
      const int from = tv.selected ? RowOf(tv, tv.selected) : -1;
      // Searches every row once, starting after the selection and wrapping: with 5 rows and row 3
      // selected it tries 4, 0, 1, 2, 3. With no selection from is -1 and the search starts at row
      // 0.
      for (size_t k = 1; k <= rows.size(); ++k) {
        TvNode* node = rows[(from + k) % rows.size()];
        const std::u16string text = TextOf(hwnd, tv, node);
        // Only the first character is compared, ignoring case.
        if (!text.empty() && towupper(text[0]) == towupper(static_cast<char16_t>(wParam))) {
          Select(hwnd, tv, node, TVC_BYKEYBOARD);
          break;
        }
      }
      return 0;
    }
    case WM_HSCROLL: {
      // Brings tv.left and the horizontal range up to date before the step is applied.
      FitRowWidth(hwnd, tv);
      const RECT area = RowsArea(hwnd, tv);
      // A line step is a fixed scaled width; a page is the width of the rows area.
      const int page = area.right - area.left, line = zb::wm::Scaled(8);
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: tv.left -= line; break;
        case SB_LINERIGHT: tv.left += line; break;
        case SB_PAGELEFT: tv.left -= page; break;
        case SB_PAGERIGHT: tv.left += page; break;
        case SB_THUMBTRACK:
        // The thumb position is read as a signed 16-bit value.
        case SB_THUMBPOSITION: tv.left = static_cast<SHORT>(HIWORD(wParam)); break;
        default: return 0;
      }
      FitRowWidth(hwnd, tv);  // keeps it inside the rows' width and moves the thumb
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_VSCROLL: {
      // Steps are in rows; SetTopRow clamps them, so scrolling past either end stops there.
      const int top = TopRow(tv), page = PageRows(hwnd, tv);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: SetTopRow(hwnd, tv, top - 1); break;
        case SB_LINEDOWN: SetTopRow(hwnd, tv, top + 1); break;
        case SB_PAGEUP: SetTopRow(hwnd, tv, top - page); break;
        case SB_PAGEDOWN: SetTopRow(hwnd, tv, top + page); break;
        case SB_THUMBTRACK:
        // The scroll range is counted in lines, so the thumb's line is turned into the row holding
        // it.
        case SB_THUMBPOSITION: SetTopRow(hwnd, tv, RowAtLine(VisibleRows(tv), static_cast<SHORT>(HIWORD(wParam)))); break;
        default: break;
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Stored for painting, and the parent is told of the change.
      tv.focused = message == WM_SETFOCUS;
      NotifyPlain(hwnd, tv.focused ? NM_SETFOCUS : NM_KILLFOCUS);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace zb::cc
