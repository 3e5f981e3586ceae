// The drawing engine's fast paths against its general engine, pixel for pixel: every case is
// drawn twice on canvases that start alike, once through the fast paths and once with them
// turned off, over tables of depths, pens, ROPs, clips, stretches, mirrors, odd sizes, copies
// within one bitmap and text.
#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string_view>

#include "canvas.h"
#include "gwes/drawing/gdi_fast_paths.h"
#include "gwes/text/gdi_font.h"

namespace zb::testing {
namespace {

constexpr int kW = 41, kH = 29;

struct Format {
  const char* name;
  CanvasFormat format;
};

// A colour table of its own, so that a palettised copy really converts.
std::vector<RGBQUAD> Shuffled(int bpp, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<RGBQUAD> table(size_t{1} << bpp);
  for (RGBQUAD& q : table) q = RGBQUAD{static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), 0};
  return table;
}

const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {"Mono", CanvasFormat(1)},
      {"Pal4", CanvasFormat(4, true, false, Shuffled(4, 4))},
      {"Pal8", CanvasFormat(8, true, false, Shuffled(8, 8))},
      {"Grey8BottomUp", CanvasFormat(8, false)},
      {"Rgb555", CanvasFormat(16)},
      {"Rgb565", CanvasFormat(16, true, true)},
      {"Rgb565BottomUp", CanvasFormat(16, false, true)},
      {"Rgb888", CanvasFormat(24)},
      {"Xrgb8888", CanvasFormat(32)},
  };
  return formats;
}

void Scatter(Canvas& c, unsigned seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.SetRaw(x, y, rng() & c.ValueMask());
}

// The clip a case draws under: none, one rectangle, or two rectangles apart.
enum class Clip { kNone, kRect, kTwoRects };
constexpr Clip kClips[] = {Clip::kNone, Clip::kRect, Clip::kTwoRects};

void SetClip(HDC dc, Clip clip) {
  if (clip == Clip::kNone) return;
  HRGN region = CreateRectRgn(3, 2, 30, 21);
  if (clip == Clip::kTwoRects) {
    HRGN other = CreateRectRgn(33, 12, 39, 27);
    CombineRgn(region, region, other, RGN_OR);
    DeleteObject(other);
  }
  SelectClipRgn(dc, region);
  DeleteObject(region);
}

// Draws `draw` on a canvas of `format` through the fast paths and on another through the general
// engine; both start from the same scattered pixels. Every pixel must match.
void ExpectSamePixels(const CanvasFormat& format, const std::function<void(Canvas&)>& draw) {
  Canvas fast(kW, kH, format), general(kW, kH, format);
  Scatter(fast, 99);
  Scatter(general, 99);
  zb::gdi::SetFastPaths(true);
  draw(fast);
  zb::gdi::SetFastPaths(false);
  draw(general);
  zb::gdi::SetFastPaths(true);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(fast.Raw(x, y), general.Raw(x, y)) << "at " << x << "," << y;
}

class FastPaths : public GdiTest, public ::testing::WithParamInterface<Format> {
 protected:
  ~FastPaths() override { zb::gdi::SetFastPaths(true); }
};

// Lines that cross themselves, run back over themselves, leave the bitmap, zigzag as a spectrum
// does, go from the middle to every side and corner and to every point near it without leaving it,
// and wave as a waveform does.
const std::vector<std::vector<POINT>>& Polylines() {
  static const std::vector<std::vector<POINT>> lines = [] {
    std::vector<std::vector<POINT>> out = {
        {{0, 0}, {30, 20}, {0, 20}, {30, 0}, {15, 25}},
        {{2, 5}, {38, 5}, {4, 5}, {4, 26}, {4, 3}},
        {{-10, -5}, {50, 40}, {45, -3}, {-7, 30}, {20, 14}},
        {{40, 0}, {0, 1}, {1, 28}, {39, 27}},
        {{20, 14}, {40, 14}, {20, 14}, {20, 28}, {20, 14}, {0, 0}, {20, 14}, {39, 2}, {20, 14}, {3, 27},
         {20, 14}, {27, 0}, {20, 14}, {12, 28}, {20, 14}, {0, 20}, {20, 14}, {33, 25}, {20, 14}, {21, 0}},
    };
    std::mt19937 rng(5);
    std::vector<POINT> zigzag;
    for (int x = 0; x < kW; x += 2) zigzag.push_back(POINT{x, static_cast<LONG>(rng() % kH)});
    out.push_back(zigzag);
    // Waveforms of lines of a few pixels, flat ones among them, about the middle and about the
    // top edge: in and out of the clip rectangles and the bitmap.
    for (int middle : {kH / 2, 1}) {
      std::vector<POINT> wave;
      for (int x = -7; x < kW + 7; x += 1 + static_cast<int>(rng() % 3))
        wave.push_back(POINT{x, static_cast<LONG>(middle + static_cast<int>(rng() % 7) - 3)});
      out.push_back(wave);
    }
    // From the middle to every point up to five pixels away and back.
    std::vector<POINT> near;
    for (int dx = -5; dx <= 5; ++dx)
      for (int dy = -5; dy <= 5; ++dy) {
        near.push_back(POINT{kW / 2, kH / 2});
        near.push_back(POINT{kW / 2 + dx, kH / 2 + dy});
      }
    out.push_back(near);
    return out;
  }();
  return lines;
}

