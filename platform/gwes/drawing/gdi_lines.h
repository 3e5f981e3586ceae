// Pen strokes: the pixels a pen lays along a line, as runs along rows, and a writer that draws
// such runs straight into a DC's target. Lines are walked as the platform walks them
// (Bresenham, leaving out the last point); a wide pen stamps a square at each pixel, a dashed
// one skips two pixels of every eight.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "gwes/drawing/gdi_dc.h"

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

// StrokeLine past a writer's own walk.
template <class Run>
void StrokeLineRuns(POINT a, POINT b, Stroke& pen, Run&& run) {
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

// Calls run(y, left, right) for columns [left, right) of row y, for every pixel the pen lays on
// the line from a to b. A one-pixel solid pen's pixels on one row come as one run. A run that
// keeps to a rectangle (Bounds()) is not walked along a line whose pixels all fall outside it:
// only its steps are counted, for the dashes. A writer that can lay a thin line itself, pixel
// by pixel (Walk), is asked first: inline, so that a polyline of many short lines walks them
// without a call each.
template <class Run>
inline void StrokeLine(POINT a, POINT b, Stroke& pen, Run&& run) {
  if constexpr (requires(int d) { run.Walk(a, b, d, d, d, d); }) {
    if (pen.width <= 1 && !pen.dashed) {
      const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
      if (run.Walk(a, b, dx, dy, a.x < b.x ? 1 : -1, a.y < b.y ? 1 : -1)) {
        pen.step += std::max(dx, -dy);
        return;
      }
    }
  }
  StrokeLineRuns(a, b, pen, run);
}

// Runs of one colour drawn into a DC's target through a ROP3 of pattern and destination, inside
// the DC's visible region, each as it comes: for ROPs under which a pixel drawn twice looks as
// drawn once (DrawsTwiceAsOnce).
class RunWriter {
 public:
  RunWriter(const DeviceContext& dc, COLORREF colour, uint8_t rop);
  // What the runs can reach: the visible region's bounds.
  const RECT& Bounds() const { return bounds_; }
  // A thin line from a to b (its last point left out) of a few pixels a row at most, or short,
  // whose ends both lie in the one clip rectangle, and so every pixel between them: each pixel
  // stored where the walk steps, its address moved along with the walk, max(dx, -dy) steps.
  // False, having drawn nothing, when the line or the target is not such.
  bool Walk(POINT a, POINT b, int dx, int dy, int sx, int sy) {
    if (!loneBytes_ || !Walks(only_, a, b, dx, dy)) return false;
    const Place at = PlaceOf();
    return WithBytes([&](auto bytes) {
      WalkStores<bytes>(at.Of(a, loneBytes_), sx * at.across, sy * at.down, dx, dy, value_);
      return true;
    });
  }

  // The lines of a thin solid pen from each of `count` points to the next, as StrokeLine lays
  // them one at a time: those Walk takes are walked in one loop for the pixel's size, one whose
  // pixels all fall outside the bounds is only counted, and `other(a, b)` lays the rest. A
  // waveform's polyline is hundreds of lines of a few pixels. False, having drawn nothing, when
  // the target's lone pixels are not stored in place.
  template <class Other>
  bool WalkLines(const POINT* points, int count, Stroke& pen, Other&& other) {
    if (!loneBytes_) return false;
    // Locals: the stores could change the members and the pen for all the compiler knows.
    const Place at = PlaceOf();
    const uint32_t v = value_;
    const RECT bounds = bounds_, only = only_;
    int steps = 0;
    WithBytes([&](auto bytes) {
      for (int i = 0; i + 1 < count; ++i) {
        const POINT a = points[i], b = points[i + 1];
        const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        if (Walks(only, a, b, dx, dy)) {
          WalkStores<bytes>(at.Of(a, bytes), a.x < b.x ? at.across : -at.across, a.y < b.y ? at.down : -at.down, dx,
                            dy, v);
        } else if (std::max(a.x, b.x) >= bounds.left && std::min(a.x, b.x) < bounds.right &&
                   std::max(a.y, b.y) >= bounds.top && std::min(a.y, b.y) < bounds.bottom) {
          other(a, b);
          continue;  // counted there
        }
        steps += std::max(dx, -dy);
      }
    });
    pen.step += steps;
    return true;
  }

  void operator()(int y, int left, int right) {
    // A steep line comes as one lone pixel a row: stored here, without the clip loop and calls.
    if (loneBytes_ && right - left == 1 && Holds(POINT{left, y})) {
      // The value is read before the stores, which could change it for all the compiler knows.
      uint8_t* p = target_.Row(y) + static_cast<ptrdiff_t>(left) * loneBytes_;
      const uint32_t v = value_;
      return WithBytes([&](auto bytes) { Store<bytes>(p, v); });
    }
    Clipped(y, left, right);
  }

 private:
  // f(bytes) with a lone pixel's bytes as a constant of the call.
  template <class F>
  auto WithBytes(F&& f) const -> decltype(f(std::integral_constant<size_t, 1>{})) {
    switch (loneBytes_) {
      case 1:
        return f(std::integral_constant<size_t, 1>{});
      case 2:
        return f(std::integral_constant<size_t, 2>{});
      case 3:
        return f(std::integral_constant<size_t, 3>{});
      default:
        return f(std::integral_constant<size_t, 4>{});
    }
  }
  static bool Holds(const RECT& r, POINT p) { return p.y >= r.top && p.y < r.bottom && p.x >= r.left && p.x < r.right; }
  bool Holds(POINT p) const { return Holds(only_, p); }
  // A line Walk takes: both ends in the one clip rectangle `only`, and a few pixels a row at
  // most unless it is short (a line of many pixels a row, or along one, is laid faster as runs).
  static bool Walks(const RECT& only, POINT a, POINT b, int dx, int dy) {
    return Holds(only, a) && Holds(only, b) && (dx <= -16 * dy || dx <= 16);
  }
  // Where a pixel's bytes lie, and the steps to the next pixel across and down.
  struct Place {
    uint8_t* row0;
    ptrdiff_t across, down;
    uint8_t* Of(POINT p, size_t bytes) const { return row0 + p.y * down + static_cast<ptrdiff_t>(p.x) * bytes; }
  };
  Place PlaceOf() const {
    uint8_t* row0 = target_.Row(0);
    return Place{row0, static_cast<ptrdiff_t>(loneBytes_), target_.height > 1 ? target_.Row(1) - row0 : 0};
  }
  // Little-endian: a pixel's bytes are the low bytes of its value. Stores of a known size, not a
  // copy of a size the compiler would leave to a call.
  template <size_t kBytes>
  static void Store(uint8_t* p, uint32_t v) {
    if constexpr (kBytes == 1) {
      *p = static_cast<uint8_t>(v);
    } else if constexpr (kBytes == 3) {
      std::memcpy(p, &v, 2);
      p[2] = static_cast<uint8_t>(v >> 16);
    } else {
      std::memcpy(p, &v, kBytes);
    }
  }
  // The walk of StrokeThin. Along its major axis a line steps every time, so a step's turn is one
  // comparison: a line of rows at least as many as its columns steps across when err reaches
  // ceil(dy / 2) (2 err >= dy), the other down when err is at most dx / 2 (2 err <= dx).
  // `v` is read once by the caller: the stores could change value_ for all the compiler knows.
  template <size_t kBytes>
  static void WalkStores(uint8_t* p, ptrdiff_t across, ptrdiff_t down, int dx, int dy, uint32_t v) {
    const int steps = std::max(dx, -dy);
    int err = dx + dy;
    if (dx <= -dy) {
      const int turn = -((-dy) >> 1);
      for (int i = 0; i < steps; ++i) {
        Store<kBytes>(p, v);
        const bool turns = err >= turn;
        err += dx + (turns ? dy : 0);
        p += down + (turns ? across : 0);
      }
    } else {
      const int turn = dx >> 1;
      for (int i = 0; i < steps; ++i) {
        Store<kBytes>(p, v);
        const bool turns = err <= turn;
        err += dy + (turns ? dx : 0);
        p += across + (turns ? down : 0);
      }
    }
  }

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
