// Palettes: DIB_PAL_COLORS tables resolve through the DC's palette, PALETTEINDEX colours too;
// an 8-bit screen has a system palette that RealizePalette fills; a true-colour screen has none.
#include "canvas.h"
#include "gwes/drawing/gdi_host.h"

namespace zb::testing {
namespace {

// Builds a variable-length LOGPALETTE in a byte buffer; because sizeof(LOGPALETTE) already holds
// one entry, the buffer has one entry to spare.
HPALETTE MakePalette(std::initializer_list<PALETTEENTRY> entries) {
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(buffer.data());
  // CreatePalette accepts version 0x300, and the last test shows 0x200 refused.
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(entries.size());
  std::copy(entries.begin(), entries.end(), log->palPalEntry);
  return CreatePalette(log);
}

TEST_F(GdiTest, DibPalColoursTakeTheirColoursFromTheSelectedPalette) {
  HPALETTE palette = MakePalette({{10, 20, 30, 0}, {200, 100, 50, 0}, {1, 2, 3, 0}});
  HDC dc = CreateCompatibleDC(nullptr);
  // With DIB_PAL_COLORS, the section's colour table holds WORD indices into this palette, resolved
  // when pixels are read.
  SelectPalette(dc, palette, FALSE);
  struct {
    BITMAPINFOHEADER header;
    WORD indices[2];
  } info{{sizeof(BITMAPINFOHEADER), 2, 1, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {2, 1}};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  // 0x40 is 0100 0000, and at 1 bit per pixel the high bit is pixel 0, so pixel 0 reads 0 and
  // pixel 1 reads 1.
  static_cast<uint8_t*>(bits)[0] = 0x40;  // pixel 0 -> entry 0, pixel 1 -> entry 1
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Pixel 0 goes from table entry 0 to palette entry 2, RGB(1, 2, 3), and pixel 1 from table entry
  // 1 to palette entry 1, RGB(200, 100, 50).
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(200, 100, 50));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteObject(palette);
}

TEST_F(GdiTest, PaletteIndexColoursResolveThroughTheDcPalette) {
  HPALETTE palette = MakePalette({{0, 0, 0, 0}, {12, 34, 56, 0}});
  Canvas c(1, 1, {24});
  SelectPalette(c.dc, palette, FALSE);
  // PALETTEINDEX(1) names entry 1 of the DC's palette, and the test expects the 24-bit canvas to
  // store that entry's colour.
  SetPixel(c.dc, 0, 0, PALETTEINDEX(1));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(12, 34, 56));
  DeleteObject(palette);
}

TEST_F(GdiTest, ColoursIntoAnEightBitSectionTakeTheNearestEntry) {
  // RGBQUAD runs blue, green, red, so every entry except 7, 9 and 200 is black.
  std::vector<RGBQUAD> table(256, RGBQUAD{0, 0, 0, 0});
  table[7] = RGBQUAD{0, 0, 250, 0};    // red 250
  table[9] = RGBQUAD{250, 0, 0, 0};    // blue 250
  table[200] = RGBQUAD{255, 255, 255, 0};
  Canvas c(3, 1, {8, true, false, table});
  SetPixel(c.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(c.dc, 1, 0, RGB(0, 0, 240));
  SetPixel(c.dc, 2, 0, RGB(250, 250, 250));
  // RGB(255, 0, 0) is 5 from entry 7 but 255 from black; RGB(0, 0, 240) is 10 from entry 9;
  // near-white goes to entry 200.
  EXPECT_EQ(c.Raw(0, 0), 7u);
  EXPECT_EQ(c.Raw(1, 0), 9u);
  EXPECT_EQ(c.Raw(2, 0), 200u);
}

TEST_F(GdiTest, GetNearestPaletteIndexAndGetPaletteEntries) {
  HPALETTE palette = MakePalette({{0, 0, 0, 0}, {255, 255, 255, 0}, {255, 0, 0, 0}});
  // RGB(200, 30, 30) lies nearest red, entry 2, and RGB(220, 220, 220) nearest white, entry 1.
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(200, 30, 30)), 2u);
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(220, 220, 220)), 1u);
  PALETTEENTRY out[3]{};
  // A null buffer asks for the entry count; asking for 5 entries from index 1 is cut to the 2 that
  // exist, so out[1] holds entry 2.
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
  EXPECT_EQ(GetPaletteEntries(palette, 1, 5, out), 2u);
  EXPECT_EQ(out[1].peRed, 255);
  EXPECT_EQ(out[1].peGreen, 0);
  WORD count = 0;
  // For a palette, GetObjectW writes only the WORD entry count, 2 bytes.
  EXPECT_EQ(GetObjectW(palette, sizeof count, &count), 2);
  EXPECT_EQ(count, 3);
  DeleteObject(palette);
}

TEST_F(GdiTest, TrueColourScreenHasNoSystemPalette) {
  HDC screen = GetDC(nullptr);
  PALETTEENTRY entries[4];
  // The default 16-bit screen has no system palette: it gives no entries, reports SIZEPALETTE 0
  // and realizes nothing.
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 4, entries), 0u);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 0);
  EXPECT_EQ(RealizePalette(screen), 0u);
  ReleaseDC(nullptr, screen);
}

TEST_F(GdiTest, RealizingOnAnEightBitScreenPutsTheColoursInTheSystemPalette) {
  ASSERT_TRUE(zb::gdi::SetScreenMode({240, 320, 8, 96}));
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  // An 8-bit screen has 256 system entries with 20 reserved; the sum check makes entry 0 black and
  // the AND check makes entry 255 white.
  EXPECT_EQ(GetDeviceCaps(screen, NUMRESERVED), 20);
  PALETTEENTRY first[1], last[1];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 1, first), 1u);
  ASSERT_EQ(GetSystemPaletteEntries(screen, 255, 1, last), 1u);
  EXPECT_EQ(first[0].peRed + first[0].peGreen + first[0].peBlue, 0);
  EXPECT_EQ(last[0].peRed & last[0].peGreen & last[0].peBlue, 255);

  const PALETTEENTRY odd{17, 99, 201, 0};
  HPALETTE palette = MakePalette({odd, {0, 0, 0, 0}});
  SelectPalette(screen, palette, FALSE);
  // Both entries of the two-entry palette are realized, and the odd colour must then appear
  // somewhere in the system palette.
  EXPECT_EQ(RealizePalette(screen), 2u);
  std::vector<PALETTEENTRY> all(256);
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, all.data()), 256u);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const PALETTEENTRY& e) {
    return e.peRed == odd.peRed && e.peGreen == odd.peGreen && e.peBlue == odd.peBlue;
  }));
  // The realized colour now draws exactly on the screen.
  SetPixel(screen, 3, 3, RGB(17, 99, 201));
  // With the colour realized, the pixel reads back exactly as drawn.
  EXPECT_EQ(GetPixel(screen, 3, 3), RGB(17, 99, 201));
  ReleaseDC(nullptr, screen);
  DeleteObject(palette);
}

TEST_F(GdiTest, CreatePaletteRefusesABadRecord) {
  // A record with version 0x200 is refused, as is a null record.
  LOGPALETTE log{0x200, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(CreatePalette(&log), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

}  // namespace
}  // namespace zb::testing