struct PenCase {
  const char* name;
  int style, width;
};
constexpr PenCase kPens[] = {{"thin", PS_SOLID, 1}, {"wide", PS_SOLID, 3}, {"even", PS_SOLID, 2}, {"dashed", PS_DASH, 1},
                             {"wideDashed", PS_DASH, 2}};
constexpr int kRop2s[] = {R2_COPYPEN, R2_MERGEPEN, R2_MASKPEN, R2_NOTCOPYPEN, R2_WHITE, R2_BLACK, R2_NOP,
                          R2_MERGEPENNOT, R2_XORPEN, R2_NOT};

TEST_P(FastPaths, PolylinesLayTheSamePixels) {
  for (const PenCase& pen : kPens)
    for (int rop2 : kRop2s)
      for (Clip clip : kClips)
        for (size_t i = 0; i < Polylines().size(); ++i) {
          SCOPED_TRACE(::testing::Message() << pen.name << " pen, ROP2 " << rop2 << ", clip " << static_cast<int>(clip)
                                            << ", line " << i);
          const std::vector<POINT>& line = Polylines()[i];
          ExpectSamePixels(GetParam().format, [&](Canvas& c) {
            HPEN p = CreatePen(pen.style, pen.width, RGB(200, 60, 150));
            HGDIOBJ old = SelectObject(c.dc, p);
            SetROP2(c.dc, rop2);
            SetClip(c.dc, clip);
            ASSERT_TRUE(Polyline(c.dc, line.data(), static_cast<int>(line.size())));
            SelectObject(c.dc, old);
            DeleteObject(p);
          });
          if (HasFatalFailure()) return;
        }
}

TEST_P(FastPaths, ShapeOutlinesAndFillsLayTheSamePixels) {
  const POINT star[] = {{2, 2}, {36, 24}, {3, 24}, {35, 3}, {20, 27}};
  for (const PenCase& pen : kPens)
    for (int rop2 : kRop2s)
      for (Clip clip : kClips) {
        SCOPED_TRACE(::testing::Message() << pen.name << " pen, ROP2 " << rop2 << ", clip " << static_cast<int>(clip));
        ExpectSamePixels(GetParam().format, [&](Canvas& c) {
          HPEN p = CreatePen(pen.style, pen.width, RGB(20, 250, 90));
          HBRUSH b = CreateSolidBrush(RGB(90, 40, 230));
          HGDIOBJ oldPen = SelectObject(c.dc, p), oldBrush = SelectObject(c.dc, b);
          SetROP2(c.dc, rop2);
          SetClip(c.dc, clip);
          ASSERT_TRUE(Rectangle(c.dc, 1, 1, 25, 17));
          ASSERT_TRUE(Rectangle(c.dc, 30, 4, 31, 20));  // one pixel wide
          ASSERT_TRUE(Ellipse(c.dc, 6, 5, 39, 28));
          ASSERT_TRUE(Polygon(c.dc, star, 5));
          SelectObject(c.dc, oldPen);
          SelectObject(c.dc, oldBrush);
          DeleteObject(p);
          DeleteObject(b);
        });
        if (HasFatalFailure()) return;
      }
}

TEST_P(FastPaths, FillsLayTheSamePixels) {
  const RECT boxes[] = {{0, 0, kW, kH}, {5, 3, 6, 25}, {-4, 20, 60, 22}, {17, 9, 40, 28}};
  for (Clip clip : kClips)
    for (DWORD rop : {PATCOPY, PATINVERT, DSTINVERT}) {
      SCOPED_TRACE(::testing::Message() << "clip " << static_cast<int>(clip) << ", ROP " << std::hex << rop);
      ExpectSamePixels(GetParam().format, [&](Canvas& c) {
        HBRUSH b = CreateSolidBrush(RGB(250, 128, 3));
        HGDIOBJ old = SelectObject(c.dc, b);
        SetClip(c.dc, clip);
        for (const RECT& r : boxes) {
          ASSERT_TRUE(FillRect(c.dc, &r, b));
          ASSERT_TRUE(PatBlt(c.dc, r.left + 1, r.top + 1, (r.right - r.left) / 2, (r.bottom - r.top) / 2, rop));
        }
        SelectObject(c.dc, old);
        DeleteObject(b);
      });
      if (HasFatalFailure()) return;
    }
}

