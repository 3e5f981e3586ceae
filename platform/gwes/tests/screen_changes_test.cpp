// The presenter's change finder: a mirror of the screen that takes only the rectangles it gives
// must always equal the screen, over random drawing at every depth; the rectangles keep inside
// the screen and stay small for small changes; a new size, depth or colour table gives it all.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "gwes/bitmaps/gdi_surface.h"
#include "gwes/screen/screen_changes.h"

namespace zb::testing {
namespace {

using gdi::Surface;

std::shared_ptr<Surface> Screen(int width, int height, int bpp) {
  const uint32_t* masks = bpp == 16 ? gdi::kMasks565 : nullptr;
  return Surface::Create(width, height, bpp, true, masks);
}

void Scatter(Surface& s, std::mt19937& rng) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) s.Set(x, y, rng() & s.ValueMask());
}

// Copies the rectangles' pixels of `from` into `mirror`, after checking they lie inside it.
void Take(Surface& mirror, const Surface& from, const std::vector<RECT>& rects) {
  for (const RECT& r : rects) {
    ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= from.width && r.bottom <= from.height && r.left < r.right &&
                r.top < r.bottom)
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) mirror.Set(x, y, from.Get(x, y));
  }
}

bool Same(const Surface& a, const Surface& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.Get(x, y) != b.Get(x, y)) return false;
  return true;
}

TEST(ChangeFinder, AMirrorThatTakesTheRectanglesKeepsUpWithTheScreen) {
  for (const int bpp : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(::testing::Message() << bpp << " bits");
    std::mt19937 rng(bpp);
    const int width = 37, height = 23;  // odd, so that rows of small depths end inside a byte
    auto screen = Screen(width, height, bpp), mirror = Screen(width, height, bpp);
    Scatter(*screen, rng);
    screen::ChangeFinder finder;
    Take(*mirror, *screen, finder.Changed(*screen));
    ASSERT_TRUE(Same(*mirror, *screen)) << "the first look gives everything";
    for (int step = 0; step < 200; ++step) {
      // A few pixels or a block here and there, at the edges as often as inside.
      const int changes = static_cast<int>(rng() % 4);
      for (int k = 0; k < changes; ++k) {
        const int x = static_cast<int>(rng() % 3 == 0 ? (rng() % 2) * (width - 1) : rng() % width);
        const int y = static_cast<int>(rng() % 3 == 0 ? (rng() % 2) * (height - 1) : rng() % height);
        const int w = 1 + static_cast<int>(rng() % 6), h = 1 + static_cast<int>(rng() % 4);
        for (int yy = y; yy < std::min(height, y + h); ++yy)
          for (int xx = x; xx < std::min(width, x + w); ++xx) screen->Set(xx, yy, rng() & screen->ValueMask());
      }
      Take(*mirror, *screen, finder.Changed(*screen));
      ASSERT_TRUE(Same(*mirror, *screen)) << "step " << step;
    }
  }
}

