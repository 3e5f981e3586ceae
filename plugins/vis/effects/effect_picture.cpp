// The buffer operations of the effects (see effect_picture.h).
#include "plugins/vis/effects/effect_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "plugins/vis/effects/effect_finish_wide.h"
#include "plugins/vis/vis_pieces.h"
#include "plugins/vis/vis_wide_loops.h"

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

namespace {

// Floor and ceiling of p / q for q > 0, whatever the sign of p.
long long FloorDiv(long long p, long long q) { return p >= 0 ? p / q : -((-p + q - 1) / q); }
long long CeilDiv(long long p, long long q) { return -FloorDiv(-p, q); }

// The steps i of [first, end) within [0, n) at which a + i * c lies in [0, limit).
void StepsInside(long long a, long long c, long long limit, int n, int& first, int& end) {
  long long lo = 0, hi = n;
  if (c > 0) {
    lo = CeilDiv(-a, c);
    hi = FloorDiv(limit - 1 - a, c) + 1;
  } else if (c < 0) {
    lo = FloorDiv(a - limit, -c) + 1;
    hi = FloorDiv(a, -c) + 1;
  } else if (a < 0 || a >= limit) {
    hi = 0;
  }
  first = static_cast<int>(std::clamp<long long>(lo, 0, n));
  end = static_cast<int>(std::clamp<long long>(hi, first, n));
}

// The turn's and the shrink's pieces: a source read past its row stays in the buffer, whose
// scratch half follows the picture.
constexpr int kPiece = 16;

// A turn of one picture size, angle and zoom as pieces of scratch rows, each from its offset
// `from` in the buffer. A turn
// by a small angle steps along a source row by nearly a pixel a column, so the pieces are long
// and copied whole. Outside [inFirst, inEnd) of a row no source pixel lands. The effects turn by
// the same step every frame, so a plan is made once and kept.
struct TurnPlan {
  int w = 0, h = 0, stride = 0, angle = 0;
  double zoom = 0;
  std::vector<int> inFirst, inEnd, piecesEnd;  // per row; piecesEnd: past the row's last piece
  std::vector<VisPiece> pieces;
};

// The pieces of steps first..end-1 of one row, positions (sx, sy) at step 0, every source inside.
void PlanRow(TurnPlan& plan, int x0, int first, int end, long long sx, long long sy, long long colX,
             long long colY) {
  int i = first;
  while (i < end) {
    // A run of steps on one source row.
    const long long row = (sy + i * colY) >> 16;
    int stop = end;
    if (colY > 0) {
      stop = static_cast<int>(std::min<long long>(end, CeilDiv(((row + 1) << 16) - sy, colY)));
    } else if (colY < 0) {
      stop = static_cast<int>(std::min<long long>(end, FloorDiv(sy - (row << 16), -colY) + 1));
    }
    for (int k = i; k < stop;) {
      const long long column = (sx + k * colX) >> 16;
      int next = k + 1;
      while (next < stop && (sx + next * colX) >> 16 == column + (next - k)) ++next;
      AddVisPieces<kPiece>(plan.pieces, x0 + k, next - k, static_cast<int32_t>(row * plan.stride + column));
      k = next;
    }
    i = stop;
  }
}

void MakeTurnPlan(TurnPlan& plan, int w, int h, int stride, int angle, double zoom) {
  plan = TurnPlan{};
  plan.w = w, plan.h = h, plan.stride = stride, plan.angle = angle, plan.zoom = zoom;
  plan.inFirst.assign(h, 0);
  plan.inEnd.assign(h, 0);
  plan.piecesEnd.assign(h, 0);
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
  long long lineX = (static_cast<long long>(cx) << 16) + (x0 - cx) * colX + (y0 - cy) * rowX;
  long long lineY = (static_cast<long long>(cy) << 16) + (x0 - cx) * colY + (y0 - cy) * rowY;
  const long long w16 = static_cast<long long>(w) << 16, h16 = static_cast<long long>(h) << 16;
  for (int y = 0; y < h; ++y) {
    if (y >= y0 && y < y1) {
      int firstX, endX, firstY, endY;
      StepsInside(lineX, colX, w16, x1 - x0, firstX, endX);
      StepsInside(lineY, colY, h16, x1 - x0, firstY, endY);
      const int first = std::max(firstX, firstY), end = std::max(first, std::min(endX, endY));
      plan.inFirst[y] = x0 + first;
      plan.inEnd[y] = x0 + end;
      PlanRow(plan, x0, first, end, lineX, lineY, colX, colY);
      lineX += rowX;
      lineY += rowY;
    }
    plan.piecesEnd[y] = static_cast<int>(plan.pieces.size());
  }
}

// The plans of the last few turns: the three turning effects, and a picture of another size (a
// small view beside the full screen), each find theirs without making it again.
const TurnPlan& PlanFor(const EffectPicture& p, int angle, double zoom) {
  constexpr int kKept = 4;
  // 32: see kLoadedTlsAlign in the core tests.
  alignas(32) thread_local TurnPlan plans[kKept];
  alignas(32) thread_local int next = 0;
  for (const TurnPlan& plan : plans)
    if (plan.w == p.width && plan.h == p.height && plan.stride == p.stride && plan.angle == angle && plan.zoom == zoom)
      return plan;
  TurnPlan& made = plans[next];
  next = (next + 1) % kKept;
  MakeTurnPlan(made, p.width, p.height, p.stride, angle, zoom);
  return made;
}

}  // namespace