// A copy from (sx, sy, sw, sh) of the source onto (x, y, w, h): negative sizes mirror.
struct CopyCase {
  const char* name;
  int x, y, w, h, sx, sy, sw, sh;
};
constexpr CopyCase kCopies[] = {
    {"Plain", 0, 0, kW, kH, 0, 0, kW, kH},
    {"Offset", 5, 3, 30, 20, 7, 2, 30, 20},
    {"PartlyOutsideTheSource", -3, 4, 40, 25, 10, 9, 40, 25},
    {"Double", 1, 1, 38, 26, 2, 3, 19, 13},
    {"UpByOddSteps", 0, 2, 37, 23, 4, 1, 13, 10},
    {"Shrink", 3, 3, 11, 7, 0, 0, kW, kH},
    {"WideAndShort", 0, 10, kW, 3, 6, 0, 9, kH},
    {"MirroredAcross", kW - 1, 0, -kW, kH, 0, 0, kW, kH},
    {"MirroredUpAndStretched", 2, kH - 2, 35, -24, 3, 4, 20, 21},
    {"OddOneByOne", 17, 11, 1, 1, 5, 6, 1, 1},
};

CanvasFormat WithMasks(int bpp, std::vector<DWORD> masks) {
  CanvasFormat format(bpp);
  format.masks = std::move(masks);
  return format;
}

// Sources of other layouts than the destination's, beside one of its own; a header may give
// masks with holes in them, whose values reach past what their bit counts suggest.
const std::vector<Format>& SourceFormats() {
  static const std::vector<Format> sources = {
      {"Holey16", WithMasks(16, {0xA000, 0x0F00, 0x0055})},
      {"Holey32", WithMasks(32, {0x00F0F000, 0x00000F00, 0x000000F1})},
      {"Rgb565", CanvasFormat(16, true, true)}, {"Rgb555", CanvasFormat(16)},      {"Rgb888", CanvasFormat(24)},
      {"Xrgb8888", CanvasFormat(32)},           {"Pal8", CanvasFormat(8, true, false, Shuffled(8, 18))},
      {"Mono", CanvasFormat(1)},                {"Pal4", CanvasFormat(4, true, false, Shuffled(4, 14))},
  };
  return sources;
}

TEST_P(FastPaths, CopiesBetweenBitmapsLayTheSamePixels) {
  std::vector<Format> sources = SourceFormats();
  sources.push_back(Format{"Same", GetParam().format});
  for (const Format& from : sources)
    for (const CopyCase& k : kCopies)
      for (DWORD rop : {SRCCOPY, SRCINVERT, NOTSRCCOPY})
        for (Clip clip : kClips) {
          SCOPED_TRACE(::testing::Message() << "from " << from.name << ", " << k.name << ", ROP " << std::hex << rop << std::dec
                                            << ", clip " << static_cast<int>(clip));
          ExpectSamePixels(GetParam().format, [&](Canvas& c) {
            Canvas src(kW, kH, from.format);
            Scatter(src, 7);
            SetBkColor(src.dc, RGB(0, 0, 0));  // colour to monochrome goes by the source's background
            SetClip(c.dc, clip);
            ASSERT_TRUE(StretchBlt(c.dc, k.x, k.y, k.w, k.h, src.dc, k.sx, k.sy, k.sw, k.sh, rop));
          });
          if (HasFatalFailure()) return;
        }
}

// Copies within one bitmap: apart (read straight from it), overlapping (read from a copy of it),
// and a scroll under a clip of two rectangles, which cannot move rows in place.
constexpr CopyCase kWithin[] = {
    {"ZoomIntoTheOtherHalf", 0, 15, kW, 14, 4, 2, 33, 11},
    {"ZoomOverItself", 0, 0, kW, kH, 4, 3, 33, 23},
    {"ShrinkOverItself", 2, 2, 20, 14, 0, 0, kW, kH},
    {"MoveDownRight", 3, 2, 35, 24, 0, 0, 35, 24},
    {"MoveUpLeft", 0, 0, 35, 24, 3, 2, 35, 24},
    {"MirrorOverItself", kW - 1, 0, -kW, kH, 0, 0, kW, kH},
    {"ApartSideBySide", 21, 0, 20, kH, 0, 0, 20, kH},
};

