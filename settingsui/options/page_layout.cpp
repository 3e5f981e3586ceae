// The sheets' pages laid out for the screen (see page_layout.h). The controls' places across the
// template are taken once, when the page is made, and every size the sheet gives the page spreads
// them again, before the page's own procedure adjusts what it keeps at its edges. A page whose
// controls then run below its foot (a landscape screen is short) gets a scroll bar at its right
// edge, the controls spread across what the bar leaves, and the bar moves them up and down.
#include "settingsui/options/page_layout.h"

#include <prsht.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

namespace {

// The pages' templates are 120 dialog units wide, their controls 4 from either edge.
constexpr int kTemplateUnits = 120, kTemplateMargin = 4;

struct Placed {
  HWND control;
  int left, width;  // in the template's pixels
};

struct PageLayout {
  DLGPROC proc = nullptr;
  int templateWidth = 0;
  std::vector<Placed> controls;
  HWND bar = nullptr;  // made the first time the controls do not fit the page's height
  int scrolled = 0;    // how far the controls are moved up
};

// Pages live on the sheet's thread only; a page's entry goes with its window.
std::map<HWND, PageLayout>& Pages() {
  static std::map<HWND, PageLayout> pages;
  return pages;
}

int Scaled(int value, int to, int from) { return static_cast<int>((static_cast<long long>(value) * to + from / 2) / from); }

RECT RectInPage(HWND page, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void TakePlaces(HWND page, PageLayout& layout) {
  RECT client{};
  GetClientRect(page, &client);
  layout.templateWidth = client.right;
  for (HWND w = GetWindow(page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    const RECT r = RectInPage(page, w);
    layout.controls.push_back({w, r.left, r.right - r.left});
  }
}

// The page's controls, its scroll bar aside.
template <class Each>
void ForEachControl(HWND page, const PageLayout& layout, Each each) {
  for (HWND w = GetWindow(page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w != layout.bar) each(w);
}

// Each control across `width` where the template had it across its own width; heights and
// places down the page stay, as the font gives them.
void Spread(HWND page, const PageLayout& layout, int width) {
  if (layout.templateWidth <= 0 || width <= 0) return;
  for (const Placed& p : layout.controls) {
    if (!IsWindow(p.control) || GetParent(p.control) != page) continue;
    const RECT r = RectInPage(page, p.control);
    const int left = Scaled(p.left, width, layout.templateWidth);
    const int right = Scaled(p.left + p.width, width, layout.templateWidth);
    MoveWindow(p.control, left, r.top, std::max(0, right - left), r.bottom - r.top, TRUE);
  }
}

// The width the longest entry of a drop-down needs, with room for the list's frame and margins.
int WidestEntry(HWND combo) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  HDC dc = GetDC(combo);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    if (length <= 0) continue;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(length), &size);
    widest = std::max<int>(widest, size.cx);
  }
  SIZE margin{};
  GetTextExtentPoint32W(dc, u"MM", 2, &margin);
  SelectObject(dc, old);
  ReleaseDC(combo, dc);
  return widest + margin.cx + 2 * GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXVSCROLL);
}

// Moves every control `by` pixels down (up when negative), and the page is drawn again.
void MoveControls(HWND page, const PageLayout& layout, int by) {
  if (by == 0) return;
  ForEachControl(page, layout, [&](HWND w) {
    const RECT r = RectInPage(page, w);
    MoveWindow(w, r.left, r.top + by, r.right - r.left, r.bottom - r.top, TRUE);
  });
  InvalidateRect(page, nullptr, TRUE);
}

// Where the page's shown controls end and begin, unscrolled.
struct Extent {
  int top = INT_MAX, bottom = 0;
};
Extent ContentExtent(HWND page, const PageLayout& layout) {
  Extent e;
  ForEachControl(page, layout, [&](HWND w) {
    if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE)) return;
    const RECT r = RectInPage(page, w);
    e.top = std::min<int>(e.top, r.top + layout.scrolled);
    e.bottom = std::max<int>(e.bottom, r.bottom + layout.scrolled);
  });
  return e;
}

void ScrollTo(HWND page, PageLayout& layout, int position) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  GetScrollInfo(layout.bar, SB_CTL, &info);
  const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
  position = std::clamp(position, 0, last);
  MoveControls(page, layout, layout.scrolled - position);
  layout.scrolled = position;
  SCROLLINFO at{sizeof at, SIF_POS, 0, 0, 0, position, 0};
  SetScrollInfo(layout.bar, SB_CTL, &at, TRUE);
}

