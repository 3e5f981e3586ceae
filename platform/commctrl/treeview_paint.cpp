// Painting the tree view: per shown item its lines (TVS_HASLINES: dotted, to the parent and
// between siblings), its button (a boxed plus or minus), state image, image (the selected
// image while selected, with its overlay) and label, the selection in the highlight colour.
// The parent may take part through NM_CUSTOMDRAW for the whole tree and for each item.
#include <algorithm>

#include "commctrl/treeview_state.h"
#include "gwes/controls/ctl_common.h"

namespace zb::cc {
namespace {

using zb::wm::Fill;
using zb::wm::Scaled;

// Draws a dotted run that includes both endpoints, one pixel in two, starting from the smaller
// coordinate. Equal y values mean a horizontal run; otherwise the run is vertical at x0, and x1 is
// ignored. Equal endpoints draw a single pixel.
void Dots(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  // Every other pixel of a horizontal or vertical run.
  if (y0 == y1) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); x += 2) SetPixel(dc, x, y0, colour);
  } else {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); y += 2) SetPixel(dc, x0, y, colour);
  }
}

// A node without a parent gives false. Otherwise the parent's kids holds the node, so back()
// exists and is compared against it.
bool HasNextSibling(const TvNode* node) { return node->parent && node->parent->kids.back().get() != node; }

void Lines(HWND hwnd, TreeView& tv, HDC dc, TvNode* node, const TvParts& p, COLORREF colour) {
  const int indent = Indent(hwnd, tv);
  const int mid = (p.row.top + p.row.bottom) / 2;
  const int x = (p.button.left + p.button.right) / 2;
  const bool root = !node->parent->parent;
  const bool atRoot = (GetWindowLongW(hwnd, GWL_STYLE) & TVS_LINESATROOT) != 0;
  if (!root || atRoot) {
    Dots(dc, x, mid, p.state.left - 1, mid, colour);
    // Up to the sibling (or parent) above, down to the sibling below.
    const bool first = node->parent->kids.front().get() == node;
    // The first top-level item has nothing above it, so its vertical line starts at mid instead of
    // the top of the row.
    Dots(dc, x, first && root ? mid : p.row.top, x, mid, colour);
    if (HasNextSibling(node)) Dots(dc, x, mid, x, p.row.bottom, colour);
  }
  // The lines of ancestors that still have siblings below run through this row.
  int column = x - indent;
  // Each ancestor moves the column one indent further left. With an indent of 19, the parent's
  // line is at x-19 and the grandparent's at x-38. The walk stops before tv.root. Without
  // TVS_LINESATROOT it also stops before top-level ancestors, which draw no lines.
  for (const TvNode* a = node->parent; a && a->parent && (a->parent->parent || atRoot); a = a->parent, column -= indent) {
    if (HasNextSibling(a)) Dots(dc, column, p.row.top, column, p.row.bottom, colour);
  }
}

// arm is half the box less 2. For a 9-pixel box, arm is 2, so the bar runs 5 pixels from cx-2 to
// cx+2. A collapsed item adds the vertical bar, which turns the minus into a plus.
void Button(HDC dc, const RECT& box, bool expanded, COLORREF ink) {
  Fill(dc, box, GetSysColor(COLOR_WINDOW));
  zb::wm::Frame(dc, box, ink);
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2, arm = (box.right - box.left) / 2 - 2;
  Fill(dc, RECT{cx - arm, cy, cx + arm + 1, cy + 1}, ink);
  if (!expanded) Fill(dc, RECT{cx, cy - arm, cx + 1, cy + arm + 1}, ink);
}

// Only the fields that change per stage are set here. The hdc, item state and colours keep
// whatever the caller last stored in the shared cd. The parent's reply carries the CDRF_ flags.
LRESULT Custom(HWND hwnd, NMTVCUSTOMDRAW& cd, DWORD stage, DWORD_PTR item, const RECT& rc, int level) {
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.dwItemSpec = item;
  cd.nmcd.rc = rc;
  cd.iLevel = level;
  return zb::wm::NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

}  // namespace

