// DecompressImageIndirect over PNG, JPEG, GIF and BMP files made by the libraries: pixels, the
// transparency report and mask, scaling and maxima, output depths, the read callback, and clean
// errors for truncated and hostile files.
#include <gtest/gtest.h>
#include <imgdecmp.h>

#include <cstdlib>

#include "image_files.h"
#include "live_bytes.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

struct Result {
  HRESULT hr = E_FAIL;
  HBITMAP bitmap = nullptr;
  IImageRender* render = nullptr;
  int progressCalls = 0;
  BOOL progressComplete = FALSE;
  int reads = 0;
  ~Result() {
    if (bitmap) DeleteObject(bitmap);
    if (render) render->Release();
  }
  COLORREF Pixel(int x, int y) const {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
  }
  SIZE Size() const {
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
  }
};

struct Options {
  int depth = 24;
  int scale = 100;
  int maxWidth = 10000, maxHeight = 10000;
  COLORREF transparentOverride = static_cast<COLORREF>(-1);
  DWORD preloaded = 0;  // bytes placed in the work buffer before the call
  bool wantRender = true;
};

struct Feed {
  const std::vector<uint8_t>* bytes;
  size_t at;
  Result* result;
};

DWORD CALLBACK Read(LPSTR buffer, DWORD max, LPARAM param) {
  auto* f = reinterpret_cast<Feed*>(param);
  ++f->result->reads;
  const size_t n = std::min<size_t>(max, f->bytes->size() - f->at);
  if (n) std::memcpy(buffer, f->bytes->data() + f->at, n);
  f->at += n;
  return static_cast<DWORD>(n);
}

void CALLBACK Progress(IImageRender* render, BOOL complete, LPARAM param) {
  auto* f = reinterpret_cast<Feed*>(param);
  ++f->result->progressCalls;
  f->result->progressComplete = complete;
  int w = 0;
  EXPECT_EQ(render->GetOrigWidth(&w), S_OK);
}

void Decode(const std::vector<uint8_t>& bytes, Result& r, Options o = {}) {
  Feed feed{&bytes, 0, &r};
  std::vector<uint8_t> buffer(8192);
  const size_t pre = std::min<size_t>(o.preloaded, bytes.size());
  if (pre) std::memcpy(buffer.data(), bytes.data(), pre);
  feed.at = pre;
  DecompressImageInfo info{};
  info.dwSize = sizeof info;
  info.pbBuffer = buffer.data();
  info.dwBufferMax = static_cast<DWORD>(buffer.size());
  info.dwBufferCurrent = static_cast<DWORD>(pre);
  info.phBM = &r.bitmap;
  info.ppImageRender = o.wantRender ? &r.render : nullptr;
  info.iBitDepth = o.depth;
  info.lParam = reinterpret_cast<LPARAM>(&feed);
  info.iScale = o.scale;
  info.iMaxWidth = o.maxWidth;
  info.iMaxHeight = o.maxHeight;
  info.pfnGetData = Read;
  info.pfnImageProgress = Progress;
  info.crTransparentOverride = o.transparentOverride;
  r.hr = DecompressImageIndirect(&info);
}

