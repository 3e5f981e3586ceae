// The imaging service's tools on DIB memory: FillGradient's directions, vertex order, bounds and
// alpha rules as tables of expected bytes in 24-bit and 565 sections of either orientation;
// ToDib's same-or-new answer; Mirror, Crop, and icons with and without a transparent colour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "artwork_fixture.h"
#include "plugins/gen/artwork/artwork_imaging.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

// Owns the section handle and deletes it when the test's Dib goes out of scope. It keeps the
// section's memory pointer, row stride and orientation, so a test can read and write pixel bytes
// directly without going through GDI.
struct Dib {
  HBITMAP h = nullptr;
  BYTE* bits = nullptr;
  int stride = 0;
  int height = 0;
  bool topDown = true;
  ~Dib() {
    if (h) DeleteObject(h);
  }
  // The bytes of pixel (x, y), y counted from the top.
  BYTE* At(int x, int y, int bytes) const { return bits + (topDown ? y : height - 1 - y) * stride + x * bytes; }
};

// Builds the section through MakeSection and records where its bytes lie. The stride is a row's
// bits rounded up to whole 32-bit words: 24 bits × 4 pixels = 96 gives (127 >> 5) << 2 = 12 bytes,
// and 24 × 3 = 72 also gives 12 bytes, 3 of them padding.
void MakeDib(Dib* dib, int bitCount, int width, int height, bool topDown, DWORD compression, const DWORD* masks) {
  void* bits = nullptr;
  dib->h = MakeSection(bitCount, width, height, topDown, compression, masks, &bits);
  dib->bits = static_cast<BYTE*>(bits);
  dib->stride = ((bitCount * width + 31) >> 5) << 2;
  dib->height = height;
  dib->topDown = topDown;
}

constexpr const DWORD* k565 = k565Masks;
// The 555 masks make a 16-bit section that is not the service's screen format. They show that
// FillGradient refuses such a section and that ToDib copies it.
constexpr DWORD k555[3] = {0x7C00, 0x03E0, 0x001F};

class ArtworkImaging : public ::testing::Test {
 protected:
  // If the service cannot be created, the ASSERT in SetUp stops the test before imaging_ is ever
  // used.
  void SetUp() override { ASSERT_EQ(CreateArtworkImaging(SERVICE_ARTWORK_IMAGE, imaging_.vout()), S_OK); }
  TestDevice device_;
  Ref<IArtworkImaging> imaging_;
};

// Alpha defaults to 0, which gives the new colour its full weight in the fill; a higher alpha
// keeps more of the pixel already there.
TRIVERTEX V(LONG x, LONG y, COLOR16 r, COLOR16 g, COLOR16 b, COLOR16 a = 0) { return TRIVERTEX{x, y, r, g, b, a}; }

