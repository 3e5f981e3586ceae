// The tree view's model and geometry: which items show, where each part of a row lies, and the
// changes every path goes through with their notifications: expanding and collapsing (which a
// parent may refuse, and which asks for children that come on demand), selecting, deleting.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "commctrl/treeview_state.h"
#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_common.h"

namespace zb::cc {

using zb::wm::Scaled;

// Keeps the model and geometry that the message and input code rely on: items are TvNodes owned
// through their parents' kids vectors under the invisible tv.root, and tv.live records every
// inserted node, serving as the test both for handles and for whether a node survived a
// notification. The shown rows are recomputed by VisibleRows on each call; a row may span several
// lines when labels wrap under TVS_NOHSCROLL, so positions go through LineOfRow and RowAtLine, and
// the scroll position is kept as the top node in tv.top. Relayout recounts lines, turns the scroll
// bars on or off, clamps the top row and sets the vertical scroll range, and each model change
// ends by calling it. Expand, Select and DeleteNode notify the parent and check tv.live again
// after each notification before touching the node.
TreeView::~TreeView() {
  if (checkImages) ImageList_Destroy(checkImages);
}

std::shared_ptr<TreeView> TreeViewOf(HWND hwnd) { return zb::wm::StateOf<TreeView>(hwnd); }

// Null and TVI_ROOT give the root only where allowed. Any other handle is read as a node pointer
// and accepted only while it is in tv.live, so a deleted item's handle yields null.
TvNode* NodeOf(TreeView& tv, HTREEITEM item, bool rootAllowed) {
  if (!item || item == TVI_ROOT) return rootAllowed ? &tv.root : nullptr;
  auto* node = reinterpret_cast<TvNode*>(item);
  return tv.live.count(node) ? node : nullptr;
}

// Depth-first order over expanded items: with A open over A1 and A2, and B closed over B1, the
// rows are A, A1, A2, B.
std::vector<TvNode*> VisibleRows(TreeView& tv) {
  std::vector<TvNode*> rows;
  std::function<void(TvNode&)> walk = [&](TvNode& parent) {
    for (auto& kid : parent.kids) {
      rows.push_back(kid.get());
      if (kid->state & TVIS_EXPANDED) walk(*kid);
    }
  };
  walk(tv.root);
  return rows;
}

// -1 for an item hidden in a collapsed branch; each call walks all the rows.
int RowOf(TreeView& tv, TvNode* node) {
  const std::vector<TvNode*> rows = VisibleRows(tv);
  auto it = std::find(rows.begin(), rows.end(), node);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Top-level items have depth 0, their children 1; the root's own parent is null.
int Depth(const TvNode* node) {
  int depth = 0;
  for (const TvNode* p = node->parent; p && p->parent; p = p->parent) ++depth;
  return depth;
}

// A set height wins. Otherwise the text height plus a scaled 3, raised to each image list's icon
// height plus a scaled 2: with text 14 and 16-pixel icons at a scale of 1, 17 becomes 18.
int ItemHeight(HWND hwnd, TreeView& tv) {
  if (tv.itemHeight > 0) return tv.itemHeight;
  const int textHeight = zb::wm::TextHeight(hwnd, tv.font);
  int height = textHeight + Scaled(3);
  // The state list when one is set, else the check strip.
  for (HIMAGELIST list : {tv.normal, tv.stateImages ? tv.stateImages : tv.checkImages}) {
    int cx = 0, cy = 0;
    if (list && ImageList_GetIconSize(list, &cx, &cy)) height = std::max(height, cy + Scaled(2));
  }
  return height;
}

int Indent(HWND hwnd, TreeView& tv) {
  if (tv.indent > 0) return tv.indent;
  int cx = 0, cy = 0;
  // At least a scaled 16, or the normal image width plus a scaled 3.
  const int image = tv.normal && ImageList_GetIconSize(tv.normal, &cx, &cy) ? cx : 0;
  return std::max(Scaled(16), image + Scaled(3));
}

RECT RowsArea(HWND hwnd, TreeView& tv) {
  RECT r;
  GetClientRect(hwnd, &r);
  // The client area minus one pixel of border and minus the strips of the scroll bars.
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER) InflateRect(&r, -1, -1);
  RECT bar = zb::wm::VerticalBarStrip(hwnd);
  if (!IsRectEmpty(&bar)) r.right = bar.left;
  RECT under = zb::wm::HorizontalBarStrip(hwnd);
  if (!IsRectEmpty(&under)) r.bottom = under.top;
  return r;
}

// Greedy wrapping: each step takes the spaces and the word that follow and adds them to the line
// if they fit, otherwise starts a new line without the leading spaces. If "ab cd" fits but "ab cd
// ef" does not, the result is "ab cd", "ef".
std::vector<std::u16string> WrapLabel(HDC dc, const std::u16string& text, int width) {
  auto fits = [&](std::u16string_view piece) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, piece.data(), static_cast<int>(piece.size()), &size);
    return size.cx <= width;
  };
  const std::u16string_view all(text);
  std::vector<std::u16string> lines;
  std::u16string line;
  for (size_t at = 0; at < all.size();) {
    size_t end = at;  // the next word, with the spaces before it
    while (end < all.size() && all[end] == u' ') ++end;
    while (end < all.size() && all[end] != u' ') ++end;
    if (fits(line + std::u16string(all.substr(at, end - at)))) {
      line += all.substr(at, end - at);
      at = end;
    } else if (!line.empty()) {
      lines.push_back(std::exchange(line, {}));
      while (at < all.size() && all[at] == u' ') ++at;
    } else {
      // A word wider than a whole line (a path, a title format) is cut where the line ends.
      size_t n = 1;
      // A trailing surrogate is taken together with the unit before it, so a cut never splits a
      // pair.
      auto whole = [&](size_t k) { return k < end - at && all[at + k] >= 0xDC00 && all[at + k] <= 0xDFFF ? k + 1 : k; };
      n = whole(n);
      while (at + n < end && fits(all.substr(at, whole(n + 1)))) n = whole(n + 1);
      lines.emplace_back(all.substr(at, n));
      at += n;
    }
  }
  // Empty text still gives one line.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

