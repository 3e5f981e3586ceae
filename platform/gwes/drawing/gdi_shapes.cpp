// Pens and filled shapes: Polyline, Polygon, Rectangle and Ellipse. Shapes are rasterised into
// spans of target pixels, each pixel once, so that XOR-like ROP2 modes never touch a pixel
// twice; both the outline and the interior go through the DC's ROP2. Under the ROP2s for which a
// pixel drawn twice looks as drawn once (the copy pen among them) outlines go straight into the
// target run by run.
#include <algorithm>
#include <cmath>
#include <optional>

#include "gwes/bitmaps/gdi_blit.h"
#include "gwes/drawing/gdi_fast_paths.h"
#include "gwes/drawing/gdi_lines.h"
#include "gwes/bitmaps/gdi_rop.h"

using namespace zb::gdi;

namespace {

// Pixels collected for one paint, merged into spans before drawing.
class PixelSet {
 public:
  void Add(int x, int y) { points_.push_back(POINT{x, y}); }
  void AddSpan(int y, int left, int right) {
    if (right > left) spans_.push_back(RECT{left, y, right, y + 1});
  }
  std::vector<RECT> Spans() {
    std::sort(points_.begin(), points_.end(), [](const POINT& a, const POINT& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    points_.erase(std::unique(points_.begin(), points_.end(), [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }),
                  points_.end());
    std::vector<RECT> out = spans_;
    for (size_t i = 0; i < points_.size();) {
      size_t j = i + 1;
      while (j < points_.size() && points_[j].y == points_[i].y && points_[j].x == points_[j - 1].x + 1) ++j;
      out.push_back(RECT{points_[i].x, points_[i].y, points_[j - 1].x + 1, points_[i].y + 1});
      i = j;
    }
    return out;
  }

 private:
  std::vector<POINT> points_;
  std::vector<RECT> spans_;
};

struct Shape {
  DeviceContext* dc;  // a shape is drawn under the lock and frees no DC
  uint8_t rop;
  Stroke pen;
  bool hasPen;
};

std::optional<Shape> Begin(HDC hdc) {
  DeviceContext* dc = HeldDc(hdc);
  if (!dc) return std::nullopt;
  const Pen& pen = *dc->state.pen;
  Stroke stroke{pen.width, pen.style == PS_DASH, 0};
  return Shape{dc, Rop2AsRop3(dc->state.rop2), stroke, pen.style != PS_NULL};
}

void DrawBrush(Shape& s, PixelSet& set) {
  FillTargetRects(*s.dc, set.Spans(), Paint::FromBrush(*s.dc, *s.dc->state.brush), s.rop);
}

// The outline of a shape: the pen's lines drawn run by run as they are walked, or gathered and
// drawn once each pixel is known.
class Outline {
 public:
  explicit Outline(Shape& s) : shape_(s) {
    if (s.hasPen && FastPathsOn() && DrawsTwiceAsOnce(s.rop)) direct_.emplace(*s.dc, s.dc->state.pen->colour, s.rop);
  }
  void Line(POINT a, POINT b) {
    if (!shape_.hasPen) return;
    if (direct_) {
      StrokeLine(a, b, shape_.pen, *direct_);
    } else {
      StrokeLine(a, b, shape_.pen, [this](int y, int left, int right) {
        for (int x = left; x < right; ++x) set_.Add(x, y);
      });
    }
  }
  // The lines from each of `count` points to the next.
  void Lines(const POINT* p, int count) {
    if (direct_ && shape_.pen.width <= 1 && !shape_.pen.dashed &&
        direct_->WalkLines(p, count, shape_.pen, [this](POINT a, POINT b) { StrokeLineRuns(a, b, shape_.pen, *direct_); }))
      return;
    for (int i = 0; i + 1 < count; ++i) Line(p[i], p[i + 1]);
  }
  // One stamp of the pen at (x, y), as a line of one pixel lays it.
  void Stamp(int x, int y) { Line(POINT{x, y}, POINT{x + 1, y}); }
  void Span(int y, int left, int right) {
    if (!shape_.hasPen) return;
    if (direct_) {
      (*direct_)(y, left, right);
    } else {
      set_.AddSpan(y, left, right);
    }
  }
  void Draw() {
    if (!shape_.hasPen || direct_) return;
    FillTargetRects(*shape_.dc, set_.Spans(), Paint::Solid(*shape_.dc, shape_.dc->state.pen->colour), shape_.rop);
  }

 private:
  Shape& shape_;
  std::optional<RunWriter> direct_;
  PixelSet set_;
};

std::vector<POINT> ToTarget(const DeviceContext& dc, const POINT* points, int count) {
  std::vector<POINT> out(count);
  for (int i = 0; i < count; ++i) out[i] = dc.ToTarget(points[i].x, points[i].y);
  return out;
}

// Even-odd fill of a closed polygon: pixels whose centres lie inside.
void FillPolygon(PixelSet& set, const std::vector<POINT>& p) {
  int top = p[0].y, bottom = p[0].y;
  for (const POINT& q : p) {
    top = std::min<int>(top, q.y);
    bottom = std::max<int>(bottom, q.y);
  }
  std::vector<double> xs;
  for (int y = top; y < bottom; ++y) {
    const double yc = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < p.size(); ++i) {
      const POINT& a = p[i];
      const POINT& b = p[(i + 1) % p.size()];
      if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
        xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      set.AddSpan(y, static_cast<int>(std::ceil(xs[i] - 0.5)), static_cast<int>(std::ceil(xs[i + 1] - 0.5)));
  }
}

// Polyline and Polygon: a closed shape also fills its inside and joins its last point to its first.
BOOL DrawPoints(HDC hdc, const POINT* points, int count, bool closed) {
  if (!points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ZB_GDI_LOCK;
  auto s = Begin(hdc);
  if (!s) return FALSE;
  std::vector<POINT> p = ToTarget(*s->dc, points, count);
  if (closed) {
    PixelSet fill;
    FillPolygon(fill, p);
    DrawBrush(*s, fill);
  }
  Outline outline(*s);
  outline.Lines(p.data(), count);
  if (closed) outline.Line(p[count - 1], p[0]);
  outline.Draw();
  return TRUE;
}

// The target corners of a box given in logical coordinates either way round.
void Box(const DeviceContext& dc, int left, int top, int right, int bottom, POINT& a, POINT& b) {
  a = dc.ToTarget(std::min(left, right), std::min(top, bottom));
  b = dc.ToTarget(std::max(left, right), std::max(top, bottom));
}

}  // namespace

extern "C" BOOL Polyline(HDC hdc, const POINT* points, int count) { return DrawPoints(hdc, points, count, false); }

extern "C" BOOL Polygon(HDC hdc, const POINT* points, int count) { return DrawPoints(hdc, points, count, true); }

extern "C" BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  ZB_GDI_LOCK;
  auto s = Begin(hdc);
  if (!s) return FALSE;
  POINT a, b;
  Box(*s->dc, left, top, right, bottom, a, b);
  if (b.x - a.x < 1 || b.y - a.y < 1) return TRUE;
  PixelSet fill;
  if (!s->hasPen) {
    // Without a pen the platform fills one pixel less to the right and below.
    for (int y = a.y; y < b.y - 1; ++y) fill.AddSpan(y, a.x, b.x - 1);
    DrawBrush(*s, fill);
    return TRUE;
  }
  for (int y = a.y + 1; y < b.y - 1; ++y) fill.AddSpan(y, a.x + 1, b.x - 1);
  DrawBrush(*s, fill);
  Outline outline(*s);
  const POINT corners[5] = {{a.x, a.y}, {b.x - 1, a.y}, {b.x - 1, b.y - 1}, {a.x, b.y - 1}, {a.x, a.y}};
  for (int i = 0; i < 4; ++i) outline.Line(corners[i], corners[i + 1]);
  if (b.x - a.x == 1 || b.y - a.y == 1) outline.Stamp(b.x - 1, b.y - 1);  // a line-thin box
  outline.Draw();
  return TRUE;
}

extern "C" BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  ZB_GDI_LOCK;
  auto s = Begin(hdc);
  if (!s) return FALSE;
  POINT a, b;
  Box(*s->dc, left, top, right, bottom, a, b);
  const int w = b.x - a.x, h = b.y - a.y;
  if (w < 1 || h < 1) return TRUE;
  const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0, rx = w / 2.0, ry = h / 2.0;
  // The columns [first, end) of row y whose centres lie inside an ellipse of radii ax, ay; the
  // roundings are std::ceil and std::floor's, without a library call each.
  struct Span {
    int first = 0, end = 0;
  };
  auto spanOf = [&](int y, double ax, double ay) {
    if (ax <= 0 || ay <= 0) return Span{};
    const double t = (y + 0.5 - cy) / ay;
    if (t * t > 1) return Span{};
    const double half = ax * std::sqrt(1 - t * t);
    const double left = cx - half - 0.5, right = cx + half - 0.5;
    const int up = static_cast<int>(left), down = static_cast<int>(right);
    return Span{up + (up < left), down - (down > right) + 1};
  };
  const int pen = s->hasPen ? s->pen.width : 0;
  // The outline's spans of the rows a pen's width above and below each row are needed too:
  // each row's is worked out once.
  thread_local std::vector<Span> outer;
  outer.resize(static_cast<size_t>(h) + 2 * static_cast<size_t>(pen));
  for (int i = 0; i < static_cast<int>(outer.size()); ++i) outer[i] = spanOf(a.y - pen + i, rx, ry);
  auto outerOf = [&](int y) { return outer[static_cast<size_t>(y - a.y + pen)]; };
  PixelSet fill;
  Outline outline(*s);
  for (int y = a.y; y < b.y; ++y) {
    const Span row = outerOf(y);
    const int first = row.first, end = row.end;
    if (end <= first) continue;
    if (pen == 0) {
      fill.AddSpan(y, first, end);
      continue;
    }
    // The interior is what stays inside after moving in by the pen's width, also vertically.
    const Span inner = spanOf(y, rx - pen, ry - pen), above = outerOf(y - pen), below = outerOf(y + pen);
    const int innerFirst = std::max({inner.first, above.first, below.first, first + pen});
    const int innerEnd = std::min({inner.end, above.end, below.end, end - pen});
    if (innerEnd > innerFirst) {
      fill.AddSpan(y, innerFirst, innerEnd);
      outline.Span(y, first, innerFirst);
      outline.Span(y, innerEnd, end);
    } else {
      outline.Span(y, first, end);
    }
  }
  DrawBrush(*s, fill);
  outline.Draw();
  return TRUE;
}
