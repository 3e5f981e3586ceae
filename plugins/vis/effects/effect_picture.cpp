// The buffer operations of the effects (see effect_picture.h).
#include "plugins/vis/effects/effect_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

int EffectBufferWidth(int areaWidth, int scale) {
  const int w = (std::max(areaWidth, 0) / scale) & ~3;
  return w < 4 ? 4 : w;
}

int EffectBufferHeight(int areaHeight, int scale) { return 2 * (std::max(areaHeight, 0) / scale); }

namespace {

template <class Op>
void EachPixel(const EffectPicture& p, Op op) {
  for (int y = 0; y < p.height; ++y) {
    BYTE* row = p.Row(y);
    for (int x = 0; x < p.width; ++x) row[x] = op(row[x]);
  }
}

}  // namespace

void EffectFade(const EffectPicture& p, int n) {
  EachPixel(p, [n](BYTE v) { return static_cast<BYTE>(std::max(v - n, 0)); });
}

void EffectBrighten(const EffectPicture& p, int n) {
  EachPixel(p, [n](BYTE v) { return static_cast<BYTE>(std::min(v + n, 255)); });
}

void EffectGain(const EffectPicture& p, int a) {
  if (a == 256) return;
  BYTE table[256];
  for (int i = 0; i < 256; ++i) {
    const int v = a < 1 ? i * (a + 256) / 256 : i * 256 / (256 - a);
    table[i] = static_cast<BYTE>(std::clamp(v, 0, 255));
  }
  EachPixel(p, [&table](BYTE v) { return table[v]; });
}

void EffectBlur(const EffectPicture& p) {
  for (int y = 0; y < p.height; ++y) {
    BYTE* row = p.Row(y);
    int left = row[0];
    for (int x = 0; x < p.width; ++x) {
      const int self = row[x];
      const int right = x + 1 < p.width ? row[x + 1] : self;
      row[x] = static_cast<BYTE>((right + 2 * self + left) >> 2);
      left = self;
    }
  }
}

void EffectRotateZoom(const EffectPicture& p, int angle, double zoom) {
  EffectRotateZoomToScratch(p, angle, zoom);
  for (int y = 0; y < p.height; ++y) std::memcpy(p.Row(y), p.ScratchRow(y), static_cast<size_t>(p.width));
}

void EffectRotateZoomToScratch(const EffectPicture& p, int angle, double zoom) {
  const int w = p.width, h = p.height;
  if (w <= 0 || h <= 0 || zoom <= 0) return;
  const double theta = angle * 2 * std::numbers::pi / 1024;
  const double c = std::cos(theta), s = std::sin(theta);
  const int cx = w / 2, cy = h / 2;
  const int halfW = std::clamp(static_cast<int>(std::ceil(std::fabs(w / 2 * zoom * c) + std::fabs(h / 2 * zoom * s))), 1, w);
  const int halfH = std::clamp(static_cast<int>(std::ceil(std::fabs(w / 2 * zoom * s) + std::fabs(h / 2 * zoom * c))), 1, h);
  const int x0 = std::max(cx - halfW, 0), x1 = std::min(cx + halfW, w);
  const int y0 = std::max(cy - halfH, 0), y1 = std::min(cy + halfH, h);
  // Source steps in 16.16 per destination column and row.
  const long long colX = std::llround(65536 * c / zoom), colY = std::llround(65536 * s / zoom);
  const long long rowX = -colY, rowY = colX;
  if (zoom >= 1) {
    for (int y = 0; y < h; ++y) std::memset(p.ScratchRow(y), 0, static_cast<size_t>(w));
  } else {
    for (int y = 0; y < h; ++y) std::memcpy(p.ScratchRow(y), p.Row(y), static_cast<size_t>(w));
  }
  long long lineX = (static_cast<long long>(cx) << 16) + (x0 - cx) * colX + (y0 - cy) * rowX;
  long long lineY = (static_cast<long long>(cy) << 16) + (x0 - cx) * colY + (y0 - cy) * rowY;
  // Locals: the stores below are of bytes, which the compiler must assume could change `p`.
  const BYTE* const bits = p.bits;
  const ptrdiff_t stride = p.stride;
  const unsigned long long w16 = static_cast<unsigned long long>(w) << 16, h16 = static_cast<unsigned long long>(h) << 16;
  for (int y = y0; y < y1; ++y, lineX += rowX, lineY += rowY) {
    BYTE* out = p.ScratchRow(y);
    long long sx = lineX, sy = lineY;
    for (int x = x0; x < x1; ++x, sx += colX, sy += colY) {
      // Negative positions turn into huge unsigned ones: one test a side.
      if (static_cast<unsigned long long>(sx) < w16 && static_cast<unsigned long long>(sy) < h16)
        out[x] = bits[(sy >> 16) * stride + (sx >> 16)];
    }
  }
}