int LineOfRow(const std::vector<TvNode*>& rows, int row) {
  int line = 0;
  for (int i = 0; i < row && i < static_cast<int>(rows.size()); ++i) line += rows[i]->lines;
  return line;
}

int RowAtLine(const std::vector<TvNode*>& rows, int line) {
  int row = 0;
  for (int start = 0; row < static_cast<int>(rows.size()); ++row) {
    start += rows[row]->lines;
    if (start > line) break;
  }
  return row;
}

namespace {

// The lines the rows area holds.
int RoomLines(HWND hwnd, TreeView& tv) {
  const RECT r = RowsArea(hwnd, tv);
  return std::max<int>((r.bottom - r.top) / ItemHeight(hwnd, tv), 1);
}

// The first row that shows the last rows whole within `room` lines: the lowest the top goes.
int LastTop(const std::vector<TvNode*>& rows, int room) {
  int top = static_cast<int>(rows.size()), used = 0;
  while (top > 0 && used + rows[top - 1]->lines <= room) used += rows[--top]->lines;
  return top;
}

}  // namespace

// Counts the rows that fit whole from the top. At the end of the list the spare lines are added as
// rows, so ten lines of room with three one-line rows left give 10.
int PageRows(HWND hwnd, TreeView& tv) {
  const std::vector<TvNode*> rows = VisibleRows(tv);
  const int room = RoomLines(hwnd, tv);
  int used = 0, whole = 0;
  for (int row = TopRow(tv); row < static_cast<int>(rows.size()) && used + rows[row]->lines <= room; ++row, ++whole)
    used += rows[row]->lines;
  if (TopRow(tv) + whole >= static_cast<int>(rows.size())) whole += room - used;
  return std::max(whole, 1);
}

// 0 when no top is set or the top row is hidden.
int TopRow(TreeView& tv) {
  if (!tv.top) return 0;
  return std::max(RowOf(tv, tv.top), 0);
}

RECT RowRect(HWND hwnd, TreeView& tv, int row) {
  const RECT area = RowsArea(hwnd, tv);
  const int h = ItemHeight(hwnd, tv);
  const std::vector<TvNode*> rows = VisibleRows(tv);
  const int y = area.top + (LineOfRow(rows, row) - LineOfRow(rows, TopRow(tv))) * h;
  // A row out of range is given one line.
  const int lines = row >= 0 && row < static_cast<int>(rows.size()) ? rows[row]->lines : 1;
  return RECT{area.left, y, area.right, y + lines * h};
}

