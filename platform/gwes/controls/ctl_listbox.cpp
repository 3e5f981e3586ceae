// The "LISTBOX" class (and "ComboLBox", the drop-down list of a combo box): items of text and
// data, sorted when asked, one selection or several, owner-drawn rows of a fixed height, its own
// bar under WS_VSCROLL. LBN_SELCHANGE goes to the parent only for changes the user makes.
#include <winuser_display.h>

#include <algorithm>
#include <vector>

#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_bounds.h"
#include "gwes/controls/ctl_common.h"
#include "gwes/controls/ctl_listbox.h"
#include "gwes/controls/ctl_procs.h"
#include "gwes/controls/scroll_bar.h"

namespace zb::wm {
namespace {

// One row of the list. For an owner-drawn list without LBS_HASSTRINGS, Insert keeps the lParam in
// `data` and leaves `text` empty, so sorting and searching see only empty strings there.
struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

// Per-window state, handed to Handle by WithState. `top`, `caret` and `selection` are item
// indices; -1 in `caret` or `selection` means none. Insert and Delete shift them so they keep
// naming the same item.
struct ListState {
  std::vector<Item> items;
  HFONT font = nullptr;
  int top = 0;         // the first item shown
  int caret = -1;      // the item with the focus mark
  int selection = -1;  // single selection
  int itemHeight = 0;  // 0: from the font
  // Only FitRows changes this, and only through kListFitRows when the list belongs to a combo.
  int lines = 1;       // lines of text a row holds: a combo's list wraps items wider than itself
  bool focused = false;
  // Set by a press in a single-selection list: mouse moves then select the row under the pointer
  // until the button is released and the capture freed.
  bool tracking = false;
  // Cleared by WM_SETREDRAW with 0; Repaint and SyncBar hold back their drawing until it is set
  // again.
  bool redraw = true;
  // Presses, moves and releases go to the list's own scroll bar first, and stop there when it
  // takes them.
  BarTracker bar;
  // Set through kListSetCombo. While set, parent notifications are held back and taps are reported
  // to the combo instead.
  HWND combo = nullptr;
};

LONG_PTR Style(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }
// Both multi-selection styles behave alike here: each item keeps its own `selected` flag, and
// `selection` is not used.
bool Multiple(HWND hwnd) { return (Style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDrawn(HWND hwnd) { return (Style(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A plain list always keeps text; an owner-drawn one only with LBS_HASSTRINGS.
bool HasStrings(HWND hwnd) { return !OwnerDrawn(hwnd) || (Style(hwnd) & LBS_HASSTRINGS); }
int Count(const ListState& l) { return static_cast<int>(l.items.size()); }

// A row is the set height, or else the text height plus a scaled 2-pixel margin (at least 1); each
// further wrapped line adds one text height. With text 16 high, a margin of 2 and 3 lines: 18 + 2
// * 16 = 50.
int ItemHeight(HWND hwnd, ListState& l) {
  const int textHeight = TextHeight(hwnd, l.font);
  const int one = l.itemHeight > 0 ? l.itemHeight : std::max<int>(textHeight + Scaled(2), 1);
  return one + (l.lines - 1) * textHeight;
}

// Where items go: the client area less the border and the bar.
RECT ItemArea(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  // The one-pixel inset matches the frame Paint draws under WS_BORDER.
  if (Style(hwnd) & WS_BORDER) InflateRect(&r, -1, -1);
  RECT bar = VerticalBarStrip(hwnd);
  if (!IsRectEmpty(&bar)) r.right = bar.left;
  return r;
}

// Counts whole rows only, so a partly shown last row is left out; never below 1, so paging and
// scrolling still move. An area 100 high with rows of 18 gives 5.
int PageSize(HWND hwnd, ListState& l) {
  const RECT r = ItemArea(hwnd);
  return std::max<int>((r.bottom - r.top) / ItemHeight(hwnd, l), 1);
}

RECT ItemRect(HWND hwnd, ListState& l, int index) {
  const RECT r = ItemArea(hwnd);
  const int h = ItemHeight(hwnd, l);
  // Items above `top` get negative offsets and land above the area, where the clip in Paint hides
  // them.
  const int y = r.top + (index - l.top) * h;
  return RECT{r.left, y, r.right, y + h};
}

// While redraw is off nothing is invalidated; WM_SETREDRAW invalidates everything once it is
// turned back on.
void Repaint(HWND hwnd, ListState& l) {
  if (l.redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

void SyncBar(HWND hwnd, ListState& l) {
  if (!(Style(hwnd) & WS_VSCROLL)) return;
  // The range runs over item indices with one page of rows as the thumb size and `top` as its
  // position; an empty list gives the range 0 to 0.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(Count(l) - 1, 0),
                  static_cast<UINT>(PageSize(hwnd, l)), l.top, 0};
  SetScrollInfo(hwnd, SB_VERT, &info, l.redraw);
}

void SetTop(HWND hwnd, ListState& l, int top) {
  // `top` stops where the last page is full: 20 items with a page of 5 allow a top of at most 15,
  // and a list shorter than a page stays at 0.
  top = std::clamp(top, 0, std::max(Count(l) - PageSize(hwnd, l), 0));
  if (top == l.top) return;
  l.top = top;
  SyncBar(hwnd, l);
  Repaint(hwnd, l);
}

// Scrolls as little as needed: an item above the view becomes the top row, one below becomes the
// last row. With top 0 and page 5, index 7 makes the top 3.
void Show(HWND hwnd, ListState& l, int index) {
  if (index < 0) return;
  const int page = PageSize(hwnd, l);
  if (index < l.top) SetTop(hwnd, l, index);
  else if (index >= l.top + page) SetTop(hwnd, l, index - page + 1);
}

// Goes out only with LBS_NOTIFY.
void Notify(HWND hwnd, const ListState& l, UINT code) {
  if (l.combo) return;  // a combo box's list answers to the combo, which tells its own parent
  if (Style(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, code);
}

// Single selection; -1 clears it and the caret follows. Returns whether the selection changed, and
// it still scrolls the item into view when it did not.
bool Select(HWND hwnd, ListState& l, int index) {
  if (index < -1 || index >= Count(l)) return false;
  const bool changed = index != l.selection;
  l.selection = index;
  l.caret = index;
  if (changed) Repaint(hwnd, l);
  Show(hwnd, l, index);
  return changed;
}

// Searches round the list, starting after `after` (from 0 when negative) and trying `after` itself
// last: with 4 items and `after` 2 it tries 3, 0, 1, 2. Without `exact` the text only has to begin
// with `wanted`, ignoring case.
int FindText(const ListState& l, int after, const std::u16string& wanted, bool exact) {
  const int n = Count(l);
  for (int k = 1; k <= n; ++k) {
    const int i = ((after < 0 ? -1 : after) + k) % n;
    const std::u16string& text = l.items[i].text;
    if (exact ? text.size() != wanted.size() : text.size() < wanted.size()) continue;
    if (_wcsnicmp(text.c_str(), wanted.c_str(), wanted.size()) == 0) return i;
  }
  return LB_ERR;
}

// Returns the index the item took. A sorted insert goes after any equal strings, so equal texts
// keep the order they were added in.
int Insert(HWND hwnd, ListState& l, int at, LPARAM lParam, bool sorted) {
  Item item;
  if (HasStrings(hwnd)) {
    item.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
  } else {
    item.data = static_cast<ULONG_PTR>(lParam);
  }
  if (sorted && HasStrings(hwnd)) {
    at = static_cast<int>(std::upper_bound(l.items.begin(), l.items.end(), item,
                                           [](const Item& a, const Item& b) { return _wcsicmp(a.text.c_str(), b.text.c_str()) < 0; }) -
                          l.items.begin());
  } else if (at < 0 || at > Count(l)) {
    // A negative position appends; one past the end fails.
    if (at > Count(l)) return LB_ERR;
    at = Count(l);
  }
  l.items.insert(l.items.begin() + at, std::move(item));
  // Items at or after the new one move down a place, so the selection and caret move with them.
  if (l.selection >= at) ++l.selection;
  if (l.caret >= at) ++l.caret;
  SyncBar(hwnd, l);
  Repaint(hwnd, l);
  return at;
}

// An owner-drawn list tells its parent before the item goes, so the parent still sees the item's
// data. A deleted selection becomes none; the caret is pulled back to the last item (-1 when
// empty); SetTop pulls `top` back inside the shorter list.
void Delete(HWND hwnd, ListState& l, int at) {
  if (OwnerDrawn(hwnd)) {
    DELETEITEMSTRUCT del{ODT_LISTBOX, static_cast<UINT>(GetWindowLongW(hwnd, GWL_ID)), static_cast<UINT>(at), hwnd,
                         l.items[at].data};
    if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DELETEITEM, del.CtlID, reinterpret_cast<LPARAM>(&del));
  }
  l.items.erase(l.items.begin() + at);
  if (l.selection == at) l.selection = -1;
  else if (l.selection > at) --l.selection;
  if (l.caret >= Count(l)) l.caret = Count(l) - 1;
  SetTop(hwnd, l, l.top);
  SyncBar(hwnd, l);
  Repaint(hwnd, l);
}

// Maps a point to an item and always returns a usable index, clamped into the list; `outside`
// reports whether the point really missed every item. With top 3, rows of 18 and a point 40 below
// the area's top: row 2, index 5.
int ItemAt(HWND hwnd, ListState& l, POINT p, bool* outside) {
  const RECT r = ItemArea(hwnd);
  const int h = ItemHeight(hwnd, l);
  // A point above the area counts as row -1, which the clamp and `outside` then deal with.
  const int row = p.y < r.top ? -1 : (p.y - r.top) / h;
  const int index = l.top + row;
  *outside = !PtInRect(&r, p) || index < 0 || index >= Count(l);
  return std::clamp(index, 0, std::max(Count(l) - 1, 0));
}

// Where a row's text goes: inside its margins.
RECT TextRect(const RECT& row) { return RECT{row.left + Scaled(2), row.top, row.right - Scaled(2), row.bottom}; }

// Rows as high as the widest item needs across the width the list has for text.
void FitRows(HWND hwnd, ListState& l) {
  // Owner-drawn rows take their height from WM_MEASUREITEM instead.
  if (OwnerDrawn(hwnd)) return;
  RECT area;
  GetClientRect(hwnd, &area);
  if (Style(hwnd) & WS_BORDER) InflateRect(&area, -1, -1);
  // Always leaves room for the bar, so the wrapped line count does not change as the bar comes and
  // goes.
  if (Style(hwnd) & WS_VSCROLL) area.right -= GetSystemMetrics(SM_CXVSCROLL);  // as if the bar shows
  const RECT text = TextRect(area);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOr(l.font));
  int lines = 1;
  for (const Item& item : l.items) lines = std::max(lines, WrappedLines(dc, item.text, text.right - text.left));
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // Rows grow to the most lines any item needs, up to kMostRowLines.
  l.lines = std::min(lines, kMostRowLines);
  SetTop(hwnd, l, l.top);
  SyncBar(hwnd, l);
  Repaint(hwnd, l);
}

// Owner-drawn rows go to the parent as WM_DRAWITEM; inside a combo they are sent to the combo's
// parent under the combo's ID and handle. Plain rows paint the highlight themselves and restore
// the text colour so the next row starts normal.
void PaintItem(HWND hwnd, ListState& l, HDC dc, int index, bool enabled) {
  const RECT row = ItemRect(hwnd, l, index);
  const Item& item = l.items[index];
  const bool selected = Multiple(hwnd) ? item.selected : index == l.selection;
  if (OwnerDrawn(hwnd)) {
    DRAWITEMSTRUCT d{};
    d.CtlType = l.combo ? ODT_COMBOBOX : ODT_LISTBOX;
    d.CtlID = static_cast<UINT>(GetWindowLongW(l.combo ? l.combo : hwnd, GWL_ID));
    d.itemID = static_cast<UINT>(index);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = (selected ? ODS_SELECTED : 0) | (l.focused && index == l.caret ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    d.hwndItem = l.combo ? l.combo : hwnd;
    d.hDC = dc;
    d.rcItem = row;
    d.itemData = item.data;
    if (HWND parent = GetParent(d.hwndItem)) SendMessageW(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    return;
  }
  if (selected) Fill(dc, row, GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF text = GetTextColor(dc);
  if (selected) SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  DrawItemText(dc, item.text, TextRect(row));
  SetTextColor(dc, text);
  // The focus frame shows only in multi-selection lists; in a single-selection list the highlight
  // already marks the caret row.
  if (l.focused && index == l.caret && Multiple(hwnd)) DrawFocusRect(dc, &row);
}

void Paint(HWND hwnd, ListState& l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const int saved = SaveDC(dc);
  RECT client;
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd);
  // The background comes from the parent's WM_CTLCOLORLISTBOX answer, asked for the combo when the
  // list belongs to one.
  HBRUSH brush = ParentColours(l.combo ? l.combo : hwnd, dc, l.font, WM_CTLCOLORLISTBOX);
  FillRect(dc, &client, brush);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  const RECT area = ItemArea(hwnd);
  // Clipping to the item area keeps rows off the border and the bar.
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  const int page = PageSize(hwnd, l);
  // Goes to top + page inclusive, so a partly visible row below the last whole one is painted too.
  for (int i = l.top; i < Count(l) && i <= l.top + page; ++i) PaintItem(hwnd, l, dc, i, enabled);
  // The clip is restored first, because the frame and bar lie outside the item area.
  RestoreDC(dc, saved);
  if (Style(hwnd) & WS_BORDER) Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME));
  if (Style(hwnd) & WS_VSCROLL) PaintBar(dc, LayBar(VerticalBarStrip(hwnd), true, WindowBar(hwnd, SB_VERT)), enabled);
  EndPaint(hwnd, &ps);
}

// A choice the user made at `index`.
void UserSelect(HWND hwnd, ListState& l, int index, bool toggle) {
  // Multi-selection: `toggle` flips the item, otherwise only the caret moves, and LBN_SELCHANGE is
  // sent either way. Single selection: it is sent only when the selection changed.
  if (index < 0 || index >= Count(l)) return;
  if (Multiple(hwnd)) {
    if (toggle) l.items[index].selected = !l.items[index].selected;
    l.caret = index;
    Show(hwnd, l, index);
    Repaint(hwnd, l);
    Notify(hwnd, l, LBN_SELCHANGE);
    return;
  }
  if (Select(hwnd, l, index)) Notify(hwnd, l, LBN_SELCHANGE);
}

void Key(HWND hwnd, ListState& l, UINT vk) {
  // Keys move the caret in a multi-selection list and the selection otherwise. Page keys move one
  // row less than a page, so one row stays in view: from 10 with a page of 5, Page Down lands on
  // 14.
  const int current = Multiple(hwnd) ? l.caret : l.selection;
  int next = current;
  const int page = PageSize(hwnd, l);
  switch (vk) {
    case VK_UP: next = current - 1; break;
    case VK_DOWN: next = current + 1; break;
    case VK_PRIOR: next = current - page + 1; break;
    case VK_NEXT: next = current + page - 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = Count(l) - 1; break;
    case VK_SPACE:
      // Space toggles the caret item in a multi-selection list and does nothing otherwise.
      if (Multiple(hwnd)) UserSelect(hwnd, l, current, true);
      return;
    default: return;
  }
  // With no items there is nothing to move to. From -1, Down gives 0, the first item.
  if (Count(l) == 0) return;
  next = std::clamp(next, 0, Count(l) - 1);
  if (next != current) UserSelect(hwnd, l, next, false);
}

// Returns the length without the terminating zero; a buffer must hold one more character than
// that.
LRESULT Text(const ListState& l, int index, LPWSTR out) {
  if (index < 0 || index >= Count(l)) return LB_ERR;
  const std::u16string& text = l.items[index].text;
  if (out) {
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
  }
  return static_cast<LRESULT>(text.size());
}

LRESULT Handle(HWND hwnd, ListState& l, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read through INT_PTR so a -1 in wParam stays -1.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case kListSetCombo:
      l.combo = reinterpret_cast<HWND>(wParam);
      return 0;
    case kListFitRows:
      // Returns the line count; rows are refitted only for a combo's list.
      if (l.combo) FitRows(hwnd, l);
      return l.lines;
    case WM_CREATE:
      // Asks the parent once for the fixed row height, offering the font's row height as the
      // default.
      if (OwnerDrawn(hwnd)) {
        MEASUREITEMSTRUCT m{ODT_LISTBOX, static_cast<UINT>(GetWindowLongW(hwnd, GWL_ID)), 0, 0,
                            static_cast<UINT>(ItemHeight(hwnd, l)), 0};
        if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
        l.itemHeight = static_cast<int>(m.itemHeight);
      }
      return 0;
    case WM_SIZE:
      // A new size changes the page, so `top` is clamped again and the bar is updated.
      SetTop(hwnd, l, l.top);
      SyncBar(hwnd, l);
      Repaint(hwnd, l);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      l.font = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam asks for a redraw.
      if (LOWORD(lParam)) Repaint(hwnd, l);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(l.font);
    case WM_SETREDRAW:
      l.redraw = wParam != 0;
      if (l.redraw) {
        SyncBar(hwnd, l);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case LB_ADDSTRING:
      return Insert(hwnd, l, -1, lParam, (Style(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return Insert(hwnd, l, index, lParam, false);
    case LB_DELETESTRING:
      if (index < 0 || index >= Count(l)) return LB_ERR;
      Delete(hwnd, l, index);
      return Count(l);
    case LB_RESETCONTENT:
      while (!l.items.empty()) Delete(hwnd, l, Count(l) - 1);
      l.selection = l.caret = -1;
      l.top = 0;
      SyncBar(hwnd, l);
      return 0;
    case LB_INITSTORAGE:
      ReserveMore(l.items, wParam);
      return Count(l);
    case LB_GETCOUNT:
      return Count(l);
    case LB_SETCURSEL:
      if (Multiple(hwnd)) return LB_ERR;
      // An index out of range clears the selection as -1 does; both return LB_ERR.
      if (index < -1 || index >= Count(l)) {
        Select(hwnd, l, -1);
        return LB_ERR;
      }
      Select(hwnd, l, index);
      return index < 0 ? LB_ERR : index;
    case LB_GETCURSEL:
      // A multi-selection list answers with the caret.
      return Multiple(hwnd) ? l.caret : l.selection;
    case LB_SETSEL: {
      if (!Multiple(hwnd)) return LB_ERR;
      const int at = static_cast<int>(lParam);
      if (at < -1 || at >= Count(l)) return LB_ERR;
      for (int i = 0; i < Count(l); ++i)
        if (at == -1 || i == at) l.items[i].selected = wParam != 0;
      if (at >= 0) l.caret = at;
      Repaint(hwnd, l);
      return 0;
    }
    case LB_GETSEL:
      if (index < 0 || index >= Count(l)) return LB_ERR;
      return Multiple(hwnd) ? (l.items[index].selected ? 1 : 0) : (index == l.selection ? 1 : 0);
    case LB_GETSELCOUNT: {
      if (!Multiple(hwnd)) return LB_ERR;
      return std::count_if(l.items.begin(), l.items.end(), [](const Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multiple(hwnd)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam is the buffer's capacity; at most that many indices are written, and a null buffer
      // yields 0.
      for (int i = 0; i < Count(l) && n < index; ++i)
        if (l.items[i].selected && out) out[n++] = i;
      return n;
    }
    case LB_GETTEXT:
      if (!HasStrings(hwnd)) {
        if (index < 0 || index >= Count(l)) return LB_ERR;
        // Without strings the item's data is written instead, and its size returned.
        if (lParam) *reinterpret_cast<ULONG_PTR*>(lParam) = l.items[index].data;
        return sizeof(ULONG_PTR);
      }
      return Text(l, index, reinterpret_cast<LPWSTR>(lParam));
    case LB_GETTEXTLEN:
      return Text(l, index, nullptr);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      if (l.items.empty() || !lParam) return LB_ERR;
      return FindText(l, index, reinterpret_cast<LPCWSTR>(lParam), message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      if (l.items.empty() || !lParam || Multiple(hwnd)) return LB_ERR;
      const int found = FindText(l, index, reinterpret_cast<LPCWSTR>(lParam), false);
      // Selects without LBN_SELCHANGE, as a program's choice rather than the user's.
      if (found >= 0) Select(hwnd, l, found);
      return found;
    }
    case LB_GETITEMDATA:
      if (index < 0 || index >= Count(l)) return LB_ERR;
      return static_cast<LRESULT>(l.items[index].data);
    case LB_SETITEMDATA:
      if (index < 0 || index >= Count(l)) return LB_ERR;
      l.items[index].data = static_cast<ULONG_PTR>(lParam);
      return 0;
    case LB_GETTOPINDEX:
      return l.top;
    case LB_SETTOPINDEX:
      // An empty list still takes 0.
      if (index < 0 || (index >= Count(l) && Count(l))) return LB_ERR;
      SetTop(hwnd, l, index);
      return 0;
    case LB_GETITEMHEIGHT:
      return ItemHeight(hwnd, l);
    case LB_SETITEMHEIGHT:
      // Heights run from 1 to 255.
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      l.itemHeight = LOWORD(lParam);
      SyncBar(hwnd, l);
      Repaint(hwnd, l);
      return 0;
    case LB_GETITEMRECT:
      if (index < 0 || index >= Count(l) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, l, index);
      return 1;
    case LB_SETCARETINDEX:
      if (index < 0 || index >= Count(l)) return LB_ERR;
      l.caret = index;
      Show(hwnd, l, index);
      Repaint(hwnd, l);
      return 0;
    case LB_GETCARETINDEX:
      return l.caret;
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      const int at = ItemAt(hwnd, l, PointOf(lParam), &outside);
      // The low word holds the item, the high word 1 when the point missed every item.
      return MAKELRESULT(at, outside ? 1 : 0);
    }
    case WM_VSCROLL: {
      const int page = PageSize(hwnd, l);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: SetTop(hwnd, l, l.top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, l, l.top + 1); break;
        case SB_PAGEUP: SetTop(hwnd, l, l.top - page); break;
        case SB_PAGEDOWN: SetTop(hwnd, l, l.top + page); break;
        case SB_THUMBTRACK:
        // SetTop clamps every request, so SB_BOTTOM's count lands on the last full page and a
        // signed thumb position below 0 lands on 0.
        case SB_THUMBPOSITION: SetTop(hwnd, l, static_cast<SHORT>(HIWORD(wParam))); break;
        case SB_TOP: SetTop(hwnd, l, 0); break;
        case SB_BOTTOM: SetTop(hwnd, l, Count(l)); break;
        default: break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p = PointOf(lParam);
      if (l.bar.PressOwn(hwnd, p)) return 0;
      // A combo's list leaves the focus with the combo.
      if (!l.combo) SetFocus(hwnd);
      bool outside = false;
      const int at = ItemAt(hwnd, l, p, &outside);
      if (outside) return 0;
      if (l.combo) {
        // In a combo a tap only reports the item, with lParam 0; the release below reports it as
        // final.
        SendMessageW(l.combo, kComboListPicked, at, 0);
        return 0;
      }
      // A double tap only notifies; the preceding press has already made the selection.
      if (message == WM_LBUTTONDBLCLK) {
        Notify(hwnd, l, LBN_DBLCLK);
        return 0;
      }
      UserSelect(hwnd, l, at, true);
      l.tracking = !Multiple(hwnd);
      if (l.tracking) SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT p = PointOf(lParam);
      if (l.bar.MoveOwn(hwnd, p)) return 0;
      bool outside = false;
      const int at = ItemAt(hwnd, l, p, &outside);
      // Hovering in a dropped combo list keeps reporting the item under the pointer.
      if (l.combo && !outside) SendMessageW(l.combo, kComboListPicked, at, 0);
      if (l.tracking && !outside) UserSelect(hwnd, l, at, false);
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT p = PointOf(lParam);
      if (l.bar.ReleaseOwn(hwnd, p)) return 0;
      bool outside = false;
      const int at = ItemAt(hwnd, l, p, &outside);
      if (l.combo && !outside) SendMessageW(l.combo, kComboListPicked, at, 1);
      if (l.tracking) {
        l.tracking = false;
        ReleaseCapture();
      }
      return 0;
    }
    case WM_KEYDOWN:
      Key(hwnd, l, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR: {
      // Control characters are ignored. Each letter searches from the item after the current one,
      // so pressing it again steps through items that begin with it.
      if (wParam < 0x20 || l.items.empty() || !HasStrings(hwnd)) return 0;
      const int found = FindText(l, Multiple(hwnd) ? l.caret : l.selection, std::u16string(1, static_cast<char16_t>(wParam)), false);
      if (found >= 0) UserSelect(hwnd, l, found, false);
      return 0;
    }
    case WM_SETFOCUS:
      l.focused = true;
      // Gaining the focus gives an empty caret the first item, so the keys have a start.
      if (l.caret < 0 && Count(l)) l.caret = 0;
      Repaint(hwnd, l);
      Notify(hwnd, l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l.focused = false;
      Repaint(hwnd, l);
      Notify(hwnd, l, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      Repaint(hwnd, l);
      return 0;
    case WM_SETTINGCHANGE:
      // A combo's dropped list hangs where the old screen's layout put its combo: a turn of the
      // screen closes it, as a tap elsewhere would.
      if (wParam == SETTINGCHANGE_RESET && l.combo && IsWindowVisible(hwnd)) SendMessageW(l.combo, WM_CANCELMODE, 0, 0);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself.
      return 1;
    case WM_PAINT:
      Paint(hwnd, l);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WithState finds this window's ListState and passes it to Handle.
  return WithState<ListState, Handle>(hwnd, message, wParam, lParam);
}

}  // namespace zb::wm
