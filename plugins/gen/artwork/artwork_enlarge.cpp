// The player scales a picture down into the size it is asked for, never up, so a picture smaller
// than a thumbnail cell (the default album picture is 64 pixels square, a cell may be 96) would
// stand small in it. The service stretches such a picture here, keeping its shape, with the
// colours between pixels blended so its edges do not step.
#include "plugins/gen/artwork/artwork_enlarge.h"

#include <cstdint>

#include "plugins/gen/artwork/dib_memory.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb ReadPixel(const DibMemory& m, LONG x, LONG y) {
  const BYTE* row = m.Row(y);
  if (m.bitCount == 24) return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
  const unsigned v = row[x * 2] | row[x * 2 + 1] << 8;
  return {static_cast<int>((v >> 11) * 255 / 31), static_cast<int>(((v >> 5) & 63) * 255 / 63), static_cast<int>((v & 31) * 255 / 31)};
}

void WritePixel(const DibMemory& m, LONG x, LONG y, Rgb c) {
  BYTE* row = m.Row(y);
  if (m.bitCount == 24) {
    row[x * 3] = static_cast<BYTE>(c.b);
    row[x * 3 + 1] = static_cast<BYTE>(c.g);
    row[x * 3 + 2] = static_cast<BYTE>(c.r);
    return;
  }
  const unsigned v = (c.r * 31 + 127) / 255 << 11 | (c.g * 63 + 127) / 255 << 5 | (c.b * 31 + 127) / 255;
  row[x * 2] = static_cast<BYTE>(v);
  row[x * 2 + 1] = static_cast<BYTE>(v >> 8);
}

// Bilinear: each target pixel's centre taken back into the source, between its four neighbours.
void Stretch(const DibMemory& from, const DibMemory& to) {
  constexpr int kOne = 256;
  for (LONG y = 0; y < to.height; ++y) {
    const int64_t sy = ((2 * y + 1) * static_cast<int64_t>(from.height) * kOne) / (2 * to.height) - kOne / 2;
    const LONG y0 = sy < 0 ? 0 : static_cast<LONG>(sy / kOne);
    const LONG y1 = y0 + 1 < from.height ? y0 + 1 : y0;
    const int fy = sy < 0 ? 0 : static_cast<int>(sy % kOne);
    for (LONG x = 0; x < to.width; ++x) {
      const int64_t sx = ((2 * x + 1) * static_cast<int64_t>(from.width) * kOne) / (2 * to.width) - kOne / 2;
      const LONG x0 = sx < 0 ? 0 : static_cast<LONG>(sx / kOne);
      const LONG x1 = x0 + 1 < from.width ? x0 + 1 : x0;
      const int fx = sx < 0 ? 0 : static_cast<int>(sx % kOne);
      const Rgb a = ReadPixel(from, x0, y0), b = ReadPixel(from, x1, y0);
      const Rgb c = ReadPixel(from, x0, y1), d = ReadPixel(from, x1, y1);
      auto mix = [&](int p, int q, int r, int s) {
        const int top = p * (kOne - fx) + q * fx, bottom = r * (kOne - fx) + s * fx;
        return (top * (kOne - fy) + bottom * fy + kOne * kOne / 2) / (kOne * kOne);
      };
      WritePixel(to, x, y, {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)});
    }
  }
}

}  // namespace

HBITMAP EnlargeToFit(HBITMAP bitmap, int width, int height) {
  DibMemory from;
  if (!bitmap || width < 1 || height < 1 || !DibMemoryOf(bitmap, &from)) return bitmap;
  if (from.width >= width || from.height >= height) return bitmap;
  int targetWidth = width, targetHeight = height;
  if (static_cast<int64_t>(from.width) * height > static_cast<int64_t>(from.height) * width)
    targetHeight = static_cast<int>(static_cast<int64_t>(from.height) * width / from.width);
  else
    targetWidth = static_cast<int>(static_cast<int64_t>(from.width) * height / from.height);
  HDC screen = GetDC(nullptr);
  HBITMAP target = CreateScreenFormatDib(screen, targetWidth, targetHeight);
  ReleaseDC(nullptr, screen);
  DibMemory to;
  if (!target || !DibMemoryOf(target, &to)) {
    if (target) DeleteObject(target);
    return bitmap;
  }
  Stretch(from, to);
  DeleteObject(bitmap);
  return target;
}
