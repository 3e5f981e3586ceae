// A one-pixel solid pen's walk against the platform's walk taken pixel by pixel (Bresenham,
// leaving out the last point): every end point around a start in every direction, long and
// far-off lines, each the same pixels, one run a row, and the steps counted for the dashes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>

#include "gwes/drawing/gdi_lines.h"

namespace zb::gdi {
namespace {

using Pixels = std::set<std::pair<int, int>>;  // (y, x)

Pixels WalkPixelByPixel(POINT a, POINT b) {
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy, x = a.x, y = a.y;
  Pixels out;
  while (x != b.x || y != b.y) {
    out.insert({y, x});
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
  return out;
}

void ExpectTheWalksPixels(POINT a, POINT b) {
  SCOPED_TRACE(::testing::Message() << "(" << a.x << "," << a.y << ") to (" << b.x << "," << b.y << ")");
  Pixels laid;
  std::map<int, int> runsOnRow;
  Stroke pen;
  StrokeLine(a, b, pen, [&](int y, int left, int right) {
    ++runsOnRow[y];
    for (int x = left; x < right; ++x) EXPECT_TRUE(laid.insert({y, x}).second) << "laid twice at " << x << "," << y;
  });
  const Pixels expected = WalkPixelByPixel(a, b);
  EXPECT_EQ(laid, expected);
  for (const auto& [y, runs] : runsOnRow) EXPECT_EQ(runs, 1) << "runs on row " << y;
  EXPECT_EQ(pen.step, static_cast<int>(expected.size()));
}

TEST(StrokeLine, EveryDirectionLaysThePixelsOfThePixelByPixelWalk) {
  for (int x = -13; x <= 13; ++x)
    for (int y = -13; y <= 13; ++y) {
      ExpectTheWalksPixels(POINT{0, 0}, POINT{x, y});
      ExpectTheWalksPixels(POINT{5, -3}, POINT{5 + 3 * x, -3 + y});
      ExpectTheWalksPixels(POINT{-2, 7}, POINT{-2 + x, 7 + 5 * y});
      if (HasFailure()) return;
    }
}

TEST(StrokeLine, LongAndFarOffLinesLayThePixelsOfThePixelByPixelWalk) {
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> near(-400, 400), far(-100000, 100000), offset(-50, 50);
  for (int i = 0; i < 400; ++i) {
    const POINT a{near(rng), near(rng)}, b{near(rng), near(rng)};
    ExpectTheWalksPixels(a, b);
    const POINT c{far(rng), far(rng)};
    ExpectTheWalksPixels(c, POINT{c.x + offset(rng), c.y + offset(rng)});
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace zb::gdi