// A section's pixel (x, y) as the bytes of its 24- or 32-bit layout say: blue, green, red.
COLORREF SectionPixel(HBITMAP bitmap, int x, int y) {
  DIBSECTION ds{};
  if (GetObjectW(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits) return CLR_INVALID;
  const int row = ds.dsBmih.biHeight < 0 ? y : ds.dsBm.bmHeight - 1 - y;
  const auto* p = static_cast<const BYTE*>(ds.dsBm.bmBits) + static_cast<ptrdiff_t>(row) * ds.dsBm.bmWidthBytes +
                  x * (ds.dsBm.bmBitsPixel / 8);
  return RGB(p[2], p[1], p[0]);
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class ImageTest : public ::testing::Test {
 protected:
  TestDevice device_;
};

TEST_F(ImageTest, PngWithAlphaDecodesOverTheOverrideColourAndReportsTransparency) {
  Result r;
  Decode(EncodePng(Quarters(8, 6, true), true), r, {24, 100, 10000, 10000, RGB(1, 2, 3)});
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.Size().cx, 8);
  EXPECT_EQ(r.Size().cy, 6);
  EXPECT_EQ(r.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(r.Pixel(7, 0), RGB(0, 255, 0));
  EXPECT_EQ(r.Pixel(0, 5), RGB(0, 0, 255));
  EXPECT_EQ(r.Pixel(7, 5), RGB(1, 2, 3));
  EXPECT_EQ(r.progressCalls, 1);
  EXPECT_TRUE(r.progressComplete);
  ASSERT_NE(r.render, nullptr);
  BOOL transparent = FALSE;
  EXPECT_EQ(r.render->HasTransparency(&transparent), S_OK);
  EXPECT_TRUE(transparent);

  // The mask: white where transparent, black where opaque, here into a monochrome bitmap.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(8, 6, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(dc, mask);
  RECT all{0, 0, 8, 6};
  ASSERT_EQ(r.render->DrawMask(dc, &all), S_OK);
  EXPECT_EQ(GetPixel(dc, 7, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 4, 3), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteObject(mask);
  DeleteDC(dc);
}

TEST_F(ImageTest, OpaquePngReportsNoTransparencyAndWhiteIsTheDefaultOverride) {
  Result opaque;
  Decode(EncodePng(Quarters(4, 4, false), false), opaque);
  ASSERT_EQ(opaque.hr, S_OK);
  BOOL transparent = TRUE;
  opaque.render->HasTransparency(&transparent);
  EXPECT_FALSE(transparent);
  Result alpha;
  Decode(EncodePng(Quarters(4, 4, true), true), alpha);
  EXPECT_EQ(alpha.Pixel(3, 3), RGB(255, 255, 255));
}

TEST_F(ImageTest, RenderDrawsOverWhatTheDcHoldsAtAnySize) {
  Result r;
  Decode(EncodePng(Quarters(4, 4, true), true), r);
  ASSERT_EQ(r.hr, S_OK);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{{sizeof(BITMAPINFOHEADER), 8, -8, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
  HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, target);
  HBRUSH grey = CreateSolidBrush(RGB(50, 60, 70));
  RECT all{0, 0, 8, 8};
  FillRect(dc, &all, grey);
  ASSERT_EQ(r.render->Draw(dc, &all), S_OK);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 7, 7), RGB(50, 60, 70));  // transparent quarter, doubled
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(50, 60, 70));
  SelectObject(dc, old);
  DeleteObject(grey);
  DeleteObject(target);
  DeleteDC(dc);
}

TEST_F(ImageTest, JpegDecodesToNearlyTheColoursItWasMadeFrom) {
  Result r;
  Decode(EncodeJpeg(Quarters(32, 32, false)), r);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_TRUE(Near(r.Pixel(4, 4), RGB(255, 0, 0), 12));
  EXPECT_TRUE(Near(r.Pixel(27, 4), RGB(0, 255, 0), 12));
  EXPECT_TRUE(Near(r.Pixel(4, 27), RGB(0, 0, 255), 12));
  EXPECT_TRUE(Near(r.Pixel(27, 27), RGB(255, 255, 0), 12));
  BOOL transparent = TRUE;
  r.render->HasTransparency(&transparent);
  EXPECT_FALSE(transparent);
}

TEST_F(ImageTest, GifDecodesExactlyWithItsTransparentIndexPlainAndInterlaced) {
  const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {9, 9, 9}};
  const int w = 5, h = 11;
  std::vector<uint8_t> indices(w * h);
  for (int i = 0; i < w * h; ++i) indices[i] = static_cast<uint8_t>((i / w + i % w) % 4);
  for (bool interlace : {false, true}) {
    Result r;
    Decode(EncodeGif(w, h, indices, colours, 3, interlace), r, {24, 100, 10000, 10000, RGB(0, 255, 0)});
    ASSERT_EQ(r.hr, S_OK) << interlace;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int index = indices[y * w + x];
        const COLORREF want = index == 3 ? RGB(0, 255, 0) : RGB(colours[index].Red, colours[index].Green, colours[index].Blue);
        ASSERT_EQ(r.Pixel(x, y), want) << x << "," << y << " interlaced " << interlace;
      }
    BOOL transparent = FALSE;
    r.render->HasTransparency(&transparent);
    EXPECT_TRUE(transparent);
  }
}

TEST_F(ImageTest, BmpDecodesTopDownBottomUpAndPalettized) {
  Pixels p = Quarters(6, 4, false);
  p.at(1, 0)[0] = 77;  // one odd pixel to see the row order by
  for (bool topDown : {false, true}) {
    Result r;
    Decode(EncodeBmp(p, 24, topDown), r);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.Pixel(1, 0), RGB(77, 0, 0));
    EXPECT_EQ(r.Pixel(5, 3), RGB(255, 255, 0));
  }
  Result grey;
  Decode(EncodeBmp(p, 8, false), grey);
  ASSERT_EQ(grey.hr, S_OK);
  EXPECT_EQ(grey.Pixel(1, 0), RGB(77, 77, 77));  // the palette maps index i to grey i
}