int RowAtY(HWND hwnd, TreeView& tv, int y) {
  const RECT area = RowsArea(hwnd, tv);
  const std::vector<TvNode*> rows = VisibleRows(tv);
  if (y < area.top) return -1;
  // -1 when y lies below the last row.
  const int row = RowAtLine(rows, LineOfRow(rows, TopRow(tv)) + (y - area.top) / ItemHeight(hwnd, tv));
  return row < static_cast<int>(rows.size()) ? row : -1;
}

// Real children count first; under I_CHILDRENCALLBACK the parent is asked on every call; otherwise
// the stored count decides.
bool HasChildren(HWND hwnd, TreeView& tv, TvNode* node) {
  if (!node->kids.empty()) return true;
  if (node->children == I_CHILDRENCALLBACK) {
    NMTVDISPINFOW info{};
    info.item.mask = TVIF_CHILDREN;
    info.item.hItem = node->handle();
    info.item.lParam = node->lParam;
    zb::wm::NotifyParent(hwnd, TVN_GETDISPINFOW, &info.hdr);
    return info.item.cChildren != 0;
  }
  return node->children != 0;
}

bool HasButton(HWND hwnd, TreeView& tv, TvNode* node) {
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  if (!(style & TVS_HASBUTTONS)) return false;
  // A top-level item, whose parent is the root, gets a button only with TVS_LINESATROOT.
  if (!node->parent->parent && !(style & TVS_LINESATROOT)) return false;
  return HasChildren(hwnd, tv, node);
}

namespace {

// The parts of a row laid out in `row`, up to where the label starts (its right edge too).
TvParts PartsBefore(HWND hwnd, TreeView& tv, TvNode* node, const RECT& row) {
  TvParts p;
  p.row = row;
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  const int indent = Indent(hwnd, tv);
  // Items at the root start at the edge unless lines or buttons reach the root.
  const int levels = Depth(node) + ((style & TVS_LINESATROOT) ? 1 : 0);
  // With indent 19, depth 1 and no TVS_LINESATROOT at a scale of 1, the state part starts 21
  // pixels in, less the horizontal scroll.
  int x = p.row.left + Scaled(2) + levels * indent - tv.left;
  const int box = Scaled(9);
  // The button is centred in the last indent step before the state part.
  const int buttonCentre = x - indent / 2;
  p.button = RECT{buttonCentre - box / 2, (p.row.top + p.row.bottom - box) / 2, buttonCentre - box / 2 + box,
                  (p.row.top + p.row.bottom - box) / 2 + box};
  int cx = 0, cy = 0;
  HIMAGELIST states = tv.stateImages ? tv.stateImages : tv.checkImages;
  // The state part takes width only when a list exists and the item's state image index is not 0.
  const bool hasState = states && ((node->state & TVIS_STATEIMAGEMASK) >> 12) > 0 && ImageList_GetIconSize(states, &cx, &cy);
  p.state = RECT{x, p.row.top, x + (hasState ? cx : 0), p.row.bottom};
  x = p.state.right + (hasState ? Scaled(2) : 0);
  const bool hasImage = tv.normal && ImageList_GetIconSize(tv.normal, &cx, &cy);
  p.image = RECT{x, p.row.top, x + (hasImage ? cx : 0), p.row.bottom};
  x = p.image.right + (hasImage ? Scaled(3) : 0);
  // Zero width here; PartsOf sets the right edge from the text.
  p.label = RECT{x, p.row.top, x, p.row.bottom};
  return p;
}

bool Wraps(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & TVS_NOHSCROLL) != 0; }

// Counts the lines of each shown row again where its label's room or text may have changed.
void CountLines(HWND hwnd, TreeView& tv) {
  const std::vector<TvNode*> rows = VisibleRows(tv);
  if (!Wraps(hwnd)) {
    // Without wrapping each row is one line.
    for (TvNode* node : rows) node->lines = 1;
    return;
  }
  const RECT area = RowsArea(hwnd, tv);
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  for (TvNode* node : rows) {
    // The label's room runs to the area's right edge, less a scaled 4.
    const int room = area.right - PartsBefore(hwnd, tv, node, area).label.left - Scaled(4);
    // A label measured at this room keeps its count; callback text is wrapped again each time
    // because it may change.
    if (room == node->measuredRoom && !node->textCallback) continue;
    // The DC is fetched only when some row needs measuring.
    if (!dc) {
      dc = GetDC(hwnd);
      old = SelectObject(dc, zb::wm::FontOr(tv.font));
    }
    node->lines = static_cast<int>(WrapLabel(dc, TextOf(hwnd, tv, node), room).size());
    node->measuredRoom = room;
  }
  if (dc) {
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
}

}  // namespace