// The bar's codes as the page's scrolling: a line is a line of the page's text, a page the page.
void Scroll(HWND page, PageLayout& layout, WPARAM wParam) {
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(layout.bar, SB_CTL, &info);
  TEXTMETRICW tm{};
  HDC dc = GetDC(page);
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  GetTextMetricsW(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(page, dc);
  const int line = std::max<int>(1, tm.tmHeight), pageStep = std::max<int>(line, static_cast<int>(info.nPage) - line);
  int to = info.nPos;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: to -= line; break;
    case SB_LINEDOWN: to += line; break;
    case SB_PAGEUP: to -= pageStep; break;
    case SB_PAGEDOWN: to += pageStep; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = HIWORD(wParam); break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = info.nMax; break;
    default: return;
  }
  ScrollTo(page, layout, to);
}

// The page laid out for its size by the spreading and by its own procedure, then, when its
// controls stand taller than the page, again across what the scroll bar leaves, no control under
// the bar; the part scrolled to stays as far as the new height allows.
void LayOut(HWND page, PageLayout& layout, UINT message, WPARAM wParam, int width, int height) {
  const int scrolled = layout.scrolled;
  MoveControls(page, layout, scrolled);
  layout.scrolled = 0;
  Spread(page, layout, width);
  layout.proc(page, message, wParam, MAKELPARAM(width, height));
  if (ContentExtent(page, layout).bottom <= height || height <= 0) {
    if (layout.bar) ShowWindow(layout.bar, SW_HIDE);
    return;
  }
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL), room = std::max(0, width - barWidth);
  if (!layout.bar)
    layout.bar = CreateWindowExW(0, u"SCROLLBAR", nullptr, WS_CHILD | SBS_VERT, 0, 0, 0, 0, page, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  if (!layout.bar) return;
  Spread(page, layout, room);
  layout.proc(page, message, wParam, MAKELPARAM(width, height));
  // What the page's own procedure stretched to the page's edge ends where the bar begins.
  const int margin = Scaled(kTemplateMargin, room, kTemplateUnits);
  ForEachControl(page, layout, [&](HWND w) {
    const RECT r = RectInPage(page, w);
    if (r.right > room - margin && r.left < room - margin)
      MoveWindow(w, r.left, r.top, room - margin - r.left, r.bottom - r.top, TRUE);
  });
  MoveWindow(layout.bar, room, 0, barWidth, height, TRUE);
  // Scrolled to its end, the page keeps the margin it has above its first control below its last.
  const Extent content = ContentExtent(page, layout);
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, content.bottom + std::max(0, content.top) - 1,
                  static_cast<UINT>(height), 0, 0};
  SetScrollInfo(layout.bar, SB_CTL, &info, TRUE);
  ShowWindow(layout.bar, SW_SHOW);
  ScrollTo(page, layout, scrolled);
}

}  // namespace

void SpreadAcross(HWND window, int width) {
  PageLayout layout;
  TakePlaces(window, layout);
  Spread(window, layout, width);
}

INT_PTR CALLBACK LaidOutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& pages = Pages();
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    PageLayout& layout = pages[page];
    layout.proc = record ? reinterpret_cast<DLGPROC>(record->lParam) : nullptr;
    TakePlaces(page, layout);
  }
  const auto found = pages.find(page);
  if (found == pages.end() || !found->second.proc) return FALSE;
  PageLayout& layout = found->second;
  const DLGPROC proc = layout.proc;
  if (message == WM_SIZE) {
    LayOut(page, layout, message, wParam, LOWORD(lParam), HIWORD(lParam));
    return TRUE;
  }
  if (message == WM_VSCROLL && layout.bar && reinterpret_cast<HWND>(lParam) == layout.bar) {
    Scroll(page, layout, wParam);
    return TRUE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN && lParam) {
    HWND combo = reinterpret_cast<HWND>(lParam);
    SendMessageW(combo, CB_SETDROPPEDWIDTH, WidestEntry(combo), 0);
  }
  const INT_PTR result = proc(page, message, wParam, lParam);
  if (message == WM_DESTROY) pages.erase(page);
  return result;
}