TEST(ChangeFinder, GivesTheChangedPixelsBandsAndNothingWhenNothingChanged) {
  auto screen = Screen(240, 320, 16);
  screen::ChangeFinder finder;
  ASSERT_EQ(finder.Changed(*screen).size(), 1u);
  EXPECT_TRUE(finder.Changed(*screen).empty());
  const struct {
    const char* name;
    std::vector<POINT> pixels;
    std::vector<RECT> rects;
  } cases[] = {
      {"top left", {{0, 0}}, {{0, 0, 1, 1}}},
      {"bottom right", {{239, 319}}, {{239, 319, 240, 320}}},
      {"two rows close: one band", {{10, 100}, {200, 104}}, {{10, 100, 201, 105}}},
      {"far apart: two bands", {{5, 10}, {7, 300}}, {{5, 10, 6, 11}, {7, 300, 8, 301}}},
  };
  uint32_t value = 1;
  for (const auto& c : cases) {
    for (const POINT& p : c.pixels) screen->Set(p.x, p.y, value++);
    const std::vector<RECT> got = finder.Changed(*screen);
    ASSERT_EQ(got.size(), c.rects.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(EqualRect(&got[i], &c.rects[i])) << c.name << " " << i;
  }
}

TEST(ChangeFinder, ANewSizeDepthOrColourTableOrAForgetGivesTheWholeScreen) {
  screen::ChangeFinder finder;
  auto screen = Screen(40, 30, 8);
  finder.Changed(*screen);
  const RECT whole{0, 0, 40, 30};
  std::vector<RGBQUAD> colours = screen->Colours();
  colours[7].rgbRed ^= 0xFF;
  screen->SetColours(colours);
  auto all = finder.Changed(*screen);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(EqualRect(&all[0], &whole)) << "recoloured";
  EXPECT_TRUE(finder.Changed(*screen).empty());
  finder.Forget();
  all = finder.Changed(*screen);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(EqualRect(&all[0], &whole)) << "after Forget";
  for (auto other : {Screen(40, 30, 16), Screen(41, 30, 8)}) {
    all = finder.Changed(*other);
    ASSERT_EQ(all.size(), 1u);
    const RECT size{0, 0, other->width, other->height};
    EXPECT_TRUE(EqualRect(&all[0], &size)) << other->width << " wide at " << other->bpp << " bits";
  }
}

// The presenter draws each frame from a still copy of the screen, taken again and again: the
// copy keeps its memory while the screen keeps its layout, and equals the screen whatever it is.
TEST(StillCopy, ReusesItsMemoryForTheSameLayoutAndIsMadeAnewForAnother) {
  std::mt19937 rng(7);
  auto screen = Screen(37, 23, 16);
  std::shared_ptr<Surface> still;
  Scatter(*screen, rng);
  ASSERT_TRUE(screen->CopyInto(still));
  ASSERT_TRUE(still && Same(*still, *screen));
  const uint8_t* memory = still->bits;
  Scatter(*screen, rng);
  ASSERT_TRUE(screen->CopyInto(still));
  EXPECT_EQ(still->bits, memory) << "the same layout reuses the copy";
  EXPECT_TRUE(Same(*still, *screen));

  auto recoloured = Screen(37, 23, 8);
  std::vector<RGBQUAD> colours = recoloured->Colours();
  colours[3].rgbBlue ^= 0xFF;
  recoloured->SetColours(colours);
  const struct {
    const char* name;
    std::shared_ptr<Surface> screen;
  } others[] = {
      {"wider", Screen(38, 23, 16)},
      {"taller", Screen(37, 24, 16)},
      {"deeper", Screen(37, 23, 32)},
      {"bottom-up", Surface::Create(37, 23, 16, false, gdi::kMasks565)},
      {"8 bits", Screen(37, 23, 8)},
      {"another colour table", recoloured},
  };
  for (const auto& other : others) {
    Scatter(*other.screen, rng);
    ASSERT_TRUE(other.screen->CopyInto(still)) << other.name;
    EXPECT_EQ(still->width, other.screen->width) << other.name;
    EXPECT_EQ(still->height, other.screen->height) << other.name;
    EXPECT_EQ(still->bpp, other.screen->bpp) << other.name;
    EXPECT_EQ(still->topDown, other.screen->topDown) << other.name;
    EXPECT_TRUE(still->SameLayout(*other.screen)) << other.name;
    EXPECT_TRUE(Same(*still, *other.screen)) << other.name;
    EXPECT_NE(still->bits, other.screen->bits) << other.name << ": a copy, not the screen";
  }
}

// The screen is drawn on by the program's threads while the presenter compares it: a row that
// differed when first compared may be the same a moment later, and the finder stays inside it.
TEST(ChangeFinder, ARowDrawnOnWhileItIsComparedKeepsTheFinderInsideIt) {
  screen::ChangeFinder finder;
  auto screen = Screen(64, 4, 16);
  finder.Changed(*screen);
  std::atomic<bool> done{false};
  std::thread painter([&] {
    // Writes one pixel to and fro, so the row flips between the kept bytes and others.
    for (uint32_t i = 0; !done.load(std::memory_order_relaxed); ++i)
      reinterpret_cast<volatile uint8_t*>(screen->Row(1))[(i % 16) * 8] = (i / 16) & 1 ? 0xFF : 0;
  });
  bool inside = true;
  for (int i = 0; i < 200000 && inside; ++i)
    for (const RECT& r : finder.Changed(*screen)) {
      inside = inside && r.left >= 0 && r.left < r.right && r.right <= 64 && r.top >= 0 && r.bottom <= 4;
      EXPECT_TRUE(inside) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
  done = true;
  painter.join();
}

}  // namespace
}  // namespace zb::testing
