// The "SysTabControl32" class: a row of tabs along the top (or, with TCS_BOTTOM, the bottom, as
// the device's property sheets have them) above a display area. TCM_ADJUSTRECT converts between
// the window and the display area; a tap on a tab asks TCN_SELCHANGING, changes the selection
// and tells TCN_SELCHANGE. Tabs wider than the control scroll: a pair of arrows at the strip's
// end moves them a tab at a time, and the chosen tab is always brought into view. Scrolled to
// the end, the last tab rests against the arrows, the one before it showing in part at the left,
// as the last shown tab does at the right before: no empty slot is left beside the arrows.
#include <algorithm>
#include <utility>
#include <vector>

#include "commctrl/cc_procs.h"
#include "gwes/windows/control_state.h"
#include "gwes/controls/ctl_common.h"

namespace zb::cc {
namespace {

using zb::wm::Scaled;

struct Tab {
  std::u16string text;
  int image = -1;
  LPARAM lParam = 0;
};

struct TabControl {
  std::vector<Tab> tabs;
  int selection = -1;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  int first = 0;  // the first tab shown when they do not all fit
};

int Count(const TabControl& t) { return static_cast<int>(t.tabs.size()); }
bool Bottom(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & TCS_BOTTOM) != 0; }

int StripHeight(HWND hwnd, const TabControl& t) {
  const int textHeight = zb::wm::TextHeight(hwnd, t.font);
  return textHeight + Scaled(8);
}

std::vector<int> TabWidths(HWND hwnd, const TabControl& t) {
  std::vector<int> widths;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, zb::wm::FontOr(t.font));
  for (const Tab& tab : t.tabs) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &size);
    widths.push_back(size.cx + Scaled(12));
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return widths;
}

RECT Strip(HWND hwnd, const TabControl& t) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int h = StripHeight(hwnd, t);
  const int top = Bottom(hwnd) ? client.bottom - h : client.top;
  return RECT{client.left, top, client.right, top + h};
}

// Whether the tabs are wider than the control, so that the arrows show.
bool Scrolls(HWND hwnd, const TabControl& t, const std::vector<int>& widths) {
  const RECT strip = Strip(hwnd, t);
  int total = 0;
  for (int w : widths) total += w;
  return total > strip.right - strip.left;
}

// The two arrow boxes at the strip's right end, square, left arrow first.
std::pair<RECT, RECT> ArrowBoxes(HWND hwnd, const TabControl& t) {
  const RECT strip = Strip(hwnd, t);
  const int side = strip.bottom - strip.top;
  const RECT right{strip.right - side, strip.top, strip.right, strip.bottom};
  return {RECT{right.left - side, strip.top, right.left, strip.bottom}, right};
}

// The strip's part that shows tabs: all of it, or what the arrows leave.
RECT TabArea(HWND hwnd, const TabControl& t, const std::vector<int>& widths) {
  RECT area = Strip(hwnd, t);
  if (Scrolls(hwnd, t, widths)) area.right = ArrowBoxes(hwnd, t).first.left;
  return area;
}

// The last first tab worth scrolling to: from it on, every tab fits the area.
int LastFirst(HWND hwnd, const TabControl& t, const std::vector<int>& widths) {
  if (!Scrolls(hwnd, t, widths)) return 0;
  const RECT area = TabArea(hwnd, t, widths);
  int first = Count(t) - 1, width = widths.empty() ? 0 : widths.back();
  while (first > 0 && width + widths[first - 1] <= area.right - area.left) width += widths[--first];
  return std::max(first, 0);
}

RECT TabRect(HWND hwnd, const TabControl& t, int index, const std::vector<int>& widths) {
  const RECT area = TabArea(hwnd, t, widths);
  int x = area.left;
  if (t.first > 0 && t.first == LastFirst(hwnd, t, widths)) {
    // At the end the tabs from the first on end at the arrows.
    int rest = 0;
    for (int i = t.first; i < Count(t); ++i) rest += widths[i];
    x = area.right - rest;
  }
  for (int i = t.first; i < index; ++i) x += widths[i];
  for (int i = index; i < t.first; ++i) x -= widths[i];
  return RECT{x, area.top, x + widths[index], area.bottom};
}

RECT TabRect(HWND hwnd, const TabControl& t, int index) { return TabRect(hwnd, t, index, TabWidths(hwnd, t)); }

// Scrolls so that the tab shows whole (as far as the area allows).
void ShowTab(HWND hwnd, TabControl& t, int index) {
  const std::vector<int> widths = TabWidths(hwnd, t);
  const int last = LastFirst(hwnd, t, widths);
  if (index < t.first) t.first = index;
  const RECT area = TabArea(hwnd, t, widths);
  while (t.first < index && TabRect(hwnd, t, index, widths).right > area.right) ++t.first;
  t.first = std::clamp(t.first, 0, last);
}

void Adjust(HWND hwnd, const TabControl& t, BOOL larger, RECT* r) {
  const int h = StripHeight(hwnd, t) + Scaled(2);
  if (larger) {
    // From a display area to the window that holds it.
    InflateRect(r, Scaled(2), Scaled(2));
    (Bottom(hwnd) ? r->bottom : r->top) += Bottom(hwnd) ? h : -h;
  } else {
    InflateRect(r, -Scaled(2), -Scaled(2));
    (Bottom(hwnd) ? r->bottom : r->top) += Bottom(hwnd) ? -h : h;
  }
}