// Row height and place come from RowRect; the label is the text width plus a scaled 4 of padding.
TvParts PartsOf(HWND hwnd, TreeView& tv, TvNode* node, int row) {
  TvParts p = PartsBefore(hwnd, tv, node, RowRect(hwnd, tv, row));
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, zb::wm::FontOr(tv.font));
  const std::u16string text = TextOf(hwnd, tv, node);
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  p.label.right = p.label.left + size.cx + Scaled(4);
  // A wrapped label ends at the row's edge.
  if (Wraps(hwnd)) p.label.right = std::min(p.label.right, p.row.right);
  return p;
}

// Stored text is returned as is. Callback text is asked of the parent through the fixed buffer;
// with TVIF_DI_SETITEM the answer is stored and the callback stops for this item.
std::u16string TextOf(HWND hwnd, TreeView& tv, TvNode* node) {
  if (!node->textCallback) return node->text;
  WCHAR buffer[520] = {};
  NMTVDISPINFOW info{};
  info.item.mask = TVIF_TEXT;
  info.item.hItem = node->handle();
  info.item.pszText = buffer;
  info.item.cchTextMax = 520;
  info.item.lParam = node->lParam;
  zb::wm::NotifyParent(hwnd, TVN_GETDISPINFOW, &info.hdr);
  // A null answer or the callback sentinel reads as empty text.
  if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACKW) return {};
  std::u16string text(info.item.pszText);
  if ((info.item.mask & TVIF_DI_SETITEM) && tv.live.count(node)) {
    node->text = text;
    node->textCallback = false;
  }
  return text;
}

int ImageOf(HWND hwnd, TreeView& tv, TvNode* node, bool selected) {
  const int image = selected ? node->selectedImage : node->image;
  // I_IMAGECALLBACK asks the parent on every call.
  if (image != I_IMAGECALLBACK) return image;
  NMTVDISPINFOW info{};
  info.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
  info.item.hItem = node->handle();
  info.item.lParam = node->lParam;
  zb::wm::NotifyParent(hwnd, TVN_GETDISPINFOW, &info.hdr);
  return selected ? info.item.iSelectedImage : info.item.iImage;
}

// A null node gives an item with only the mask set, as when there was no earlier selection.
// pszText points into the node's own string.
void FillItem(TvNode* node, TVITEMW& out) {
  out = TVITEMW{};
  out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  if (!node) return;
  out.hItem = node->handle();
  out.lParam = node->lParam;
  out.state = node->state;
  out.stateMask = 0xFFFF;
  out.iImage = node->image;
  out.iSelectedImage = node->selectedImage;
  // Real children report 1; otherwise the stored count, the callback value included.
  out.cChildren = node->kids.empty() ? (node->children == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : node->children) : 1;
  out.pszText = const_cast<LPWSTR>(node->text.c_str());
}

LRESULT NotifyTree(HWND hwnd, UINT code, NMTREEVIEWW* n) { return zb::wm::NotifyParent(hwnd, code, &n->hdr); }

void ForgetLines(TvNode& node) {
  node.measuredRoom = -1;
  for (auto& kid : node.kids) ForgetLines(*kid);
}