// 24-bit sections of 4 x 2 pixels whose every pixel starts as blue 10, green 20, red 30.
TEST_F(ArtworkImaging, FillGradientOn24BitPixels) {
  using Row = std::vector<std::array<BYTE, 3>>;  // blue, green, red per column
  struct Case {
    const char* name;
    std::vector<TRIVERTEX> vertices;
    std::vector<GRADIENT_RECT> rects;
    ULONG mode;
    HRESULT answer;
    Row top, bottom;
  };
  const Row base = {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}};
  // A horizontal fill from red 0xFF00 to blue 0xFF00 over 4 columns gives column i each channel as
  // (from × (4 − i) + to × i) / 4, keeping the top byte. For column 1, red is 0xFF00 × 3 / 4 =
  // 0xBF40 → 0xBF and blue is 0x3FC0 → 0x3F. Bytes are stored blue, green, red.
  const Row redToBlue = {{0, 0, 0xFF}, {0x3F, 0, 0xBF}, {0x7F, 0, 0x7F}, {0xBF, 0, 0x3F}};
  // In the vertical case the span is the 2 rows, so row 1 gets half of each colour (0x7F80 →
  // 0x7F). At half alpha the weight is 0x8000 × 256 / 65535 = 128, so red becomes 30 × 128 / 256 +
  // 255 × 128 / 256 = 15 + 127 = 142, and only column 0 changes. In the two-rectangle failure, the
  // first rectangle paints the top-left pixel white before the second, ending at x = 5, fails.
  const Case cases[] = {
      {"horizontal: one colour a column", {V(0, 0, 0xFF00, 0, 0), V(4, 2, 0, 0, 0xFF00)}, {{0, 1}}, 0, S_OK, redToBlue, redToBlue},
      {"the right vertex given first", {V(4, 2, 0, 0, 0xFF00), V(0, 0, 0xFF00, 0, 0)}, {{0, 1}}, 0, S_OK, redToBlue, redToBlue},
      {"vertical: one colour a row", {V(0, 0, 0xFF00, 0, 0), V(4, 2, 0, 0, 0xFF00)}, {{0, 1}}, 1, S_OK,
       Row(4, {0, 0, 0xFF}), Row(4, {0x7F, 0, 0x7F})},
      {"only the rectangle", {V(1, 1, 0, 0xFFFF, 0), V(3, 2, 0, 0xFFFF, 0)}, {{0, 1}}, 0, S_OK, base,
       Row{{10, 20, 30}, {0, 0xFF, 0}, {0, 0xFF, 0}, {10, 20, 30}}},
      {"alpha 0xFFFF leaves the pixels", {V(0, 0, 0xFF00, 0, 0, 0xFFFF), V(4, 2, 0, 0, 0xFF00, 0xFFFF)}, {{0, 1}}, 0, S_OK, base, base},
      {"unless the mode says unblended", {V(0, 0, 0xFF00, 0, 0, 0xFFFF), V(4, 2, 0, 0, 0xFF00, 0xFFFF)}, {{0, 1}}, 0x1000000,
       S_OK, redToBlue, redToBlue},
      {"half alpha: half the old, half the new", {V(0, 0, 0xFF00, 0, 0, 0x8000), V(1, 2, 0xFF00, 0, 0, 0x8000)}, {{0, 1}}, 0,
       S_OK, Row{{5, 10, 142}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}}, Row{{5, 10, 142}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}}},
      {"no width: skipped", {V(1, 0, 0xFF00, 0, 0), V(1, 2, 0xFF00, 0, 0)}, {{0, 1}}, 0, S_OK, base, base},
      {"one pixel past the right edge fails after the first rectangle",
       {V(0, 0, 0xFF00, 0xFF00, 0xFF00), V(1, 1, 0xFF00, 0xFF00, 0xFF00), V(2, 0, 0, 0, 0), V(5, 2, 0, 0, 0)},
       {{0, 1}, {2, 3}}, 0, E_FAIL, Row{{0xFF, 0xFF, 0xFF}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}}, base},
      {"a corner below the bottom fails", {V(0, 3, 0xFF00, 0, 0), V(4, 0, 0xFF00, 0, 0)}, {{0, 1}}, 0, E_FAIL, base, base},
      {"a corner left of the bitmap fails", {V(-1, 0, 0xFF00, 0, 0), V(2, 2, 0xFF00, 0, 0)}, {{0, 1}}, 0, E_FAIL, base, base},
      {"a vertex index past the array fails", {V(0, 0, 0xFF00, 0, 0), V(4, 2, 0, 0, 0)}, {{0, 2}}, 0, E_FAIL, base, base},
      {"a triangle mode fails", {V(0, 0, 0xFF00, 0, 0), V(4, 2, 0, 0, 0)}, {{0, 1}}, 2, E_FAIL, base, base},
  };
  // Every case runs in both orientations, because a bottom-up section stores its top row last and
  // the fill must still place rows by their position in the picture.
  for (bool topDown : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (topDown ? " (top-down)" : " (bottom-up)"));
      Dib dib;
      MakeDib(&dib, 24, 4, 2, topDown, BI_RGB, nullptr);
      ASSERT_NE(dib.h, nullptr);
      // Each pixel is set through At, so "top" and "bottom" mean the same picture rows whichever
      // way the section runs.
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) std::memcpy(dib.At(x, y, 3), base[0].data(), 3);
      EXPECT_EQ(imaging_->FillGradient(dib.h, c.vertices.data(), static_cast<ULONG>(c.vertices.size()), c.rects.data(),
                                       static_cast<ULONG>(c.rects.size()), c.mode),
                c.answer);
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(std::memcmp(dib.At(x, 0, 3), c.top[x].data(), 3), 0) << "top, column " << x;
        EXPECT_EQ(std::memcmp(dib.At(x, 1, 3), c.bottom[x].data(), 3), 0) << "bottom, column " << x;
      }
    }
  }
}

