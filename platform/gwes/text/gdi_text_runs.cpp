// Text straight into the 5-6-5 screen and its compatible bitmaps, the layout nearly every line of
// the player is drawn on: a list row uncovered by a scroll step is a line clipped to a band, and
// going through a coverage buffer of the whole line and converted rows was most of the step.
#include "gwes/text/gdi_text_runs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gwes/drawing/gdi_region.h"

// The blend's vectors live inside one function's clones; the note on passing them between
// functions built for other processors does not concern them (it is given as the file ends).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zb::gdi {
namespace {

typedef uint8_t Block __attribute__((vector_size(Glyph::kBlock)));

// A glyph row onto the coverage already laid, block by block (the padding adds nothing).
void LayBlocks(uint8_t* to, const uint8_t* from, int pitch) {
  for (int k = 0; k < pitch; k += Glyph::kBlock) {
    Block a, b;
    std::memcpy(&a, to + k, sizeof a);
    std::memcpy(&b, from + k, sizeof b);
    a = a > b ? a : b;
    std::memcpy(to + k, &a, sizeof a);
  }
}

// The blend of the general path (each channel widened to 8 bits, moved toward the text colour by
// coverage / 255, cut back), in 16 bits where x / 255 is (x + 1 + (x >> 8)) >> 8, exact for the
// product of two bytes; no coverage leaves a pixel as it was, so a block without ink is passed.
// Sixteen pixels at a time.
typedef uint16_t Words __attribute__((vector_size(32)));
typedef uint8_t Bytes __attribute__((vector_size(16)));
constexpr int kLanes = 16;

[[gnu::always_inline]] inline Words Mix(Words from, Words to, Words c) {
  const auto down = to < from;
  const Words m = (down ? from - to : to - from) * c;
  const Words q = (m + 1 + (m >> 8)) >> 8;  // the sum is at most 65280
  return down ? from - q : from + q;
}

// The colour comes by reference: clang 14 refuses a vector this wide passed by value from the
// wide copy below to a function built for any processor, even one always inlined.
[[gnu::always_inline]] inline void BlendBlock(uint8_t* words, const uint8_t* cover, int n, const Words& tr, const Words& tg,
                                              const Words& tb) {
  Words u{};
  Bytes cb{};
  std::memcpy(&cb, cover, static_cast<size_t>(n));
  uint64_t halves[2];
  std::memcpy(halves, &cb, sizeof halves);
  if ((halves[0] | halves[1]) == 0) return;
  std::memcpy(&u, words, 2 * static_cast<size_t>(n));
  const Words c = __builtin_convertvector(cb, Words);
  const Words r = Mix(((u >> 8) & 0xF8) | (u >> 13), tr, c);
  const Words g = Mix(((u >> 3) & 0xFC) | ((u >> 9) & 3), tg, c);
  const Words b = Mix(((u << 3) & 0xF8) | ((u >> 2) & 7), tb, c);
  u = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  std::memcpy(words, &u, 2 * static_cast<size_t>(n));
}

ZB_WIDE_VECTORS void BlendWords565(uint8_t* __restrict words, const uint8_t* __restrict cover, int n, COLORREF text) {
  const Words tr = Words{} + GetRValue(text), tg = Words{} + GetGValue(text), tb = Words{} + GetBValue(text);
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) BlendBlock(words + 2 * i, cover + i, kLanes, tr, tg, tb);
  // The last few pixels as one more block: a short stretch (a letter, the dots) is most of some
  // lines.
  if (i < n) BlendBlock(words + 2 * i, cover + i, n - i, tr, tg, tb);
}
}  // namespace

bool Is565(const Surface& s) {
  return s.bpp == 16 && s.Red().mask == kMasks565[0] && s.Green().mask == kMasks565[1] && s.Blue().mask == kMasks565[2];
}

void DrawRuns565(Surface& dst, std::span<const RECT> visible, const RECT& shown, POINT origin, const LaidLine& line,
                 COLORREF text) {
  // The shown box in the line's frame: columns u0.., rows v0..
  const int u0 = shown.left - origin.x, v0 = shown.top - origin.y;
  const int w = shown.right - shown.left, h = shown.bottom - shown.top;
  if (w <= 0 || h <= 0) return;
  int pad = Glyph::kBlock;
  for (int i = 0; i < line.count; ++i) pad = std::max(pad, line.glyphs[i]->pitch);
  const int stride = w + pad;  // a glyph that starts inside lays its whole blocks
  // Kept between lines and never freed (a window thread may draw while the process ends); every
  // caller holds the GDI lock.
  static std::vector<uint8_t>& cover = *new std::vector<uint8_t>;
  cover.assign(static_cast<size_t>(stride) * h, 0);
  uint8_t* const ink = cover.data();
  // The box's inked columns [left, right) and rows [top, bottom): blocks without ink inside them
  // are passed over as the rows are blended.
  RECT inked{w, h, 0, 0};
  auto extend = [&inked](int x0, int x1, int y0, int y1) {
    inked.left = std::min<LONG>(inked.left, x0);
    inked.right = std::max<LONG>(inked.right, x1);
    inked.top = std::min<LONG>(inked.top, y0);
    inked.bottom = std::max<LONG>(inked.bottom, y1);
  };
  for (int i = 0; i < line.count; ++i) {
    const Glyph& g = *line.glyphs[i];
    const int x = line.pen[i] + g.left - u0;  // box column of the glyph's first column
    const int top = line.ascent - g.top - v0;  // box row of its first row
    const int gy0 = std::max(0, -top), gy1 = std::min(g.rows, h - top);
    const int gx0 = std::max(0, -x), gx1 = std::min(g.width, w - x);
    if (gx0 >= gx1 || gy0 >= gy1) continue;
    extend(x + gx0, x + gx1, top + gy0, top + gy1);
    uint8_t* to = ink + static_cast<size_t>(top + gy0) * stride + x;
    const uint8_t* from = g.coverage.data() + static_cast<size_t>(gy0) * g.pitch;
    if (gx0 > 0) {
      for (int gy = gy0; gy < gy1; ++gy, to += stride, from += g.pitch)
        for (int gx = gx0; gx < gx1; ++gx) to[gx] = std::max(to[gx], from[gx]);
    } else if (g.pitch == Glyph::kBlock) {
      for (int gy = gy0; gy < gy1; ++gy, to += stride, from += Glyph::kBlock) LayBlocks(to, from, Glyph::kBlock);
    } else {
      for (int gy = gy0; gy < gy1; ++gy, to += stride, from += g.pitch) LayBlocks(to, from, g.pitch);
    }
  }
  const int underRow = line.UnderlineRow() - v0;
  if (underRow >= 0 && underRow < h) {
    for (int k = 0; k < line.underlineCount; ++k) {
      const int from = std::max(line.underlines[k].first - u0, 0), to = std::min(line.underlines[k].second - u0, w);
      if (from >= to) continue;
      std::fill(ink + static_cast<size_t>(underRow) * stride + from, ink + static_cast<size_t>(underRow) * stride + to, 255);
      extend(from, to, underRow, underRow + 1);
    }
  }
  if (inked.left >= inked.right) return;
  OffsetRect(&inked, shown.left, shown.top);
  for (const RECT& r : visible) {
    RECT part{};
    if (!IntersectRects(part, r, inked)) continue;
    const int n = part.right - part.left;
    for (int y = part.top; y < part.bottom; ++y) {
      BlendWords565(dst.Row(y) + 2 * static_cast<size_t>(part.left),
                    ink + static_cast<size_t>(y - shown.top) * stride + (part.left - shown.left), n, text);
    }
  }
}

}  // namespace zb::gdi