void Paint(HWND hwnd, TabControl& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, zb::wm::ParentColours(hwnd, dc, t.font, WM_CTLCOLORSTATIC));
  const COLORREF ink = GetSysColor(COLOR_WINDOWFRAME);
  const int h = StripHeight(hwnd, t);
  const int line = Bottom(hwnd) ? client.bottom - h : client.top + h - 1;
  zb::wm::Fill(dc, RECT{client.left, line, client.right, line + 1}, ink);
  SetBkMode(dc, TRANSPARENT);
  const std::vector<int> widths = TabWidths(hwnd, t);
  const RECT area = TabArea(hwnd, t, widths);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, client.top, area.right, client.bottom);
  for (int i = std::max(t.first - 1, 0); i < Count(t); ++i) {
    RECT r = TabRect(hwnd, t, i, widths);
    if (r.left >= area.right) break;
    if (r.right <= area.left) continue;
    if (i == t.selection) {
      zb::wm::Fill(dc, r, GetSysColor(COLOR_WINDOW));
    } else {
      zb::wm::Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    }
    zb::wm::Frame(dc, r, ink);
    if (i == t.selection) {
      // The chosen tab opens onto the display area.
      const int y = Bottom(hwnd) ? r.top : r.bottom - 1;
      zb::wm::Fill(dc, RECT{r.left + 1, y, r.right - 1, y + 1}, GetSysColor(COLOR_WINDOW));
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, t.tabs[i].text.c_str(), static_cast<int>(t.tabs[i].text.size()), &r,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  RestoreDC(dc, saved);
  if (Scrolls(hwnd, t, widths)) {
    const auto [back, on] = ArrowBoxes(hwnd, t);
    const bool can[] = {t.first > 0, t.first < LastFirst(hwnd, t, widths)};
    const RECT boxes[] = {back, on};
    for (int i = 0; i < 2; ++i) {
      zb::wm::Fill(dc, boxes[i], GetSysColor(COLOR_BTNFACE));
      zb::wm::Frame(dc, boxes[i], ink);
      RECT mark = boxes[i];
      InflateRect(&mark, -(mark.right - mark.left) / 4, -(mark.bottom - mark.top) / 4);
      zb::wm::SideArrow(dc, mark, i == 1, can[i] ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT Handle(HWND hwnd, TabControl& t, UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case TCM_GETITEMCOUNT: return Count(t);
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item || index < 0) return -1;
      Tab tab;
      if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
      if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
      if (item->mask & TCIF_PARAM) tab.lParam = item->lParam;
      const int at = std::min(index, Count(t));
      t.tabs.insert(t.tabs.begin() + at, tab);
      if (t.selection >= at) ++t.selection;
      if (t.selection < 0) t.selection = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_GETITEMW:
    case TCM_SETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (!item || index < 0 || index >= Count(t)) return FALSE;
      Tab& tab = t.tabs[index];
      if (message == TCM_SETITEMW) {
        if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
        if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
        if (item->mask & TCIF_PARAM) tab.lParam = item->lParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
      if (item->mask & TCIF_PARAM) item->lParam = tab.lParam;
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const size_t n = std::min(tab.text.size(), static_cast<size_t>(item->cchTextMax) - 1);
        std::copy_n(tab.text.data(), n, item->pszText);
        item->pszText[n] = 0;
      }
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= Count(t)) return FALSE;
      t.tabs.erase(t.tabs.begin() + index);
      if (t.selection >= Count(t)) t.selection = Count(t) - 1;
      t.first = std::clamp(t.first, 0, LastFirst(hwnd, t, TabWidths(hwnd, t)));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      t.tabs.clear();
      t.selection = -1;
      t.first = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
      return t.selection;
    case TCM_SETCURSEL: {
      if (index < 0 || index >= Count(t)) return -1;
      const int previous = t.selection;
      t.selection = index;
      ShowTab(hwnd, t, index);
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case TCM_GETITEMRECT:
      if (index < 0 || index >= Count(t) || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = TabRect(hwnd, t, index);
      return TRUE;
    case TCM_ADJUSTRECT:
      if (lParam) Adjust(hwnd, t, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
      return 0;
    case TCM_SETIMAGELIST: return reinterpret_cast<LRESULT>(std::exchange(t.images, reinterpret_cast<HIMAGELIST>(lParam)));
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t.images);
    case WM_SETFONT:
      t.font = reinterpret_cast<HFONT>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t.font);
    case WM_LBUTTONDBLCLK:  // the second tap of a double tap is a tap too
    case WM_LBUTTONDOWN: {
      const POINT p = zb::wm::PointOf(lParam);
      const std::vector<int> widths = TabWidths(hwnd, t);
      if (Scrolls(hwnd, t, widths)) {
        const auto [back, on] = ArrowBoxes(hwnd, t);
        const int step = PtInRect(&back, p) ? -1 : PtInRect(&on, p) ? 1 : 0;
        if (step) {
          t.first = std::clamp(t.first + step, 0, LastFirst(hwnd, t, widths));
          InvalidateRect(hwnd, nullptr, TRUE);
          return 0;
        }
      }
      const RECT area = TabArea(hwnd, t, widths);
      if (!PtInRect(&area, p)) return 0;
      for (int i = std::max(t.first - 1, 0); i < Count(t); ++i) {
        const RECT r = TabRect(hwnd, t, i, widths);
        if (!PtInRect(&r, p) || i == t.selection) continue;
        NMHDR n{};
        if (zb::wm::NotifyParent(hwnd, TCN_SELCHANGING, &n)) return 0;  // the parent keeps the tab
        t.selection = i;
        ShowTab(hwnd, t, i);
        InvalidateRect(hwnd, nullptr, TRUE);
        zb::wm::NotifyParent(hwnd, TCN_SELCHANGE, &n);
        return 0;
      }
      return 0;
    }
    case WM_SIZE:
      if (t.selection >= 0) ShowTab(hwnd, t, t.selection);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, t); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return zb::wm::WithState<TabControl, Handle>(hwnd, message, wParam, lParam);
}

}  // namespace zb::cc