namespace {

// One row of EffectFinish, `in` and `out` apart. The neighbours beyond the row's ends are the
// end pixels themselves.
template <bool kAfter>
void FinishRow(const BYTE* __restrict in, BYTE* __restrict out, int w, int fade, const BYTE* after) {
  auto faded = [fade](int v) { return v > fade ? v - fade : 0; };
  auto put = [after](BYTE* to, int v) { *to = kAfter ? after[v] : static_cast<BYTE>(v); };
  if (w == 1) return put(out, faded(in[0]));
  put(out, (faded(in[1]) + 3 * faded(in[0])) >> 2);
  for (int x = 1; x < w - 1; ++x) put(out + x, (faded(in[x - 1]) + 2 * faded(in[x]) + faded(in[x + 1])) >> 2);
  put(out + w - 1, (faded(in[w - 2]) + 3 * faded(in[w - 1])) >> 2);
}

}  // namespace

void EffectFinish(const EffectPicture& p, bool fromScratch, int fade, const BYTE* after) {
  if (p.width <= 0) return;
  std::vector<BYTE> line(fromScratch ? 0 : static_cast<size_t>(p.width));
  for (int y = 0; y < p.height; ++y) {
    const BYTE* in = p.ScratchRow(y);
    if (!fromScratch) {
      std::memcpy(line.data(), p.Row(y), line.size());
      in = line.data();
    }
    if (after) {
      FinishRow<true>(in, p.Row(y), p.width, fade, after);
    } else {
      FinishRow<false>(in, p.Row(y), p.width, fade, nullptr);
    }
  }
}

EffectTable EffectGainAndBrighten(int gain, int brighten) {
  EffectTable t;
  for (int i = 0; i < 256; ++i) t.value[i] = static_cast<BYTE>(i);
  const EffectPicture ramp{t.value, 256, 1, 256};
  EffectGain(ramp, gain);
  EffectBrighten(ramp, brighten);
  return t;
}

void EffectShrink(const EffectPicture& p, double zoomX, double zoomY, int dx, int dy) {
  const int w = p.width, h = p.height;
  const int sw = std::clamp(static_cast<int>(w * zoomX), 1, w), sh = std::clamp(static_cast<int>(h * zoomY), 1, h);
  if (w <= 0 || h <= 0) return;
  std::vector<int> column(static_cast<size_t>(sw));
  for (int x = 0; x < sw; ++x) column[x] = x * w / sw;
  for (int y = 0; y < sh; ++y) {
    const BYTE* from = p.Row(y * h / sh);
    BYTE* to = p.ScratchRow(y);
    for (int x = 0; x < sw; ++x) to[x] = from[column[x]];
  }
  const int left = (w - sw) / 2 + dx, top = (h - sh) / 2 + dy;
  for (int y = 0; y < sh; ++y) {
    const int ty = top + y;
    if (ty < 0 || ty >= h) continue;
    const int first = std::max(0, -left), last = std::min(sw, w - left);
    if (last > first) std::memcpy(p.Row(ty) + left + first, p.ScratchRow(y) + first, static_cast<size_t>(last - first));
  }
}

const EffectTrig& EffectTables() {
  static const EffectTrig tables = [] {
    EffectTrig t;
    for (int k = 0; k < 1024; ++k) {
      t.cosTable[k] = static_cast<int>(std::cos(k * 2 * std::numbers::pi / 1024) * 65536);
      t.sinTable[k] = static_cast<int>(std::sin(k * 2 * std::numbers::pi / 1024) * 65536);
    }
    return t;
  }();
  return tables;
}