void EffectRotateZoomToScratch(const EffectPicture& p, int angle, double zoom) {
  const int w = p.width, h = p.height;
  if (w <= 0 || h <= 0 || zoom <= 0) return;
  const TurnPlan& plan = PlanFor(p, angle, zoom);
  // Where no source pixel lands: cleared when zooming in, the picture's own when zooming out.
  auto keep = [&](int y, int from, int to) {
    if (to <= from) return;
    BYTE* out = p.ScratchRow(y) + from;
    if (zoom >= 1) {
      std::memset(out, 0, static_cast<size_t>(to - from));
    } else {
      std::memcpy(out, p.Row(y) + from, static_cast<size_t>(to - from));
    }
  };
  const BYTE* const bits = p.bits;
  const BYTE* const end = p.ScratchRow(h - 1) + w;
  int r = 0;
  for (int y = 0; y < h; ++y) {
    BYTE* __restrict out = p.ScratchRow(y);
    keep(y, 0, plan.inFirst[y]);
    CopyVisPieces<kPiece>(out, bits, plan.pieces.data() + r, plan.pieces.data() + plan.piecesEnd[y], end);
    r = plan.piecesEnd[y];
    keep(y, std::max(plan.inFirst[y], plan.inEnd[y]), w);
  }
}

namespace {

// One row of EffectFinish, `in` and `out` apart. The neighbours beyond the row's ends are the
// end pixels themselves. The blur's (a + 2b + c) >> 2 is the floor of the mean of b and the
// floor of the mean of a and c, which never leaves a byte: the row goes a whole vector of faded
// pixels a step. `then` takes each blurred value on, a byte or a vector of them, in the same
// step where it is arithmetic.
template <class Then>
void FinishRow(const BYTE* __restrict in, BYTE* __restrict out, int w, BYTE fade, Then then) {
  auto faded = [fade](BYTE v) { return static_cast<BYTE>(std::max(v, fade) - fade); };
  auto mean = [](BYTE a, BYTE b) { return static_cast<BYTE>((a & b) + ((a ^ b) >> 1)); };
  if (w == 1) {
    out[0] = then(faded(in[0]));
    return;
  }
  out[0] = then((faded(in[1]) + 3 * faded(in[0])) >> 2);
  out[w - 1] = then((faded(in[w - 2]) + 3 * faded(in[w - 1])) >> 2);
  if (w - 2 < vis::kLanes) {
    for (int x = 1; x < w - 1; ++x) out[x] = then(mean(mean(faded(in[x - 1]), faded(in[x + 1])), faded(in[x])));
    return;
  }
  // Whole vectors, the last one moved back over pixels already laid (they come out the same):
  // no pixel-by-pixel rest at the row's end.
  const vis::Bytes f = vis::AllBytes(fade);
  auto fadedAll = [f](vis::Bytes v) { return v - vis::Min(v, f); };
  auto meanAll = [](vis::Bytes a, vis::Bytes b) { return (a & b) + ((a ^ b) >> 1); };
  for (int x = 1; x < w - 1; x += vis::kLanes) {
    const int from = std::min(x, w - 1 - vis::kLanes);
    const vis::Bytes left = fadedAll(vis::LoadBytes(in + from - 1)), self = fadedAll(vis::LoadBytes(in + from));
    const vis::Bytes right = fadedAll(vis::LoadBytes(in + from + 1));
    vis::StoreBytes(out + from, then(meanAll(meanAll(left, right), self)));
  }
}

template <class Then>
void FinishRows(const EffectPicture& p, bool fromScratch, int fade, Then then, const BYTE* table) {
  if (p.width <= 0) return;
  const BYTE f = static_cast<BYTE>(std::clamp(fade, 0, 255));
  EffectFinishInput input(p, fromScratch);
  for (int y = 0; y < p.height; ++y) {
    BYTE* out = p.Row(y);
    FinishRow(input.Row(y), out, p.width, f, then);
    // A lookup a pixel: apart, so that the blur's steps stay whole vectors.
    if (table)
      for (int x = 0; x < p.width; ++x) out[x] = table[out[x]];
  }
}

struct AsIs {
  BYTE operator()(int v) const { return static_cast<BYTE>(v); }
  vis::Bytes operator()(vis::Bytes v) const { return v; }
};

// value = min(v x scale / 256 + add, 255). A blurred value is at most 255 and the scale at most
// 256: the product fits 16 bits, and the vectors multiply a word a pixel. The sum is at most 510.
struct WorkedOut {
  uint16_t scale, add;
  BYTE operator()(int v) const {
    return static_cast<BYTE>(std::min((static_cast<uint16_t>(v * scale) >> 8) + add, 255));
  }
  vis::Bytes operator()(vis::Bytes v) const {
    return vis::Narrow(vis::Min((vis::Widen(v) * scale >> 8) + add, vis::AllWords(255)));
  }
};

}  // namespace

