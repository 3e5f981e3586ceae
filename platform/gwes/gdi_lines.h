// Pen strokes: the pixels a pen lays along a line, as runs along rows, and a writer that draws
// such runs straight into a DC's target. Lines are walked as the platform walks them
// (Bresenham, leaving out the last point); a wide pen stamps a square at each pixel, a dashed
// one skips two pixels of every eight.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gwes/gdi_dc.h"

namespace zb::gdi {

struct Stroke {
  int width = 1;
  bool dashed = false;
  int step = 0;  // pixels walked so far, for the dash pattern
};

// The walk of a one-pixel solid pen from a to b (dx, dy, sx, sy as StrokeLine has them), a run
// a row: a walk never comes back to a row, and its pixels on one row follow one another. Each
// step's turn is taken from two comparisons without a branch, so that the walk does not stall
// on the turns, which follow no pattern a processor could guess; lines along a row or a column
// are runs worked out at once.
template <class Run>
void StrokeThin(POINT a, POINT b, int dx, int dy, int sx, int sy, Run& run) {
  if (dy == 0) {
    if (dx != 0) run(a.y, sx > 0 ? a.x : b.x + 1, sx > 0 ? b.x : a.x + 1);
    return;
  }
  if (dx == 0) {
    for (int y = a.y; y != b.y; y += sy) run(y, a.x, a.x + 1);
    return;
  }
  int err = dx + dy;
  int x = a.x, y = a.y, first = x;  // first: the current row's first pixel
  while (x != b.x || y != b.y) {
    const int e2 = 2 * err;
    const int acrossX = e2 >= dy, acrossY = e2 <= dx;
    err += (dy & -acrossX) + (dx & -acrossY);
    const int nx = x + (sx & -acrossX), ny = y + (sy & -acrossY);
    if (ny != y || (nx == b.x && ny == b.y)) {
      run(y, std::min(first, x), std::max(first, x) + 1);
      first = nx;
    }
    x = nx;
    y = ny;
  }
}

// Calls run(y, left, right) for columns [left, right) of row y, for every pixel the pen lays on
// the line from a to b. A one-pixel solid pen's pixels on one row come as one run. A run that
// keeps to a rectangle (Bounds()) is not walked along a line whose pixels all fall outside it:
// only its steps are counted, for the dashes.
template <class Run>
void StrokeLine(POINT a, POINT b, Stroke& pen, Run&& run) {
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  const bool thin = pen.width <= 1 && !pen.dashed;
  const int lo = -(pen.width - 1) / 2, hi = pen.width / 2;
  if constexpr (requires { run.Bounds(); }) {
    const RECT& r = run.Bounds();
    auto outside = [lo, hi](int64_t p, int64_t q, LONG from, LONG to) {
      return std::max(p, q) + hi < from || std::min(p, q) + lo >= to;
    };
    if (outside(a.x, b.x, r.left, r.right) || outside(a.y, b.y, r.top, r.bottom)) {
      pen.step += std::max(dx, -dy);
      return;
    }
  }
  if (thin) {
    pen.step += std::max(dx, -dy);
    return StrokeThin(a, b, dx, dy, sx, sy, run);
  }
  int err = dx + dy;
  int x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    const bool on = !pen.dashed || pen.step % 8 < 6;
    ++pen.step;
    if (on)
      for (int k = lo; k <= hi; ++k) run(y + k, x + lo, x + hi + 1);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Runs of one colour drawn into a DC's target through a ROP3 of pattern and destination, inside
// the DC's visible region, each as it comes: for ROPs under which a pixel drawn twice looks as
// drawn once (DrawsTwiceAsOnce).
class RunWriter {
 public:
  RunWriter(const DeviceContext& dc, COLORREF colour, uint8_t rop);
  // What the runs can reach: the visible region's bounds.
  const RECT& Bounds() const { return bounds_; }
  void operator()(int y, int left, int right) {
    // A steep line comes as one lone pixel a row: stored here, without the clip loop and calls.
    if (loneBytes_ && right - left == 1 && y >= only_.top && y < only_.bottom && left >= only_.left &&
        left < only_.right) {
      // Little-endian: a pixel's bytes are the low bytes of its value. Stores of a known size,
      // not a copy of a size the compiler would leave to a call.
      // The value is read before the stores, which could change it for all the compiler knows.
      uint8_t* p = target_.Row(y) + static_cast<ptrdiff_t>(left) * loneBytes_;
      const uint32_t v = value_;
      switch (loneBytes_) {
        case 1:
          *p = static_cast<uint8_t>(v);
          return;
        case 2:
          std::memcpy(p, &v, 2);
          return;
        case 3:
          std::memcpy(p, &v, 2);
          p[2] = static_cast<uint8_t>(v >> 16);
          return;
        default:
          std::memcpy(p, &v, 4);
          return;
      }
    }
    Clipped(y, left, right);
  }

 private:
  void Clipped(int y, int left, int right);
  void Draw(int y, int left, int right);

  Surface& target_;
  std::vector<RECT> clip_;
  RECT bounds_ = {};
  uint32_t value_;
  uint8_t rop_;
  bool store_;  // a plain store of the value into whole bytes
  size_t loneBytes_ = 0;  // 1 to 4: lone pixels are stored in place, inside the one clip rectangle
  RECT only_ = {};
  std::vector<uint32_t> p_, d_, out_;
};

}  // namespace zb::gdi
