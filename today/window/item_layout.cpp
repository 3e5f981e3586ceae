// The Today item's layout (see item_layout.h).
#include "item_layout.h"

#include <algorithm>

#include "shell_calls.h"

ItemMetrics MeasureItem(HWND today) {
  ItemMetrics m;
  HDC dc = GetDC(nullptr);
  m.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  m.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  m.width = GetSystemMetrics(SM_CXSCREEN);
  if (today && (GetWindowLongW(today, GWL_STYLE) & WS_VSCROLL)) m.width -= GetSystemMetrics(SM_CXVSCROLL);
  m.lineHeight = UserFontPixels();
  // A size of zero or less falls back to half of 17 points (18 on a Smartphone) at the vertical
  // dpi. For example, 96 dpi gives 96*17/72 = 22, then 11.
  if (m.lineHeight <= 0) m.lineHeight = (m.dpiY * (IsSmartphone() ? 18 : 17) / 72) / 2;
  m.newerSystem = IsVersion421OrLater();
  return m;
}

ItemLayout ComputeLayout(const ItemMetrics& m, bool showTitle, bool showSeek, bool showButtons, bool running) {
  auto X = [&](int v) { return ScaleX(m, v); };
  auto Y = [&](int v) { return ScaleY(m, v); };
  ItemLayout l;
  const int L = m.lineHeight;
  // T is the time line's width: 40 units scaled by the line height against a 13-unit line. For
  // example, at 96 dpi with L = 12, it is 12*40/13 = 36 pixels. The max guards the division.
  const int T = L * X(40) / std::max(Y(13), 1);
  l.line = std::max(L, Y(13));
  l.gap = X(2);
  const int lineBottom = l.line * 3 / 2;
  l.icon = RECT{X(2), Y(1), X(18), Y(17)};
  l.title = RECT{X(30), 0, m.width - X(8) - X(16) - T, lineBottom};
  l.time = RECT{m.width - X(8) - T, 0, m.width - X(8), lineBottom};
  if (m.newerSystem) {
    OffsetRect(&l.title, -X(2), Y(3));
    OffsetRect(&l.time, 0, Y(3));
    OffsetRect(&l.icon, 0, Y(1));
  }
  // With the title hidden on a running player, its bottom is 0, so the seek bar and buttons move
  // up to the item's top.
  if (!showTitle && running) l.title = RECT{0, 0, 0, 0};
  if (showSeek) l.seek = RECT{l.title.left, l.title.bottom, m.width - X(8), l.title.bottom + Y(20)};
  if (showButtons) {
    const int left = l.title.left + X(14), right = m.width - X(30);
    if (showSeek) {
      l.buttons = RECT{left, l.title.bottom + Y(20) + Y(1), right, l.title.bottom + Y(20) + Y(16) + 2 * Y(1)};
    } else {
      l.buttons = RECT{left, l.title.bottom + X(4), right, l.title.bottom + X(4) + Y(16) + Y(1)};
    }
  }
  // An idle item, or one with nothing shown, is one 20-unit line. Otherwise, at 96 dpi with L = 12
  // on an older system: 7+19 = 26 for the title, +13 = 39 with the seek bar, +20 = 59 with the
  // buttons.
  if (!running || (!showTitle && !showSeek && !showButtons)) {
    l.height = Y(20);
  } else {
    l.height = Y(7) + l.title.bottom;
    if (showSeek) l.height += Y(20) - Y(7);
    if (showButtons) l.height += Y(3) + Y(1) + Y(16);
  }
  return l;
}

RECT ButtonRect(const ItemLayout& layout, int index) {
  const int width = layout.buttons.right - layout.buttons.left;
  // For example, a row 180 wide puts button 4 at 4*180/5 = 144, 36 wide less the gap.
  const int left = layout.buttons.left + index * width / 5;
  return RECT{left, layout.buttons.top, left + width / 5 - layout.gap, layout.buttons.bottom};
}
