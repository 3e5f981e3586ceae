// The colour tables a copy converts through are kept from one copy to the next between the same
// layouts: copies that take turns between sources of other colours, or onto other channel
// layouts, each convert by their own layouts, down to a palette that differs in one entry.
#include <random>

#include "canvas.h"

namespace zb::testing {
namespace {

constexpr int kW = 40, kH = 3;

std::vector<RGBQUAD> Palette(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<RGBQUAD> table(256);
  for (RGBQUAD& q : table) q = RGBQUAD{static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), 0};
  return table;
}

uint32_t To565(int r, int g, int b) { return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); }
uint32_t To555(int r, int g, int b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

TEST_F(GdiTest, CopiesTakingTurnsBetweenPalettesEachTakeTheirOwnColours) {
  std::vector<RGBQUAD> oneEntryOff = Palette(1);
  oneEntryOff[77].rgbGreen ^= 0x80;
  const std::vector<RGBQUAD> palettes[] = {Palette(1), Palette(2), oneEntryOff, Palette(1)};
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < std::size(palettes); ++k) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", palette " << k);
      const std::vector<RGBQUAD>& colours = palettes[k];
      Canvas src(kW, kH, CanvasFormat(8, true, false, colours)), dst(kW, kH, CanvasFormat(16, true, true));
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) src.SetRaw(x, y, static_cast<uint32_t>((x * 7 + y * 40 + 77) & 0xFF));
      ASSERT_TRUE(BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY));
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const RGBQUAD& q = colours[src.Raw(x, y)];
          ASSERT_EQ(dst.Raw(x, y), To565(q.rgbRed, q.rgbGreen, q.rgbBlue)) << "at " << x << "," << y;
        }
    }
}

TEST_F(GdiTest, CopiesTakingTurnsBetweenChannelLayoutsEachTakeTheirOwn) {
  struct Target {
    const char* name;
    bool is565;
    uint32_t (*expected)(int, int, int);
  };
  const Target targets[] = {{"565", true, To565}, {"555", false, To555}, {"565 again", true, To565}};
  std::mt19937 rng(3);
  Canvas src(kW, kH, CanvasFormat(24));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) src.SetRaw(x, y, rng() & 0xFFFFFF);
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    Canvas dst(kW, kH, CanvasFormat(16, true, t.is565));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t v = src.Raw(x, y);  // blue, green, red bytes
        ASSERT_EQ(dst.Raw(x, y), t.expected((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF)) << "at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace zb::testing