void PaintTreeView(HWND hwnd, TreeView& tv) {
  // Measuring comes first so that the horizontal bar, and with it the rows area, is settled before
  // any geometry is read.
  FitRowWidth(hwnd, tv);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const int saved = SaveDC(dc);
  RECT client;
  GetClientRect(hwnd, &client);
  const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
  const bool enabled = IsWindowEnabled(hwnd);
  const COLORREF back = tv.bk != CLR_NONE ? tv.bk : GetSysColor(COLOR_WINDOW);
  const COLORREF ink = !enabled ? GetSysColor(COLOR_GRAYTEXT) : tv.text != CLR_NONE ? tv.text : GetSysColor(COLOR_WINDOWTEXT);
  Fill(dc, client, back);
  SelectObject(dc, zb::wm::FontOr(tv.font));
  SetBkMode(dc, TRANSPARENT);
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  // `whole` decides the rest. CDRF_SKIPDEFAULT skips every row, CDRF_NOTIFYITEMDRAW asks for
  // per-item notices, and CDRF_NOTIFYPOSTPAINT asks for the closing notice.
  const LRESULT whole = Custom(hwnd, cd, CDDS_PREPAINT, 0, client, 0);
  if (!(whole & CDRF_SKIPDEFAULT)) {
    const RECT area = RowsArea(hwnd, tv);
    // The clip keeps a partly shown last row and rows scrolled sideways out of the border and the
    // scroll bars.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    const std::vector<TvNode*> rows = VisibleRows(tv);
    const int top = TopRow(tv), page = PageRows(hwnd, tv);
    const bool showSelection = tv.focused || (style & TVS_SHOWSELALWAYS);
    // The bound top + page is inclusive, so the partly shown row below the whole ones is drawn too
    // and then cut by the clip.
    for (int row = top; row < static_cast<int>(rows.size()) && row <= top + page; ++row) {
      TvNode* node = rows[row];
      const TvParts p = PartsOf(hwnd, tv, node, row);
      const bool selected = node == tv.selected && showSelection;
      const bool hilited = node == tv.dropHilite;
      cd.nmcd.uItemState = (selected || hilited ? CDIS_SELECTED : 0) | (node == tv.selected && tv.focused ? CDIS_FOCUS : 0);
      cd.nmcd.lItemlParam = node->lParam;
      cd.clrText = selected || hilited ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink;
      cd.clrTextBk = selected || hilited ? GetSysColor(COLOR_HIGHLIGHT) : back;
      const LRESULT item = (whole & CDRF_NOTIFYITEMDRAW)
                               ? Custom(hwnd, cd, CDDS_ITEMPREPAINT, reinterpret_cast<DWORD_PTR>(node->handle()), p.row, Depth(node))
                               : CDRF_DODEFAULT;
      if (!(item & CDRF_SKIPDEFAULT)) {
        if (style & TVS_HASLINES) Lines(hwnd, tv, dc, node, p, GetSysColor(COLOR_GRAYTEXT));
        if (HasButton(hwnd, tv, node)) Button(dc, p.button, (node->state & TVIS_EXPANDED) != 0, ink);
        int cx = 0, cy = 0;
        HIMAGELIST states = tv.stateImages ? tv.stateImages : tv.checkImages;
        // Bits 12-15 hold a 1-based index, and 0 means no state image. For example, state 0x2000
        // gives 2, which draws entry 1 of the list.
        const int stateImage = static_cast<int>((node->state & TVIS_STATEIMAGEMASK) >> 12);
        if (states && stateImage > 0 && ImageList_GetIconSize(states, &cx, &cy))
          ImageList_Draw(states, stateImage - 1, dc, p.state.left, (p.row.top + p.row.bottom - cy) / 2, ILD_TRANSPARENT);
        if (tv.normal && ImageList_GetIconSize(tv.normal, &cx, &cy)) {
          // The selected image follows tv.selected even when the selection is not shown. The
          // overlay bits of state are passed on as drawing flags.
          const int image = ImageOf(hwnd, tv, node, node == tv.selected);
          if (image >= 0)
            ImageList_Draw(tv.normal, image, dc, p.image.left, (p.row.top + p.row.bottom - cy) / 2,
                           ILD_TRANSPARENT | (node->state & TVIS_OVERLAYMASK));
        }
        RECT label = p.label;
        // Under TVS_FULLROWSELECT, the highlight and the focus rectangle run to the right edge of
        // the row.
        if (style & TVS_FULLROWSELECT) label.right = p.row.right;
        // The whole client area already has the back colour, so only a different background needs
        // filling.
        if (cd.clrTextBk != back) Fill(dc, label, cd.clrTextBk);
        SetTextColor(dc, cd.clrText);
        const std::u16string text = TextOf(hwnd, tv, node);
        RECT t = label;
        t.left += Scaled(2);
        // The edited item's label is left blank beneath the edit control. For a 100-pixel label, a
        // line gets 96 pixels. Three 16-pixel lines in a 48-pixel row start at the row's top.
        if (node != tv.editing && node->lines > 1) {
          // A wrapped label's lines, centred in its row as one block, in the width they were counted in.
          TEXTMETRICW metrics{};
          GetTextMetricsW(dc, &metrics);
          const std::vector<std::u16string> lines = WrapLabel(dc, text, label.right - Scaled(2) - t.left);
          int y = (t.top + t.bottom - static_cast<int>(lines.size()) * metrics.tmHeight) / 2;
          for (const std::u16string& line : lines) {
            ExtTextOutW(dc, t.left, y, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()), nullptr);
            y += metrics.tmHeight;
          }
        } else if (node != tv.editing) {
          DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        if (node == tv.selected && tv.focused) DrawFocusRect(dc, &label);
      }
      if (item & CDRF_NOTIFYPOSTPAINT)
        Custom(hwnd, cd, CDDS_ITEMPOSTPAINT, reinterpret_cast<DWORD_PTR>(node->handle()), p.row, Depth(node));
    }
  }
  RestoreDC(dc, saved);
  // Sent after the restore, so the parent's post-paint drawing is not held to the rows clip.
  if (whole & CDRF_NOTIFYPOSTPAINT) Custom(hwnd, cd, CDDS_POSTPAINT, 0, client, 0);
  if (style & WS_BORDER) zb::wm::Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME));
  if (style & WS_VSCROLL)
    zb::wm::PaintBar(dc, zb::wm::LayBar(zb::wm::VerticalBarStrip(hwnd), true, zb::wm::WindowBar(hwnd, SB_VERT)), enabled);
  if (style & WS_HSCROLL) {
    const RECT strip = zb::wm::HorizontalBarStrip(hwnd);
    zb::wm::PaintBar(dc, zb::wm::LayBar(strip, false, zb::wm::WindowBar(hwnd, SB_HORZ)), enabled);
    if (style & WS_VSCROLL) {
      // The corner between the two bars.
      const RECT vertical = zb::wm::VerticalBarStrip(hwnd);
      Fill(dc, RECT{vertical.left, strip.top, vertical.right, strip.bottom}, GetSysColor(COLOR_BTNFACE));
    }
  }
  EndPaint(hwnd, &ps);
}

}  // namespace zb::cc
