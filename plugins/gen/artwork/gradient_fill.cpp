// Software gradient fill over DIB memory: each column (or row) gets one colour interpolated in
// integers between the rectangle's two vertices, its alpha weighing the pixel already there.
// Nothing is written outside the rectangle, and a rectangle must lie wholly inside the bitmap.
#include "plugins/gen/artwork/gradient_fill.h"

#include <algorithm>

#include "core/interface/artwork_imaging.h"

namespace {

struct Colour {
  LONG r, g, b, a;  // the vertices' 16-bit channels
};

Colour Between(const TRIVERTEX& from, const TRIVERTEX& to, LONG i, LONG span) {
  auto mix = [&](COLOR16 c1, COLOR16 c2) {
    return static_cast<LONG>((static_cast<LONGLONG>(c1) * (span - i) + static_cast<LONGLONG>(c2) * i) / span);
  };
  return Colour{mix(from.Red, to.Red), mix(from.Green, to.Green), mix(from.Blue, to.Blue), mix(from.Alpha, to.Alpha)};
}

// One pixel: the colour as it is, or blended with what is there by the alpha's weight.
void Paint(const DibMemory& dib, BYTE* pixel, const Colour& c, bool unblended) {
  if (dib.bitCount == 16) {
    LONG r = c.r >> 11, g = c.g >> 10, b = c.b >> 11;
    const LONG w = c.a * 32 / 65535;
    if (w != 0 && !unblended) {
      const WORD old = static_cast<WORD>(pixel[0] | pixel[1] << 8);
      r = (old >> 11) * w / 32 + r * (32 - w) / 32;
      g = (old >> 5 & 0x3F) * w / 32 + g * (32 - w) / 32;
      b = (old & 0x1F) * w / 32 + b * (32 - w) / 32;
    }
    const WORD packed = static_cast<WORD>(r << 11 | g << 5 | b);
    pixel[0] = static_cast<BYTE>(packed);
    pixel[1] = static_cast<BYTE>(packed >> 8);
    return;
  }
  LONG channels[3] = {c.b >> 8, c.g >> 8, c.r >> 8};
  const LONG w = c.a * 256 / 65535;
  for (int k = 0; k < 3; ++k) {
    if (w != 0 && !unblended) channels[k] = pixel[k] * w / 256 + channels[k] * (256 - w) / 256;
    pixel[k] = static_cast<BYTE>(channels[k]);
  }
}

}  // namespace

bool FillGradientRects(const DibMemory& dib, const TRIVERTEX* vertices, ULONG vertexCount, const GRADIENT_RECT* rects,
                       ULONG rectCount, ULONG mode) {
  const bool unblended = (mode & ARTWORK_GRADIENT_UNBLENDED) != 0;
  const ULONG direction = mode & ~static_cast<ULONG>(ARTWORK_GRADIENT_UNBLENDED);
  if (direction != GRADIENT_FILL_RECT_H && direction != GRADIENT_FILL_RECT_V) return false;
  if (rectCount && (!rects || !vertices)) return false;
  const int bytes = dib.bitCount / 8;
  for (ULONG n = 0; n < rectCount; ++n) {
    if (rects[n].UpperLeft >= vertexCount || rects[n].LowerRight >= vertexCount) return false;
    const TRIVERTEX* left = &vertices[rects[n].UpperLeft];
    const TRIVERTEX* right = &vertices[rects[n].LowerRight];
    if (right->x < left->x) std::swap(left, right);
    const LONG x0 = left->x, x1 = right->x;
    const LONG y0 = std::min(left->y, right->y), y1 = std::max(left->y, right->y);
    // Both corners are checked on both axes: a rectangle given bottom-left to top-right must not
    // reach below the bitmap either.
    if (x0 < 0 || y0 < 0 || x1 > dib.width || y1 > dib.height) return false;
    const bool horizontal = direction == GRADIENT_FILL_RECT_H;
    const LONG span = horizontal ? x1 - x0 : y1 - y0;
    if (span < 1) continue;
    for (LONG i = 0; i < span; ++i) {
      const Colour c = Between(*left, *right, i, span);
      if (horizontal) {
        for (LONG y = y0; y < y1; ++y) Paint(dib, dib.Row(y) + static_cast<ptrdiff_t>(x0 + i) * bytes, c, unblended);
      } else {
        BYTE* row = dib.Row(y0 + i);
        for (LONG x = x0; x < x1; ++x) Paint(dib, row + static_cast<ptrdiff_t>(x) * bytes, c, unblended);
      }
    }
  }
  return true;
}