struct SizeCase {
  const char* name;
  int width, height, scale, maxWidth, maxHeight;
  int wantWidth, wantHeight;
};

class OutputSize : public ImageTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(OutputSize, ScaleThenMaximaWithProportionsKept) {
  const SizeCase s = GetParam();
  Result r;
  Options o;
  o.scale = s.scale;
  o.maxWidth = s.maxWidth;
  o.maxHeight = s.maxHeight;
  o.wantRender = false;
  Decode(EncodePng(Quarters(s.width, s.height, false), false), r, o);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.Size().cx, s.wantWidth);
  EXPECT_EQ(r.Size().cy, s.wantHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputSize,
                         ::testing::Values(SizeCase{"AsIs", 40, 20, 100, 10000, 10000, 40, 20},
                                           SizeCase{"Half", 40, 20, 50, 10000, 10000, 20, 10},
                                           SizeCase{"Double", 4, 3, 200, 10000, 10000, 8, 6},
                                           SizeCase{"LimitedByWidth", 40, 20, 100, 10, 100, 10, 5},
                                           SizeCase{"LimitedByHeight", 40, 20, 100, 100, 4, 8, 4},
                                           SizeCase{"NeverBelowOnePixel", 400, 2, 100, 40, 100, 40, 1},
                                           SizeCase{"TwelveThousandWide", 12000, 2, 100, 10000, 10000, 10000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Colour JPEG rows come out of the library straight into the image, or into a 24-bit bitmap
// wanted at the picture's size; CMYK ones are converted in place. Either way every pixel is what
// the library's own decode into RGB (or CMYK, its inverted ink times black) gives, and the
// render draws the same pixels again from the file's bytes.
TEST_F(ImageTest, JpegPixelsAreTheLibrarysOwnDecode) {
  const Pixels picture = Pattern(37, 23, false);
  struct Case {
    const char* name;
    bool cmyk;
    int depth;
  };
  const Case cases[] = {{"rgb into 24 bits", false, 24}, {"rgb into 32 bits", false, 32},
                        {"cmyk into 24 bits", true, 24}, {"cmyk into 32 bits", true, 32}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture, 90, c.cmyk);
    const std::vector<uint8_t> plain = DecodeJpegPlainly(jpeg, c.cmyk ? JCS_CMYK : JCS_RGB);
    Result r;
    Options o;
    o.depth = c.depth;
    Decode(jpeg, r, o);
    ASSERT_EQ(r.hr, S_OK) << c.name;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{{sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
    HBITMAP drawn = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, drawn);
    const RECT all{0, 0, picture.width, picture.height};
    ASSERT_EQ(r.render->Draw(dc, &all), S_OK) << c.name;
    SelectObject(dc, old);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const uint8_t* p = &plain[(static_cast<size_t>(y) * picture.width + x) * (c.cmyk ? 4 : 3)];
        const COLORREF expected =
            c.cmyk ? RGB(p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255) : RGB(p[0], p[1], p[2]);
        ASSERT_EQ(SectionPixel(r.bitmap, x, y), expected) << c.name << " at " << x << ", " << y;
        ASSERT_EQ(SectionPixel(drawn, x, y), expected) << c.name << ", drawn by the render, at " << x << ", " << y;
      }
    DeleteObject(drawn);
    DeleteDC(dc);
  }
}

// The override colour is laid only under a picture that lets it show: each bitmap is the plain
// rule's, the whole area in the override colour with the picture drawn over it.
TEST_F(ImageTest, TheBitmapIsThePictureOverTheOverrideColour) {
  const COLORREF override = RGB(10, 200, 30);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int maxWidth;
  };
  const Case cases[] = {
      {"opaque png", EncodePng(Pattern(30, 20, false), false), 10000},
      {"png with clear and half pixels", EncodePng(Pattern(30, 20, true), true), 10000},
      {"png with clear and half pixels, shrunk", EncodePng(Pattern(30, 20, true), true), 13},
      {"jpeg", EncodeJpeg(Pattern(30, 20, false)), 10000},
      {"jpeg, shrunk", EncodeJpeg(Pattern(30, 20, false)), 13},
  };
  for (const Case& c : cases) {
    Result r;
    Options o;
    o.transparentOverride = override;
    o.maxWidth = c.maxWidth;
    Decode(c.bytes, r, o);
    ASSERT_EQ(r.hr, S_OK) << c.name;
    const SIZE size = r.Size();
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{{sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
    HBITMAP plain = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, plain);
    HBRUSH brush = CreateSolidBrush(override);
    const RECT all{0, 0, size.cx, size.cy};
    FillRect(dc, &all, brush);
    ASSERT_EQ(r.render->Draw(dc, &all), S_OK) << c.name;
    SelectObject(dc, old);
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x)
        ASSERT_EQ(SectionPixel(r.bitmap, x, y), SectionPixel(plain, x, y)) << c.name << " at " << x << ", " << y;
    DeleteObject(brush);
    DeleteObject(plain);
    DeleteDC(dc);
  }
}

// A decode holds no more than the pictures it needs at any one time, and a little else: a
// colour JPEG at its own size in 24 bits only its bitmap, into which it is decoded; one shrunk,
// the decoded picture once, the shrunk one and its bitmap; a PNG, its picture and its bitmap.
TEST_F(ImageTest, ADecodeHoldsNoMoreThanThePicturesItNeeds) {
  const int w = 320, h = 240;
  const int64_t rgba = int64_t{4} * w * h, bitmap = int64_t{3} * w * h;
  const int64_t halfRgba = int64_t{4} * (w / 2) * (h / 2), halfBitmap = int64_t{3} * (w / 2) * (h / 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int maxWidth;
    int64_t pictures;  // bytes of the pictures the decode needs at once
    int64_t bitmap;    // of those, the bitmap's: it is always made
  };
  const Case cases[] = {
      {"jpeg at its own size", EncodeJpeg(Pattern(w, h, false)), 10000, bitmap, bitmap},
      {"jpeg at half its size", EncodeJpeg(Pattern(w, h, false)), w / 2, rgba + halfRgba + halfBitmap, halfBitmap},
      {"png at its own size", EncodePng(Pattern(w, h, true), true), 10000, rgba + bitmap, bitmap},
  };
  for (const Case& c : cases) {
    Result r;
    Options o;
    o.maxWidth = c.maxWidth;
    o.wantRender = false;
    const int64_t peak = PeakBytesOf([&] { Decode(c.bytes, r, o); });
    ASSERT_EQ(r.hr, S_OK) << c.name;
    EXPECT_GE(peak, c.bitmap) << c.name << ": the bitmap was not counted";
    // The file as read (twice over while its buffer grows) and the rows of a draw.
    const int64_t besides = 2 * static_cast<int64_t>(c.bytes.size()) + 64 * 1024;
    EXPECT_LE(peak, c.pictures + besides) << c.name;
  }
}

TEST_F(ImageTest, ShrunkImagesAverageTheirPixels) {
  Result r;
  Options o;
  o.scale = 25;
  Decode(EncodePng(Quarters(8, 8, false), false), r, o);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(r.Pixel(1, 1), RGB(255, 255, 0));
}

TEST_F(ImageTest, OutputDepthsGiveSectionsOfThatDepth) {
  const auto png = EncodePng(Quarters(4, 4, false), false);
  for (int depth : {1, 2, 4, 8, 16, 24, 32}) {
    Result r;
    Options o;
    o.depth = depth;
    Decode(png, r, o);
    ASSERT_EQ(r.hr, S_OK) << depth;
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(r.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, depth);
    if (depth == 16) {
      EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);  // the screen's 5-6-5
    }
    if (depth >= 8) {
      EXPECT_TRUE(Near(r.Pixel(0, 0), RGB(255, 0, 0), depth == 8 ? 0 : 8)) << depth;
    }
  }
  Result bad;
  Options o;
  o.depth = 12;
  Decode(png, bad, o);
  EXPECT_EQ(bad.hr, E_INVALIDARG);
}