VIS_WIDE_LOOPS void EffectFinishVectors(const EffectPicture& p, bool fromScratch, int fade, const BYTE* after) {
  FinishRows(p, fromScratch, fade, AsIs(), after);
}

VIS_WIDE_LOOPS void EffectFinishVectors(const EffectPicture& p, bool fromScratch, int fade, const EffectTable& after) {
  if (after.scale == 0) return FinishRows(p, fromScratch, fade, AsIs(), after.value);
  FinishRows(p, fromScratch, fade, WorkedOut{static_cast<uint16_t>(after.scale), static_cast<uint16_t>(after.add)},
             nullptr);
}

void EffectFinish(const EffectPicture& p, bool fromScratch, int fade, const BYTE* after) {
  if (!EffectFinishWide(p, fromScratch, fade, after)) EffectFinishVectors(p, fromScratch, fade, after);
}

void EffectFinish(const EffectPicture& p, bool fromScratch, int fade, const EffectTable& after) {
  if (!EffectFinishWide(p, fromScratch, fade, after.value)) EffectFinishVectors(p, fromScratch, fade, after);
}

EffectTable EffectGainAndBrighten(int gain, int brighten) {
  EffectTable t;
  // A gain of at most nothing is i x (gain + 256) / 256, which never leaves 0..255.
  if (brighten >= 0 && brighten <= 255 && ((gain > -256 && gain <= 0) || gain == 256)) {
    t.scale = gain == 256 ? 256 : gain + 256;
    t.add = brighten;
  }
  for (int i = 0; i < 256; ++i) t.value[i] = static_cast<BYTE>(i);
  const EffectPicture ramp{t.value, 256, 1, 256};
  EffectGain(ramp, gain);
  EffectBrighten(ramp, brighten);
  return t;
}

void EffectShrink(const EffectPicture& p, double zoomX, double zoomY, int dx, int dy) {
  EffectShrinkToScratch(p, zoomX, zoomY, dx, dy);
  for (int y = 0; y < p.height; ++y) std::memcpy(p.Row(y), p.ScratchRow(y), static_cast<size_t>(p.width));
}

void EffectShrinkToScratch(const EffectPicture& p, double zoomX, double zoomY, int dx, int dy) {
  const int w = p.width, h = p.height;
  if (w <= 0 || h <= 0) return;
  const int sw = std::clamp(static_cast<int>(w * zoomX), 1, w), sh = std::clamp(static_cast<int>(h * zoomY), 1, h);
  const int left = (w - sw) / 2 + dx, top = (h - sh) / 2 + dy;
  // Shrunk column x lands on column left + x; those that land outside are not taken. The
  // columns taken, x x w / sw, follow one another but for a skip every few: pieces between the
  // skips, the same for every row.
  const int first = std::max(0, -left), last = std::max(first, std::min(sw, w - left));
  std::vector<VisPiece> pieces;
  for (int x = first; x < last;) {
    const int from = x * w / sw;
    int next = x + 1;
    while (next < last && next * w / sw == from + (next - x)) ++next;
    AddVisPieces<kPiece>(pieces, x, next - x, from);
    x = next;
  }
  const BYTE* const end = p.ScratchRow(h - 1) + w;
  for (int ty = 0; ty < h; ++ty) {
    const BYTE* own = p.Row(ty);
    BYTE* __restrict to = p.ScratchRow(ty);
    const int y = ty - top;
    if (y < 0 || y >= sh || last == first) {
      std::memcpy(to, own, static_cast<size_t>(w));
      continue;
    }
    const BYTE* __restrict from = p.Row(y * h / sh);
    std::memcpy(to, own, static_cast<size_t>(left + first));
    CopyVisPieces<kPiece>(to + left, from, pieces.data(), pieces.data() + pieces.size(), end);
    std::memcpy(to + left + last, own + left + last, static_cast<size_t>(w - left - last));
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