// 565 sections of 2 x 1 pixels starting as 0x0841 (red 1, green 2, blue 1).
TEST_F(ArtworkImaging, FillGradientOn565Pixels) {
  struct Case {
    const char* name;
    TRIVERTEX from, to;
    ULONG mode;
    WORD first, second;
  };
  // 0xFF00 >> 11 = 0x1F, 0x8000 >> 10 = 0x20 and 0x1000 >> 11 = 2 pack to 0xF800 | 0x400 | 2 =
  // 0xFC02. Half alpha weighs 0x8000 × 32 / 65535 = 16, giving red 1 × 16 / 32 + 31 × 16 / 32 =
  // 15, green 1 + 16 = 17 and blue 0 + 1 = 1, which pack to 0x7A21. In the interpolated case,
  // column 1 has 0x7FFF in red and blue, 0xF each, giving 0x780F.
  const Case cases[] = {
      {"top bits of each channel", V(0, 0, 0xFF00, 0x8000, 0x1000), V(2, 1, 0xFF00, 0x8000, 0x1000), 0, 0xFC02, 0xFC02},
      {"interpolated per column", V(0, 0, 0xFFFF, 0, 0), V(2, 1, 0, 0, 0xFFFF), 0, 0xF800, 0x780F},
      {"half alpha: weight 16 of 32", V(0, 0, 0xFF00, 0x8000, 0x1000, 0x8000), V(2, 1, 0xFF00, 0x8000, 0x1000, 0x8000), 0,
       0x7A21, 0x7A21},
      {"alpha 0xFFFF keeps the pixel", V(0, 0, 0xFF00, 0x8000, 0x1000, 0xFFFF), V(2, 1, 0, 0, 0, 0xFFFF), 0, 0x0841, 0x0841},
      {"unblended writes the colour", V(0, 0, 0xFF00, 0x8000, 0x1000, 0xFFFF), V(2, 1, 0xFF00, 0x8000, 0x1000, 0xFFFF),
       0x1000000, 0xFC02, 0xFC02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib dib;
    // The section has a single row, so its bottom-up layout does not change which bytes are read.
    MakeDib(&dib, 16, 2, 1, false, BI_BITFIELDS, k565);
    ASSERT_NE(dib.h, nullptr);
    // 0x0841 splits into red (bits 11–15) = 1, green (bits 5–10) = 2 and blue (bits 0–4) = 1.
    const WORD start = 0x0841;
    std::memcpy(dib.At(0, 0, 2), &start, 2);
    std::memcpy(dib.At(1, 0, 2), &start, 2);
    const TRIVERTEX vertices[] = {c.from, c.to};
    const GRADIENT_RECT rect{0, 1};
    ASSERT_EQ(imaging_->FillGradient(dib.h, vertices, 2, &rect, 1, c.mode), S_OK);
    WORD first = 0, second = 0;
    std::memcpy(&first, dib.At(0, 0, 2), 2);
    std::memcpy(&second, dib.At(1, 0, 2), 2);
    EXPECT_EQ(first, c.first) << std::hex << first;
    EXPECT_EQ(second, c.second) << std::hex << second;
  }
}

// A 32-bit section, a 555 section, a device-dependent bitmap and a null handle all fail, because
// the fill writes only into memory it can treat as 24-bit or 565.
TEST_F(ArtworkImaging, FillGradientTakesOnlyWritableScreenFormatSections) {
  const TRIVERTEX vertices[] = {V(0, 0, 0, 0, 0), V(1, 1, 0, 0, 0)};
  const GRADIENT_RECT rect{0, 1};
  Dib thirtyTwo, fiveFive;
  MakeDib(&thirtyTwo, 32, 2, 2, true, BI_RGB, nullptr);
  MakeDib(&fiveFive, 16, 2, 2, true, BI_BITFIELDS, k555);
  HDC screen = GetDC(nullptr);
  Bitmap device(CreateCompatibleBitmap(screen, 2, 2));
  ReleaseDC(nullptr, screen);
  for (HBITMAP b : {thirtyTwo.h, fiveFive.h, device.h, static_cast<HBITMAP>(nullptr)})
    EXPECT_EQ(imaging_->FillGradient(b, vertices, 2, &rect, 1, 0), E_FAIL);
}

TEST_F(ArtworkImaging, ToDibKeepsScreenFormatSectionsAndCopiesTheRest) {
  struct Case {
    const char* name;
    int bits;
    DWORD compression;
    const DWORD* masks;
    bool same;
  };
  // same says whether ToDib may hand back the bitmap itself, which only the 565 and 24-bit
  // sections may.
  const Case cases[] = {{"565 section", 16, BI_BITFIELDS, k565, true},
                        {"24-bit section", 24, BI_RGB, nullptr, true},
                        {"555 section", 16, BI_BITFIELDS, k555, false},
                        {"32-bit section", 32, BI_RGB, nullptr, false},
                        {"device bitmap", 0, 0, nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib dib;
    if (c.bits) {
      MakeDib(&dib, c.bits, 5, 3, false, c.compression, c.masks);
    } else {
      HDC screen = GetDC(nullptr);
      dib.h = CreateCompatibleBitmap(screen, 5, 3);
      ReleaseDC(nullptr, screen);
    }
    ASSERT_NE(dib.h, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib.h);
    // Opposite corners are marked so that a copy with flipped rows or columns, or the wrong size,
    // shows the wrong colour at one of them. The tolerance of 8 allows for 565 rounding.
    SetPixel(dc, 4, 2, RGB(255, 0, 0));
    SetPixel(dc, 0, 0, RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    HBITMAP result = nullptr;
    ASSERT_EQ(imaging_->ToDib(dib.h, &result), S_OK);
    EXPECT_EQ(result == dib.h, c.same);
    EXPECT_EQ(SizeOf(result).cx, 5);
    EXPECT_EQ(SizeOf(result).cy, 3);
    EXPECT_TRUE(Near(PixelOf(result, 4, 2), 255, 0, 0, 8));
    EXPECT_TRUE(Near(PixelOf(result, 0, 0), 0, 0, 255, 8));
    // Only a new bitmap is deleted here; when ToDib returns the same handle, dib still owns it and
    // deletes it.
    if (result != dib.h) {
      DIBSECTION section{};
      ASSERT_EQ(GetObjectW(result, sizeof section, &section), static_cast<int>(sizeof section));
      EXPECT_LT(section.dsBmih.biHeight, 0) << "a new one is top-down";
      DeleteObject(result);
    }
  }
  HBITMAP none = nullptr;
  EXPECT_EQ(imaging_->ToDib(nullptr, &none), E_FAIL);
}

TEST_F(ArtworkImaging, MirrorCropAndIcons) {
  const int w = 3, h = 2;
  // Each pixel gets its own colour, RGB(x × 100, y × 200, 50), so any flip puts a visibly wrong
  // colour at some position.
  auto pattern = [&] {
    Dib* dib = new Dib;
    MakeDib(dib, 24, w, h, true, BI_RGB, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib->h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(dc, x, y, RGB(x * 100, y * 200, 50));
    SelectObject(dc, old);
    DeleteDC(dc);
    return std::unique_ptr<Dib>(dib);
  };
  struct Flip {
    BOOL horizontal, vertical;
  };
  for (const Flip f : {Flip{TRUE, FALSE}, Flip{FALSE, TRUE}, Flip{TRUE, TRUE}, Flip{FALSE, FALSE}}) {
    SCOPED_TRACE(std::to_string(f.horizontal) + std::to_string(f.vertical));
    auto dib = pattern();
    ASSERT_EQ(imaging_->Mirror(dib->h, f.horizontal, f.vertical), S_OK);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // This is the expected source pixel: a horizontal flip reads column w − 1 − x and a
        // vertical flip reads row h − 1 − y. With both flags false, the bitmap must stay
        // unchanged.
        const int fromX = f.horizontal ? w - 1 - x : x, fromY = f.vertical ? h - 1 - y : y;
        EXPECT_EQ(PixelOf(dib->h, x, y), RGB(fromX * 100, fromY * 200, 50)) << x << "," << y;
      }
  }
  EXPECT_EQ(imaging_->Mirror(nullptr, TRUE, TRUE), E_FAIL);

  auto source = pattern();
  // Right and bottom are exclusive, so this selects columns 1–2 of row 1: a 2 × 1 crop of the
  // pixels RGB(100, 200, 50) and RGB(200, 200, 50).
  const RECT part{1, 1, 3, 2};
  Bitmap crop;
  ASSERT_EQ(imaging_->Crop(source->h, &part, crop.out()), S_OK);
  EXPECT_EQ(SizeOf(crop.h).cx, 2);
  EXPECT_EQ(SizeOf(crop.h).cy, 1);
  EXPECT_TRUE(Near(PixelOf(crop.h, 0, 0), 100, 200, 50, 8));
  EXPECT_TRUE(Near(PixelOf(crop.h, 1, 0), 200, 200, 50, 8));
  // Left equals right, so the rectangle has no width. out() has already cleared crop, and the
  // failed call must leave it null.
  const RECT empty{1, 1, 1, 2};
  EXPECT_EQ(imaging_->Crop(source->h, &empty, crop.out()), E_FAIL);
  EXPECT_EQ(crop.h, nullptr);

  // Pixel (0, 0) is RGB(0, 0, 50): as the mask colour it lets the background through.
  struct IconCase {
    COLORREF mask;
    COLORREF cornerOnWhite;
  };
  // A mask of 0xFFFFFFFF marks no colour as transparent, so the corner keeps its own colour on the
  // white background.
  for (const IconCase c : {IconCase{RGB(0, 0, 50), RGB(255, 255, 255)}, IconCase{0xFFFFFFFF, RGB(0, 0, 50)}}) {
    HICON icon = nullptr;
    ASSERT_EQ(imaging_->ToIcon(source->h, c.mask, &icon), S_OK);
    Bitmap drawn;
    ASSERT_EQ(imaging_->IconToBitmap(icon, w, h, RGB(255, 255, 255), drawn.out()), S_OK);
    EXPECT_TRUE(Near(PixelOf(drawn.h, 0, 0), GetRValue(c.cornerOnWhite), GetGValue(c.cornerOnWhite), GetBValue(c.cornerOnWhite), 8))
        << std::hex << PixelOf(drawn.h, 0, 0);
    EXPECT_TRUE(Near(PixelOf(drawn.h, 2, 1), 200, 200, 50, 8)) << "an ordinary pixel shows";
    DestroyIcon(icon);
  }
  HICON none = nullptr;
  // A null bitmap gives ToIcon E_POINTER, while a null icon of zero width gives IconToBitmap
  // E_FAIL.
  EXPECT_EQ(imaging_->ToIcon(nullptr, 0, &none), E_POINTER);
  Bitmap zero;
  EXPECT_EQ(imaging_->IconToBitmap(nullptr, 0, 4, 0, zero.out()), E_FAIL);
}

TEST_F(ArtworkImaging, QueryInterfaceAnswersItsOwnServiceAndIUnknownOnly) {
  for (const GUID& id : {IID_IUnknown, SERVICE_ARTWORK_IMAGE}) {
    Ref<IUnknown> asked;
    EXPECT_EQ(imaging_->QueryInterface(id, asked.vout()), S_OK);
  }
  // other starts non-null so the test can see that a refused interface clears it to null.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(imaging_->QueryInterface(IID_IStream, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  Bitmap none;
  // This fixture creates no player core, so LoadThumbnail has no library to read from and must
  // fail.
  EXPECT_EQ(imaging_->LoadThumbnail(u"x", none.out()), E_FAIL) << "no library without a player";
}

}  // namespace
}  // namespace zb::testing