TEST_P(FastPaths, CopiesWithinOneBitmapLayTheSamePixels) {
  for (const CopyCase& k : kWithin)
    for (DWORD rop : {SRCCOPY, SRCINVERT})
      for (Clip clip : kClips) {
        SCOPED_TRACE(::testing::Message() << k.name << ", ROP " << std::hex << rop << std::dec << ", clip "
                                          << static_cast<int>(clip));
        ExpectSamePixels(GetParam().format, [&](Canvas& c) {
          SetClip(c.dc, clip);
          ASSERT_TRUE(StretchBlt(c.dc, k.x, k.y, k.w, k.h, c.dc, k.sx, k.sy, k.sw, k.sh, rop));
        });
        if (HasFatalFailure()) return;
      }
}

// Text laid straight into the surface against text blended pixel by pixel: faces and sizes
// whose glyphs are wider than a block, overlap (italics, caller's advances that step back) or
// have no grey, underlines, colours, both background modes, clips of the DC, of the call and of
// the bitmap's edges.
struct FontCase {
  const char* name;
  const char16_t* face;
  LONG height, weight;
  BYTE italic, underline, quality;
};
constexpr FontCase kFonts[] = {
    {"Sans12", u"Tahoma", -12, FW_NORMAL, 0, 0, 0},
    {"SansBoldCell16", u"Tahoma", 16, FW_BOLD, 0, 0, 0},
    {"MonoSmall", u"Courier New", -9, FW_NORMAL, 0, 0, 0},
    {"SerifItalic", u"Times New Roman", -15, FW_NORMAL, 1, 0, 0},
    {"SansLargeUnderlined", u"Tahoma", -27, FW_NORMAL, 0, 1, 0},
    {"SansSharp", u"Tahoma", -12, FW_NORMAL, 0, 0, NONANTIALIASED_QUALITY},
    {"TestFace", zb::gdi::kTestFontFace, 10, FW_NORMAL, 0, 0, 0},
};

HFONT MakeFont(const FontCase& f) {
  LOGFONTW log{};
  log.lfHeight = f.height;
  log.lfWeight = f.weight;
  log.lfItalic = f.italic;
  log.lfUnderline = f.underline;
  log.lfQuality = f.quality;
  std::u16string_view name(f.face);
  std::copy(name.begin(), name.end(), log.lfFaceName);
  return CreateFontIndirectW(&log);
}

TEST_P(FastPaths, TextLaysTheSamePixels) {
  constexpr COLORREF kInks[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 60, 150), RGB(13, 250, 77)};
  const int backStep[] = {9, -4, 11, 0, 7, 6, -2, 8};  // advances that go back and stand still
  for (const FontCase& f : kFonts)
    for (COLORREF ink : kInks)
      for (int mode : {TRANSPARENT, OPAQUE})
        for (Clip clip : kClips) {
          SCOPED_TRACE(::testing::Message() << f.name << ", ink " << std::hex << ink << std::dec << ", mode " << mode
                                            << ", clip " << static_cast<int>(clip));
          ExpectSamePixels(GetParam().format, [&](Canvas& c) {
            HFONT font = MakeFont(f);
            HGDIOBJ old = SelectObject(c.dc, font);
            SetTextColor(c.dc, ink);
            SetBkColor(c.dc, RGB(30, 90, 200));
            SetBkMode(c.dc, mode);
            SetClip(c.dc, clip);
            // Lines that leave the bitmap on every side, and one a call clips.
            ASSERT_TRUE(ExtTextOutW(c.dc, -5, -4, 0, nullptr, u"Wavy fjord", 10, nullptr));
            ASSERT_TRUE(ExtTextOutW(c.dc, 2, 9, 0, nullptr, u"AVATAR Ty; jg", 13, nullptr));
            ASSERT_TRUE(ExtTextOutW(c.dc, 27, 19, 0, nullptr, u"Mix", 3, nullptr));
            const RECT callClip{4, 14, 26, 24};
            ASSERT_TRUE(ExtTextOutW(c.dc, 1, 13, ETO_CLIPPED, &callClip, u"Clipped W", 9, nullptr));
            ASSERT_TRUE(ExtTextOutW(c.dc, 6, 2, 0, nullptr, u"Overlap!", 8, backStep));
            RECT menu{0, 20, 40, 29};
            ASSERT_NE(DrawTextW(c.dc, u"&File and more", -1, &menu, DT_END_ELLIPSIS), 0);
            SelectObject(c.dc, old);
            DeleteObject(font);
          });
          if (HasFatalFailure()) return;
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, FastPaths, ::testing::ValuesIn(Formats()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
