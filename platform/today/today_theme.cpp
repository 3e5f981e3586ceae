// The Today screen's theme: a calm light ground, dark text on it, and the system's highlight.
// Items draw the background under themselves through the screen, so it lines up across them
// wherever they sit. The ground is one colour: a shade would show in bands on a 16-bit screen.
#include "today/today_screen.h"

namespace zb::today {
namespace {

constexpr COLORREF kGround = RGB(232, 238, 248);
constexpr COLORREF kText = RGB(20, 28, 44);
constexpr COLORREF kButtonFace = RGB(214, 224, 240);

}  // namespace

COLORREF ThemeColour(DWORD id) {
  switch (id) {
    case TODAYCOLOR_TEXT: return kText;
    case TODAYCOLOR_BUTTONFACE: return kButtonFace;
    case TODAYCOLOR_HIGHLIGHT: return GetSysColor(COLOR_HIGHLIGHT);
    case TODAYCOLOR_HIGHLIGHTEDTEXT: return GetSysColor(COLOR_HIGHLIGHTTEXT);
    default: return CLR_INVALID;
  }
}

void DrawBackground(HWND, HDC dc, const RECT& rect, HWND) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  HBRUSH ground = CreateSolidBrush(kGround);
  FillRect(dc, &rect, ground);
  DeleteObject(ground);
}

}  // namespace zb::today