// The line count is redone after each scroll bar change because a bar takes room from the labels.
void Relayout(HWND hwnd, TreeView& tv) {
  LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  const std::vector<TvNode*> rows = VisibleRows(tv);
  const int count = static_cast<int>(rows.size());
  // A top row that is no longer shown falls back to row 0.
  if (tv.top && std::find(rows.begin(), rows.end(), tv.top) == rows.end()) tv.top = nullptr;
  int top = tv.top ? RowOf(tv, tv.top) : 0;
  CountLines(hwnd, tv);
  if (!(style & TVS_NOSCROLL)) {
    const bool wide = tv.wide;
    // The horizontal bar follows tv.wide, which FitRowWidth decides.
    if (wide != ((style & WS_HSCROLL) != 0)) {
      SetWindowLongW(hwnd, GWL_STYLE, style = wide ? (style | WS_HSCROLL) : (style & ~WS_HSCROLL));
      InvalidateRect(hwnd, nullptr, TRUE);
      CountLines(hwnd, tv);
    }
    // A vertical bar is needed when all rows' lines exceed the room.
    const bool need = LineOfRow(rows, count) > RoomLines(hwnd, tv);
    if (need != ((style & WS_VSCROLL) != 0)) {
      SetWindowLongW(hwnd, GWL_STYLE, need ? (style | WS_VSCROLL) : (style & ~WS_VSCROLL));
      InvalidateRect(hwnd, nullptr, TRUE);
      CountLines(hwnd, tv);  // the bar takes room from the labels
    }
  }
  const int room = RoomLines(hwnd, tv);
  // Keeps the last rows from leaving empty space below, as LastTop computes.
  top = std::clamp(top, 0, LastTop(rows, room));
  tv.top = count ? rows[top] : nullptr;
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL) {
    // Range in lines from 0 to the total minus one, a page of room lines, and the position at the
    // top row's first line.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(LineOfRow(rows, count) - 1, 0),
                    static_cast<UINT>(room), LineOfRow(rows, top), 0};
    SetScrollInfo(hwnd, SB_VERT, &info, tv.redraw);
  }
  if (tv.redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// Measures with tv.left at 0 so widths are unscrolled, then restores the scroll clamped to 0
// through widest minus page: widest 500, page 300 and scrolled 250 give 200.
void FitRowWidth(HWND hwnd, TreeView& tv) {
  if (GetWindowLongW(hwnd, GWL_STYLE) & TVS_NOSCROLL) return;
  const std::vector<TvNode*> rows = VisibleRows(tv);
  const int scrolled = std::exchange(tv.left, 0);
  int widest = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    widest = std::max<int>(widest, PartsOf(hwnd, tv, rows[i], static_cast<int>(i)).label.right);
  RECT area = RowsArea(hwnd, tv);
  widest -= area.left;
  // Whether the rows fit is judged on the area the vertical bar alone leaves.
  const bool wide = widest > area.right - area.left;
  if (wide != tv.wide) {
    tv.wide = wide;
    // Adding or removing the bar changes the area, so it is read again.
    Relayout(hwnd, tv);
    area = RowsArea(hwnd, tv);
  }
  const int page = std::max<int>(area.right - area.left, 1);
  tv.left = wide ? std::clamp(scrolled, 0, std::max(widest - page, 0)) : 0;
  if (wide) {
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(widest - 1, 0), static_cast<UINT>(page),
                    tv.left, 0};
    SetScrollInfo(hwnd, SB_HORZ, &info, FALSE);
  }
}

void SetTopRow(HWND hwnd, TreeView& tv, int row) {
  const std::vector<TvNode*> rows = VisibleRows(tv);
  if (rows.empty()) return;
  // Clamped so the last rows do not leave empty lines below.
  row = std::clamp(row, 0, LastTop(rows, RoomLines(hwnd, tv)));
  tv.top = rows[row];
  Relayout(hwnd, tv);
}

// Collapsed ancestors are opened first, without counting as the user's, and the view then scrolls
// only as far as needed.
void Show(HWND hwnd, TreeView& tv, TvNode* node) {
  for (TvNode* p = node->parent; p && p->parent; p = p->parent)
    if (!(p->state & TVIS_EXPANDED)) Expand(hwnd, tv, p, TVE_EXPAND, false);
  const int row = RowOf(tv, node), top = TopRow(tv), page = PageRows(hwnd, tv);
  if (row < 0) return;
  if (row < top) {
    SetTopRow(hwnd, tv, row);
  } else if (row >= top + page) {
    // The row shows last: the rows above it that fit with it.
    const std::vector<TvNode*> rows = VisibleRows(tv);
    const std::vector<TvNode*> upTo(rows.begin(), rows.begin() + row + 1);
    SetTopRow(hwnd, tv, std::min(LastTop(upTo, RoomLines(hwnd, tv)), row));
  }
}

