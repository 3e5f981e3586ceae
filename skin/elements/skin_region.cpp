// Regions of skin elements. Polygon bounds start from the first point, so corners at negative
// or large coordinates bound the polygon as they should.
#include "skin_region.h"

#include <algorithm>

void CSkinRegion::SetRect(const RECT& rect) {
  kind_ = SKIN_REGION_RECT;
  points_.clear();
  bounds_ = rect;
}

// A negative count is taken as zero corners. The first corner is appended again, so Contains walks
// the closing edge like any other.
void CSkinRegion::Set(const SkinRegionDesc& desc) {
  if (desc.kind != SKIN_REGION_POLYGON) {
    SetRect(desc.rect);
    return;
  }
  kind_ = SKIN_REGION_POLYGON;
  points_.assign(desc.corners, desc.corners + std::max(0, desc.count));
  if (!points_.empty()) points_.push_back(points_.front());
  ComputeBounds();
}

void CSkinRegion::ComputeBounds() {
  if (points_.empty()) {
    // This is the same empty box as the default: its right edge is below its left, so no point
    // lies in it.
    bounds_ = RECT{0, 0, -1, -1};
    return;
  }
  // Starting from the first corner rather than from zero keeps the bounds right when every corner
  // is negative or far from the origin.
  bounds_ = RECT{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const POINT& p : points_) {
    bounds_.left = std::min(bounds_.left, p.x);
    bounds_.top = std::min(bounds_.top, p.y);
    bounds_.right = std::max(bounds_.right, p.x);
    bounds_.bottom = std::max(bounds_.bottom, p.y);
  }
}

bool CSkinRegion::Contains(int x, int y) const {
  if (kind_ != SKIN_REGION_POLYGON) return bounds_.left <= x && x < bounds_.right && bounds_.top <= y && y < bounds_.bottom;
  const size_t n = points_.size();
  // With the closing point, a single corner gives two points whose edge is flat, so it also tests
  // false.
  if (n < 2) return false;
  bool inside = false;
  for (size_t k = 1; k < n; ++k) {
    const POINT a = points_[k], b = points_[k - 1];
    // The half-open test counts an edge only when it spans y, so a vertex shared by two edges is
    // crossed once and flat edges are skipped.
    if (!((a.y <= y && y < b.y) || (b.y <= y && y < a.y))) continue;
    const int64_t dy = int64_t{b.y} - a.y;
    // This compares x with the edge's crossing point, multiplied out by dy so that no division is
    // needed. 64-bit products keep large coordinates from overflowing. For the square
    // (0,0),(10,0),(10,10),(0,10) and the point (5,5), only the edge at x=10 lies to the right, so
    // the point is inside.
    const int64_t lhs = (int64_t{x} - a.x) * dy, rhs = (int64_t{y} - a.y) * (int64_t{b.x} - a.x);
    if ((dy > 0 && lhs < rhs) || (dy <= 0 && lhs > rhs)) inside = !inside;
  }
  return inside;
}

void CSkinRegion::Scale(int numX, int numY, int den) {
  // A zero denominator leaves the region as it is.
  if (den == 0) return;
  auto sx = [&](LONG v) { return static_cast<LONG>(int64_t{v} * numX / den); };
  auto sy = [&](LONG v) { return static_cast<LONG>(int64_t{v} * numY / den); };
  // Rectangles keep no points, so this loop only moves polygon corners. The polygon bounds are
  // then recomputed from the scaled corners.
  for (POINT& p : points_) p = POINT{sx(p.x), sy(p.y)};
  if (kind_ == SKIN_REGION_POLYGON) {
    ComputeBounds();
  } else {
    bounds_ = RECT{sx(bounds_.left), sy(bounds_.top), sx(bounds_.right), sy(bounds_.bottom)};
  }
}
