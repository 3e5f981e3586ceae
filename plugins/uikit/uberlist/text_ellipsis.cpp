// Text with ellipsis: measures how much of the text fits, and when not all of it does, draws the
// prefix that still fits beside "..." so the dots follow the last whole character.
#include "text_ellipsis.h"

#include <algorithm>

int DrawTextEllipsis(HDC dc, LPCWSTR text, int length, const RECT* rect, UINT format) {
  if (!text || !rect) return 0;
  if (length < 0) length = lstrlenW(text);
  const int width = rect->right - rect->left;
  int fit = 0;
  SIZE extent{};
  if (!GetTextExtentExPointW(dc, text, length, std::max(0, width), &fit, nullptr, &extent)) fit = 0;
  fit = std::clamp(fit, 0, length);
  if ((format & (DT_CENTER | DT_RIGHT)) == 0 && fit < length) {
    static constexpr WCHAR kDots[] = u"...";
    SIZE dots{};
    GetTextExtentPoint32W(dc, kDots, 3, &dots);
    int prefix = 0;
    if (!GetTextExtentExPointW(dc, text, length, std::max(0, width - static_cast<int>(dots.cx)), &prefix, nullptr, &extent)) prefix = 0;
    prefix = std::clamp(prefix, 0, fit);
    SIZE prefixExtent{};
    if (prefix > 0) GetTextExtentPoint32W(dc, text, prefix, &prefixExtent);
    RECT dotsRect = *rect;
    dotsRect.left = rect->left + prefixExtent.cx;
    DrawTextW(dc, kDots, 3, &dotsRect, format);
    RECT textRect = *rect;
    textRect.right = dotsRect.left;
    return DrawTextW(dc, text, prefix, &textRect, format);
  }
  RECT whole = *rect;
  return DrawTextW(dc, text, fit, &whole, format);
}