// Returns true only when the state changed; false for the root, for no change, for no children,
// for a refusal, or when the item is deleted during the notification. TVE_COLLAPSERESET deletes
// the children and clears TVIS_EXPANDEDONCE, so the next expansion notifies again.
bool Expand(HWND hwnd, TreeView& tv, TvNode* node, UINT code, bool fromUser) {
  if (!node || node == &tv.root) return false;
  const bool expanded = (node->state & TVIS_EXPANDED) != 0;
  UINT action = code & 3;
  if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
  const bool reset = (code & TVE_COLLAPSERESET) != 0;
  // A reset collapse goes ahead even on an item already closed.
  if ((action == TVE_EXPAND && expanded) || (action == TVE_COLLAPSE && !expanded && !reset)) return false;
  if (action == TVE_EXPAND && !HasChildren(hwnd, tv, node)) return false;
  NMTREEVIEWW n{};
  n.action = action;
  FillItem(node, n.itemNew);
  // The user's expansions are always told (and may be refused); a program's TVM_EXPAND only
  // until the item has been expanded once.
  const bool tell = fromUser || !(node->state & TVIS_EXPANDEDONCE);
  if (tell && NotifyTree(hwnd, TVN_ITEMEXPANDINGW, &n)) return false;
  // The parent may have deleted the item while handling the notification.
  if (!tv.live.count(node)) return false;
  if (action == TVE_EXPAND) {
    node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    node->state &= ~TVIS_EXPANDED;
    if (reset) {
      while (!node->kids.empty()) DeleteNode(hwnd, tv, node->kids.back().get());
      node->state &= ~TVIS_EXPANDEDONCE;
    }
    // A selection inside what closes moves to the item that closes.
    for (TvNode* p = tv.selected ? tv.selected->parent : nullptr; p; p = p->parent) {
      if (p == node) {
        Select(hwnd, tv, node, TVC_UNKNOWN);
        break;
      }
    }
  }
  // Filled again so the notification carries the new state.
  FillItem(node, n.itemNew);
  if (tell) NotifyTree(hwnd, TVN_ITEMEXPANDEDW, &n);
  Relayout(hwnd, tv);
  return true;
}

// Selecting the current item only scrolls it into view. A nonzero answer to TVN_SELCHANGINGW
// refuses; a null node clears the selection.
bool Select(HWND hwnd, TreeView& tv, TvNode* node, UINT action) {
  if (node == tv.selected) {
    if (node) Show(hwnd, tv, node);
    return true;
  }
  NMTREEVIEWW n{};
  n.action = action;
  FillItem(tv.selected, n.itemOld);
  FillItem(node, n.itemNew);
  if (NotifyTree(hwnd, TVN_SELCHANGINGW, &n)) return false;  // the parent keeps the selection
  if (node && !tv.live.count(node)) return false;
  // The old item loses both the selected and the focused bits.
  if (tv.selected) tv.selected->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
  tv.selected = node;
  if (node) {
    node->state |= TVIS_SELECTED | TVIS_FOCUSED;
    Show(hwnd, tv, node);
  }
  FillItem(tv.selected, n.itemNew);
  NotifyTree(hwnd, TVN_SELCHANGEDW, &n);
  if (tv.redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

// Children are deleted first, last child first, so each is announced before its parent. The
// notification comes before removal; if a handler already removed the node, nothing else is done.
void DeleteNode(HWND hwnd, TreeView& tv, TvNode* node) {
  if (!node || node == &tv.root) return;
  if (tv.editing == node) EndEdit(hwnd, tv, true);
  while (!node->kids.empty()) DeleteNode(hwnd, tv, node->kids.back().get());
  NMTREEVIEWW n{};
  FillItem(node, n.itemOld);
  NotifyTree(hwnd, TVN_DELETEITEMW, &n);
  if (!tv.live.count(node)) return;
  if (tv.selected == node) tv.selected = nullptr;
  if (tv.dropHilite == node) tv.dropHilite = nullptr;
  if (tv.pressed == node) tv.pressed = nullptr;
  // A cleared top makes the next Relayout start from row 0.
  if (tv.top == node) tv.top = nullptr;
  tv.live.erase(node);
  TvNode* parent = node->parent;
  auto& kids = parent->kids;
  // Erasing the unique_ptr frees the node, so nothing may keep its pointer past this line.
  kids.erase(std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == node; }));
  // A parent left without children is marked closed.
  if (parent != &tv.root && parent->kids.empty()) parent->state &= ~TVIS_EXPANDED;
}

}  // namespace zb::cc
