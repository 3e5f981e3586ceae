// The sheets' pages laid out for the screen (see page_layout.h). The controls' places across the
// template are taken once, when the page is made, and every size the sheet gives the page spreads
// them again, before the page's own procedure adjusts what it keeps at its edges.
#include "settingsui/options/page_layout.h"

#include <prsht.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

struct Placed {
  HWND control;
  int left, width;  // in the template's pixels
};

struct PageLayout {
  DLGPROC proc = nullptr;
  int templateWidth = 0;
  std::vector<Placed> controls;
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
  const DLGPROC proc = found->second.proc;
  if (message == WM_SIZE) Spread(page, found->second, LOWORD(lParam));
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN && lParam) {
    HWND combo = reinterpret_cast<HWND>(lParam);
    SendMessageW(combo, CB_SETDROPPEDWIDTH, WidestEntry(combo), 0);
  }
  const INT_PTR result = proc(page, message, wParam, lParam);
  if (message == WM_DESTROY) pages.erase(page);
  return result;
}