TEST_F(ImageTest, BytesAlreadyInTheBufferAreReadFirst) {
  const auto png = EncodePng(Quarters(64, 64, false), false);
  Result r;
  Options o;
  o.preloaded = 100;
  Decode(png, r, o);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.Pixel(63, 63), RGB(255, 255, 0));
  EXPECT_GE(r.reads, 2);  // the rest, then the end
}

// A GIF's screen beyond its first frame is transparent work and no picture: a screen or frame
// that holds more pixels than its bytes could ever describe is refused before it is made, while a
// frame on a somewhat larger screen still decodes with the rest transparent.
TEST_F(ImageTest, GifWorkIsBoundByWhatItsDataCouldDescribe) {
  const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}};
  const std::vector<uint8_t> gif = EncodeGif(8, 8, std::vector<uint8_t>(64, 1), colours, -1, false);
  auto screen = [&](int width, int height) {
    std::vector<uint8_t> bytes = gif;
    bytes[6] = static_cast<uint8_t>(width), bytes[7] = static_cast<uint8_t>(width >> 8);
    bytes[8] = static_cast<uint8_t>(height), bytes[9] = static_cast<uint8_t>(height >> 8);
    return bytes;
  };
  std::vector<uint8_t> tallFrame = screen(1280, 13568);
  const size_t descriptor = 13 + 3 * colours.size();  // after the header, the screen and its colours
  ASSERT_EQ(tallFrame[descriptor], 0x2C);
  tallFrame[descriptor + 5] = 0x00, tallFrame[descriptor + 6] = 0x05;  // the frame is 1280 wide
  tallFrame[descriptor + 7] = 0x00, tallFrame[descriptor + 8] = 0x35;  // and 13568 high
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    SIZE size;  // {0, 0}: refused
  };
  const Case cases[] = {
      {"a screen of 1280x13568 around 8x8", screen(1280, 13568), {0, 0}},
      {"a frame of 1280x13568 in a few bytes", tallFrame, {0, 0}},
      {"an 8x8 frame on a 40x40 screen", screen(40, 40), {40, 40}},
  };
  for (const Case& c : cases) {
    Result r;
    Decode(c.bytes, r);
    if (c.size.cx == 0) {
      EXPECT_EQ(r.hr, E_FAIL) << c.name;
      EXPECT_EQ(r.bitmap, nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(r.hr, S_OK) << c.name;
    EXPECT_EQ(r.Size().cx, c.size.cx) << c.name;
    EXPECT_EQ(r.Size().cy, c.size.cy) << c.name;
    EXPECT_EQ(r.Pixel(7, 7), RGB(255, 0, 0)) << c.name;
    EXPECT_EQ(r.Pixel(39, 39), RGB(255, 255, 255)) << c.name << ": outside the frame, the override colour";
  }
}

TEST_F(ImageTest, BadRecordsAreRefused) {
  DecompressImageInfo info{};
  EXPECT_EQ(DecompressImageIndirect(nullptr), E_INVALIDARG);
  info.dwSize = 60;  // the 32-bit device's size is not this record's
  info.iScale = 100;
  info.pfnGetData = Read;
  EXPECT_EQ(DecompressImageIndirect(&info), E_INVALIDARG);
  info.dwSize = sizeof info;
  info.pfnGetData = nullptr;
  EXPECT_EQ(DecompressImageIndirect(&info), E_INVALIDARG);
}

struct Broken {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<Broken> BrokenFiles() {
  const auto png = EncodePng(Quarters(16, 16, true), true);
  const auto jpeg = EncodeJpeg(Quarters(32, 32, false));
  const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 255, 255}};
  const auto gif = EncodeGif(8, 8, std::vector<uint8_t>(64, 1), colours, -1, false);
  const auto bmp = EncodeBmp(Quarters(8, 8, false), 24, false);
  auto cut = [](std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
  };
  std::vector<Broken> out = {
      {"empty", {}},
      {"noise", std::vector<uint8_t>(300, 0x5A)},
      {"png cut in half", cut(png, png.size() / 2)},
      {"png header only", cut(png, 33)},
      {"jpeg cut in half", cut(jpeg, jpeg.size() / 2)},
      {"jpeg signature only", cut(jpeg, 3)},
      {"gif cut in half", cut(gif, gif.size() / 2)},
      {"bmp cut in half", cut(bmp, bmp.size() / 2)},
  };
  // A PNG that claims to be 100000 pixels square.
  std::vector<uint8_t> huge = png;
  huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
  huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
  out.push_back({"png of 100000 squared", huge});
  // A GIF screen of 65535 x 65535.
  std::vector<uint8_t> wide = gif;
  wide[6] = wide[7] = wide[8] = wide[9] = 0xFF;
  out.push_back({"gif of 65535 squared", wide});
  // A BMP whose pixels are said to start far past its end.
  std::vector<uint8_t> far = bmp;
  far[10] = far[11] = far[12] = 0xFF, far[13] = 0x7F;
  out.push_back({"bmp pixels past the end", far});
  return out;
}

TEST_F(ImageTest, TruncatedAndHostileFilesFailCleanly) {
  for (const Broken& b : BrokenFiles()) {
    Result r;
    Decode(b.bytes, r);
    EXPECT_TRUE(FAILED(r.hr)) << b.name;
    EXPECT_EQ(r.bitmap, nullptr) << b.name;
    EXPECT_EQ(r.render, nullptr) << b.name;
    EXPECT_EQ(r.progressCalls, 0) << b.name;
  }
}

}  // namespace
}  // namespace zb::testing
