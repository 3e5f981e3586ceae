// Text with ellipsis: measures how much of the text fits, and when not all of it does, draws the
// prefix that still fits beside "..." so the dots follow the last whole character.
#include "text_ellipsis.h"

#include <algorithm>
#include <vector>

namespace {

// How many leading characters end within `width`, from their running extents.
int Fitting(const std::vector<int>& extents, int width) {
  int fit = 0;
  while (fit < static_cast<int>(extents.size()) && extents[fit] <= width) ++fit;
  return fit;
}

}  // namespace

int DrawTextEllipsis(HDC dc, LPCWSTR text, int length, const RECT* rect, UINT format) {
  if (!text || !rect) return 0;
  if (length < 0) length = lstrlenW(text);
  const int width = rect->right - rect->left;
  // One measure serves both fits: rows are drawn on every scroll step.
  std::vector<int> extents(static_cast<size_t>(length));
  SIZE extent{};
  if (!GetTextExtentExPointW(dc, text, length, std::max(0, width), nullptr, extents.data(), &extent)) extents.clear();
  const int fit = Fitting(extents, std::max(0, width));
  if ((format & (DT_CENTER | DT_RIGHT)) == 0 && fit < length) {
    static constexpr WCHAR kDots[] = u"...";
    SIZE dots{};
    GetTextExtentPoint32W(dc, kDots, 3, &dots);
    const int prefix = std::min(Fitting(extents, std::max(0, width - static_cast<int>(dots.cx))), fit);
    RECT dotsRect = *rect;
    dotsRect.left = rect->left + (prefix > 0 ? extents[prefix - 1] : 0);
    DrawTextW(dc, kDots, 3, &dotsRect, format);
    RECT textRect = *rect;
    textRect.right = dotsRect.left;
    return DrawTextW(dc, text, prefix, &textRect, format);
  }
  RECT whole = *rect;
  return DrawTextW(dc, text, fit, &whole, format);
}
