// The effects as integer and pixel rules on their 8-bit buffer: its size by scale, the buffer
// operations, the palette turning every 30 frames, the waveform in silence and loud, and the
// frame count kept in "Count".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

#include "plugins/vis/effects/effect_colours.h"
#include "plugins/vis/effects/effect_finish_wide.h"
#include "plugins/vis/effects/effect_frame.h"
#include "plugins/vis/effects/effect_options.h"
#include "plugins/vis/vis_records.h"
#include "vis_test_support.h"

namespace zb::testing {
namespace {

// A W x H picture over its own memory, scratch half included.
struct Buffer {
  std::vector<BYTE> bytes;
  EffectPicture picture;
  Buffer(int w, int h, std::vector<BYTE> rows = {}) : bytes(static_cast<size_t>(2 * w * h), 0) {
    std::copy(rows.begin(), rows.end(), bytes.begin());
    picture = EffectPicture{bytes.data(), w, h, w};
  }
  std::vector<BYTE> Rows() const { return std::vector<BYTE>(bytes.begin(), bytes.begin() + picture.width * picture.height); }
};

TEST(EffectBuffer, WidthIsTheAreaOverTheScaleRoundedDownToFourAndAtLeastFour) {
  const struct {
    int area, scale, width;
  } cases[] = {{101, 1, 100}, {100, 4, 24}, {3, 1, 4}, {240, 2, 120}, {0, 1, 4}, {17, 4, 4}, {480, 4, 120}};
  for (const auto& c : cases) EXPECT_EQ(EffectBufferWidth(c.area, c.scale), c.width) << c.area << " at " << c.scale;
  EXPECT_EQ(EffectBufferHeight(320, 1), 640);
  EXPECT_EQ(EffectBufferHeight(321, 2), 320);
  EXPECT_EQ(EffectBufferHeight(-5, 1), 0);
}

TEST(EffectBuffer, FadeBrightenAndGainClampEveryPixel) {
  Buffer b(4, 1, {0, 3, 100, 255});
  EffectFade(b.picture, 5);
  EXPECT_EQ(b.Rows(), (std::vector<BYTE>{0, 0, 95, 250}));
  EffectBrighten(b.picture, 7);
  EXPECT_EQ(b.Rows(), (std::vector<BYTE>{7, 7, 102, 255}));
  EffectGain(b.picture, -10);  // i x 246 / 256
  EXPECT_EQ(b.Rows(), (std::vector<BYTE>{6, 6, 98, 245}));
  EffectGain(b.picture, 256);
  EXPECT_EQ(b.Rows(), (std::vector<BYTE>{6, 6, 98, 245})) << "a gain of 256 changes nothing";
  EffectGain(b.picture, 128);  // i x 256 / 128
  EXPECT_EQ(b.Rows(), (std::vector<BYTE>{12, 12, 196, 255}));
}

TEST(EffectBuffer, BlurRunsLeftToRightWithTheOldLeftNeighbour) {
  Buffer b(4, 2, {0, 0, 255, 0, 8, 8, 8, 8});
  EffectBlur(b.picture);
  // Row 0: x0 (0+0+0)/4 = 0; x1 (255+0+0)>>2 = 63; x2 (0+510+0)>>2 = 127; x3 (0+0+255)>>2 = 63.
  EXPECT_EQ(b.Rows(), (std::vector<BYTE>{0, 63, 127, 63, 8, 8, 8, 8}));
}

TEST(EffectBuffer, RotateZoomWithoutTurnOrZoomKeepsThePicture) {
  std::vector<BYTE> rows(16 * 8);
  std::iota(rows.begin(), rows.end(), 1);
  Buffer b(16, 8, rows);
  EffectRotateZoom(b.picture, 0, 1.0);
  EXPECT_EQ(b.Rows(), rows);
}

TEST(EffectBuffer, AHalfTurnMirrorsThePictureAboutItsCentre) {
  Buffer b(8, 8);
  b.picture.Row(1)[1] = 200;
  EffectRotateZoom(b.picture, 512, 1.0);
  EXPECT_EQ(b.picture.Row(7)[7], 200) << "(1, 1) is 3 left and up of the centre (4, 4)";
  EXPECT_EQ(b.picture.Row(1)[1], 0);
}

TEST(EffectBuffer, ZoomingOutLeavesTheBorderAsItWas) {
  Buffer b(16, 16);
  std::fill(b.bytes.begin(), b.bytes.begin() + 256, 50);
  b.picture.Row(0)[0] = 99;
  EffectRotateZoom(b.picture, 0, 0.5);
  EXPECT_EQ(b.picture.Row(0)[0], 99) << "outside the computed box";
  EXPECT_EQ(b.picture.Row(8)[8], 50);
}

// The turn as a walk over every pixel of its box, each source position tested on its own: the
// turn cuts rows into runs that stay inside the picture and on one source row, and must land
// the same pixels at every angle, zoom and size, the edges where a run starts or ends included.
std::vector<BYTE> TurnPixelByPixel(const Buffer& b, int angle, double zoom) {
  const EffectPicture& p = b.picture;
  const int w = p.width, h = p.height;
  std::vector<BYTE> out(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[y * w + x] = zoom >= 1 ? 0 : p.Row(y)[x];
  const double theta = angle * 2 * std::numbers::pi / 1024, c = std::cos(theta), s = std::sin(theta);
  const int cx = w / 2, cy = h / 2;
  const int halfW = std::clamp(static_cast<int>(std::ceil(std::fabs(w / 2 * zoom * c) + std::fabs(h / 2 * zoom * s))), 1, w);
  const int halfH = std::clamp(static_cast<int>(std::ceil(std::fabs(w / 2 * zoom * s) + std::fabs(h / 2 * zoom * c))), 1, h);
  const long long colX = std::llround(65536 * c / zoom), colY = std::llround(65536 * s / zoom);
  for (int y = std::max(cy - halfH, 0); y < std::min(cy + halfH, h); ++y)
    for (int x = std::max(cx - halfW, 0); x < std::min(cx + halfW, w); ++x) {
      const long long sx = (static_cast<long long>(cx) << 16) + (x - cx) * colX - (y - cy) * colY;
      const long long sy = (static_cast<long long>(cy) << 16) + (x - cx) * colY + (y - cy) * colX;
      if (sx >= 0 && sy >= 0 && sx < (static_cast<long long>(w) << 16) && sy < (static_cast<long long>(h) << 16))
        out[y * w + x] = p.Row(static_cast<int>(sy >> 16))[sx >> 16];
    }
  return out;
}

TEST(EffectBuffer, TheTurnLandsThePixelsOfAPixelByPixelWalk) {
  const struct {
    int angle;
    double zoom;
  } turns[] = {{4, 1.07}, {4, 1.0}, {8, 0.93}, {0, 1.0}, {256, 1.0}, {512, 1.0}, {-100, 0.4},
               {-4, 1.07}, {300, 2.5}, {700, 0.93}, {1000, 1.3}, {128, 0.7}, {-768, 1.0}};
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 3}, {5, 7}, {37, 11}, {4, 40}, {120, 160}, {240, 320}};
  std::mt19937 rng(71);
  for (const auto& turn : turns)
    for (const auto& size : sizes) {
      SCOPED_TRACE(::testing::Message() << turn.angle << " at " << turn.zoom << " on " << size.w << "x" << size.h);
      std::vector<BYTE> rows(static_cast<size_t>(size.w * size.h));
      for (BYTE& v : rows) v = static_cast<BYTE>(rng() | 1);  // no pixel looks cleared
      Buffer b(size.w, size.h, rows);
      const std::vector<BYTE> expected = TurnPixelByPixel(b, turn.angle, turn.zoom);
      EffectRotateZoom(b.picture, turn.angle, turn.zoom);
      ASSERT_EQ(b.Rows(), expected);
    }
}

TEST(EffectBuffer, ShrinkPutsTheNarrowedPictureBackCentredAndMovedDown) {
  Buffer b(10, 10);
  for (int y = 0; y < 10; ++y) std::fill(b.picture.Row(y), b.picture.Row(y) + 10, static_cast<BYTE>(y * 10 + 1));
  EffectShrink(b.picture, 0.9, 1.0, 0, 3);
  EXPECT_EQ(b.picture.Row(3)[0], 1) << "row 0 moved down by 3";
  EXPECT_EQ(b.picture.Row(9)[5], 61) << "row 6 lands on row 9";
  EXPECT_EQ(b.picture.Row(0)[5], 1) << "rows above are left as they were";
}

// Pictures and turns that take turns, more of them than the turn keeps ready, some alike but
// for one of their measures: each turn still lands its own pixels.
TEST(EffectBuffer, TheTurnStaysRightWhenPicturesAndTurnsTakeTurns) {
  const struct {
    int w, h, stride, angle;
    double zoom;
  } turns[] = {{40, 30, 40, 4, 1.07}, {40, 30, 44, 4, 1.07}, {40, 30, 40, 4, 1.0},
               {40, 30, 40, 8, 1.07}, {30, 40, 32, 8, 0.93}, {12, 9, 12, -100, 0.4}};
  std::mt19937 rng(74);
  for (int round = 0; round < 3; ++round)
    for (const auto& turn : turns) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ": " << turn.w << "x" << turn.h << " by " << turn.stride
                                        << ", " << turn.angle << " at " << turn.zoom);
      Buffer b(turn.stride, turn.h);
      b.picture.width = turn.w;
      for (BYTE& v : b.bytes) v = static_cast<BYTE>(rng() | 1);
      const std::vector<BYTE> expected = TurnPixelByPixel(b, turn.angle, turn.zoom);
      EffectRotateZoom(b.picture, turn.angle, turn.zoom);
      std::vector<BYTE> turned;
      for (int y = 0; y < turn.h; ++y) turned.insert(turned.end(), b.picture.Row(y), b.picture.Row(y) + turn.w);
      ASSERT_EQ(turned, expected);
    }
}

// The shrink pixel by pixel: a pixel the shrunk picture covers takes its sample, the rest keep
// their own; shrunk pictures moved partly or wholly off the edges included.
TEST(EffectBuffer, TheShrinkLeavesTheWholeNewPictureInTheScratchHalf) {
  const struct {
    double zoomX, zoomY;
    int dx, dy;
  } shrinks[] = {{0.9, 1.0, 0, 3}, {0.5, 0.5, 0, 0}, {0.9, 1.0, -50, -20}, {0.7, 0.8, 9, 200},
                 {1.0, 1.0, 0, 0}, {0.3, 0.9, 1000, 0}, {0.01, 0.01, -2, 1}};
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 3}, {37, 11}, {120, 160}};
  std::mt19937 rng(73);
  for (const auto& k : shrinks)
    for (const auto& size : sizes) {
      SCOPED_TRACE(::testing::Message() << k.zoomX << " x " << k.zoomY << " moved " << k.dx << ", " << k.dy << " on "
                                        << size.w << "x" << size.h);
      const int w = size.w, h = size.h;
      std::vector<BYTE> rows(static_cast<size_t>(w * h));
      for (BYTE& v : rows) v = static_cast<BYTE>(rng());
      const int sw = std::clamp(static_cast<int>(w * k.zoomX), 1, w), sh = std::clamp(static_cast<int>(h * k.zoomY), 1, h);
      const int left = (w - sw) / 2 + k.dx, top = (h - sh) / 2 + k.dy;
      std::vector<BYTE> expected = rows;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (y - top >= 0 && y - top < sh && x - left >= 0 && x - left < sw)
            expected[y * w + x] = rows[(y - top) * h / sh * w + (x - left) * w / sw];
      Buffer b(w, h, rows);
      EffectShrinkToScratch(b.picture, k.zoomX, k.zoomY, k.dx, k.dy);
      ASSERT_EQ(std::vector<BYTE>(b.bytes.begin() + w * h, b.bytes.end()), expected);
      ASSERT_EQ(b.Rows(), rows) << "the picture itself is left as it was";
    }
}

// Each effect's frame as separate passes (fade, move, blur, gain, brighten) against the one pass
// the effects take, over random pictures of odd and even sizes.
TEST(EffectBuffer, TheOnePassFinishLaysThePixelsOfTheSeparatePasses) {
  const struct {
    const char* name;
    int fade;
    bool shrink;  // else a turn and zoom
    int angle;
    double zoom;
    int gain, brighten;
  } steps[] = {
      {"warp", 5, false, 4, 1.07, 256, 0},    {"twirl", 1, false, 4, 1.0, -10, 7},
      {"waterfall", 1, true, 0, 0, -10, 4},   {"spiral", 1, false, 8, 0.93, 256, 0},
      {"half turn", 0, false, 512, 1.0, 128, 0}, {"deep zoom out", 200, false, -100, 0.4, 256, 9},
  };
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 3}, {5, 7}, {37, 11}, {120, 160}};
  std::mt19937 rng(70);
  for (const auto& step : steps)
    for (const auto& size : sizes) {
      SCOPED_TRACE(::testing::Message() << step.name << " on " << size.w << "x" << size.h);
      std::vector<BYTE> rows(static_cast<size_t>(size.w * size.h));
      for (BYTE& v : rows) v = static_cast<BYTE>(rng());
      Buffer separate(size.w, size.h, rows);
      EffectFade(separate.picture, step.fade);
      if (step.shrink) {
        EffectShrink(separate.picture, 0.9, 1.0, 0, 3);
      } else {
        EffectRotateZoom(separate.picture, step.angle, step.zoom);
      }
      EffectBlur(separate.picture);
      EffectGain(separate.picture, step.gain);
      EffectBrighten(separate.picture, step.brighten);

      const EffectTable after = EffectGainAndBrighten(step.gain, step.brighten);
      // The finish the effects take (the wide one where the processor has it) and the one in
      // the compiler's vectors.
      using Finish = void (*)(const EffectPicture&, bool, int, const BYTE*);
      for (Finish finish : {static_cast<Finish>(EffectFinish), static_cast<Finish>(EffectFinishVectors)}) {
        Buffer joined(size.w, size.h, rows);
        if (step.shrink) {
          EffectShrink(joined.picture, 0.9, 1.0, 0, 3);
        } else {
          EffectRotateZoomToScratch(joined.picture, step.angle, step.zoom);
        }
        finish(joined.picture, !step.shrink, step.fade, after.value);
        ASSERT_EQ(joined.Rows(), separate.Rows());
      }
    }
}

// The gains and brightenings the finish works out instead of looking up lay the table's values,
// up to the clamp at white; the others go through the table.
TEST(EffectBuffer, AGainAndBrighteningWorkedOutLaysTheTablesValues) {
  const struct {
    int gain, brighten;
    bool workedOut;
  } cases[] = {{-10, 7, true},  {-10, 4, true},   {-256, 0, false}, {-255, 255, true}, {0, 0, true},
               {256, 9, true},  {-1, 200, true},  {128, 0, false},  {1, 3, false},     {-10, -3, false},
               {-10, 256, false}, {-300, 0, false}};
  std::mt19937 rng(72);
  for (const auto& c : cases)
    for (int fade : {0, 1, 5}) {
      SCOPED_TRACE(::testing::Message() << "gain " << c.gain << ", brighten " << c.brighten << ", fade " << fade);
      const EffectTable after = EffectGainAndBrighten(c.gain, c.brighten);
      EXPECT_EQ(after.scale != 0, c.workedOut);
      std::vector<BYTE> rows(static_cast<size_t>(67 * 9));
      for (BYTE& v : rows) v = static_cast<BYTE>(rng());
      rows[0] = 255, rows[1] = 255, rows[2] = 255;  // a white run: the clamp
      Buffer looked(67, 9, rows), worked(67, 9, rows), taken(67, 9, rows);
      EffectFinishVectors(looked.picture, false, fade, after.value);
      EffectFinishVectors(worked.picture, false, fade, after);
      ASSERT_EQ(worked.Rows(), looked.Rows());
      EffectFinish(taken.picture, false, fade, after);
      ASSERT_EQ(taken.Rows(), looked.Rows()) << "the finish the effects take";
    }
}

// The wide finish against the separate passes, a pixel at a time: rows of one block, of
// several and of a part block each side of a whole number of blocks, from the scratch half and
// in place, without a table, through the twirl's and a random one. Rows are apart in the
// buffer: a byte between them, or a scratch half not to be written, must stay as it was.
TEST(EffectBuffer, TheWideFinishLaysThePixelsOfTheSeparatePasses) {
  if (!EffectFinishWideAvailable()) GTEST_SKIP() << "no wide finish on this processor";
  std::mt19937 rng(79);
  BYTE random[256];
  for (BYTE& v : random) v = static_cast<BYTE>(rng());
  const EffectTable twirl = EffectGainAndBrighten(-10, 7);
  const BYTE* tables[] = {nullptr, twirl.value, random};
  const int widths[] = {1, 2, 3, 31, 63, 64, 65, 66, 127, 128, 129, 191, 200, 240, 241};
  constexpr int kHeight = 5, kGap = 3;
  for (int w : widths)
    for (int fade : {0, 1, 5, 255})
      for (const BYTE* table : tables)
        for (bool fromScratch : {true, false}) {
          SCOPED_TRACE(::testing::Message() << w << " wide, fade " << fade << ", table " << (table == random ? "random" : table ? "twirl" : "none")
                                            << (fromScratch ? ", from the scratch half" : ", in place"));
          const int stride = w + kGap;
          std::vector<BYTE> bytes(static_cast<size_t>(2 * kHeight * stride));
          for (BYTE& v : bytes) v = static_cast<BYTE>(rng());
          const EffectPicture p{bytes.data(), w, kHeight, stride};
          // The separate passes on a picture of the rows the finish takes.
          std::vector<BYTE> rows(static_cast<size_t>(w * kHeight));
          for (int y = 0; y < kHeight; ++y)
            std::copy_n(fromScratch ? p.ScratchRow(y) : p.Row(y), w, rows.begin() + y * w);
          Buffer plain(w, kHeight, rows);
          EffectFade(plain.picture, fade);
          EffectBlur(plain.picture);
          if (table)
            for (int i = 0; i < w * kHeight; ++i) plain.bytes[i] = table[plain.bytes[i]];
          std::vector<BYTE> want = bytes;
          for (int y = 0; y < kHeight; ++y) std::copy_n(plain.bytes.begin() + y * w, w, want.begin() + y * stride);

          ASSERT_TRUE(EffectFinishWide(p, fromScratch, fade, table));
          for (size_t i = 0; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], want[i]) << "row " << i / stride << ", byte " << i % stride;
        }
}

TEST(EffectBuffer, FinishWithoutATableOnlyFadesAndBlurs) {
  Buffer b(4, 2, {0, 10, 255, 10, 8, 8, 8, 8});
  EffectFinish(b.picture, false, 10, nullptr);
  // Faded: 0 0 245 0 / 0 0 0 0; x1 (0 + 0 + 245) >> 2 = 61, x2 (0 + 490 + 0) >> 2 = 122, x3 (245 + 0) >> 2.
  EXPECT_EQ(b.Rows(), (std::vector<BYTE>{0, 61, 122, 61, 0, 0, 0, 0}));
}

TEST(EffectColours, HslToRgbInFixedPoint) {
  EXPECT_EQ(HslToRgb(0u << 16 | 0 << 8 | 77), RGB(77, 77, 77)) << "no saturation is grey";
  const COLORREF red = HslToRgb(0u << 16 | 255 << 8 | 128);
  EXPECT_GE(GetRValue(red), 250);
  EXPECT_LE(GetGValue(red), 5);
  EXPECT_LE(GetBValue(red), 5);
  const COLORREF green = HslToRgb(21845u << 16 | 255 << 8 | 128);  // a third of a turn
  EXPECT_GE(GetGValue(green), 250);
  EXPECT_LE(GetRValue(green), 5);
  EXPECT_EQ(BlendColour(RGB(0, 0, 0), RGB(200, 100, 50), 256), RGB(200, 100, 50));
  EXPECT_EQ(BlendColour(RGB(0, 0, 0), RGB(200, 100, 50), 128), RGB(100, 50, 25));
}

TEST(EffectColours, ThePaletteRunsFromBlackThroughTheHueToWhite) {
  PALETTEENTRY e[256];
  EffectPaletteEntries(0, e);
  EXPECT_EQ(e[0].peRed + e[0].peGreen + e[0].peBlue, 0);
  EXPECT_GT(e[215].peRed, 240) << "hue 0 is red";
  EXPECT_GT(e[255].peGreen, 230) << "toward white at the top";
  for (int i = 1; i < 216; ++i) EXPECT_GE(e[i].peRed, e[i - 1].peRed) << i;
  EXPECT_TRUE(EffectPaletteDue(0, false));
  EXPECT_TRUE(EffectPaletteDue(7, false)) << "the first palette whatever the frame";
  EXPECT_FALSE(EffectPaletteDue(29, true));
  EXPECT_TRUE(EffectPaletteDue(30, true));
  EXPECT_TRUE(EffectPaletteDue(60, true));
}

// One effect record run on a surface, as the host runs it.
class EffectRun : public ::testing::Test {
 protected:
  void SetUp() override { WriteEffectValue(kEffectCountValue, 0); }
  void TearDown() override {
    if (module_ && module_->Quit) module_->Quit(module_);
  }
  VisModule* Start(int index, const RECT& area, int channels = 2) {
    module_ = GetEffectModule(index);
    HostFill(kept_, *module_, surface_.Dc(), area, channels);
    Silence(*module_);
    EXPECT_EQ(module_->Init(module_), 0);
    // The palette is in place before any waveform is drawn, so white lands near its top.
    if (Frame()) static_cast<CEffect*>(module_->userData)->SetColours(module_->colours, 0);
    return module_;
  }
  EffectFrame* Frame() const { return static_cast<CEffect*>(module_->userData)->Frame(); }
  // The picture's rows with a value above `floor`.
  std::vector<int> BrightRows(int floor) const {
    std::vector<int> rows;
    const EffectPicture& p = Frame()->picture;
    for (int y = 0; y < p.height; ++y)
      if (std::any_of(p.Row(y), p.Row(y) + p.width, [floor](BYTE v) { return v > floor; })) rows.push_back(y);
    return rows;
  }
  void ClearPicture() {
    const EffectPicture& p = Frame()->picture;
    for (int y = 0; y < 2 * p.height; ++y) std::memset(p.Row(y), 0, static_cast<size_t>(p.width));
  }

  ProductDevice device_;
  KeptRecords kept_;
  Surface surface_{240, 320};
  VisModule* module_ = nullptr;
};

TEST_F(EffectRun, TheBufferFollowsTheScaleOptions) {
  const struct {
    DWORD scale2x, scale4x;
    int width, areaWidth;
  } cases[] = {{0, 0, 100, 101}, {0, 1, 24, 100}, {1, 0, 48, 101}, {1, 1, 24, 100}};
  for (const auto& c : cases) {
    WriteEffectValue(kEffectScale2x, c.scale2x);
    WriteEffectValue(kEffectScale4x, c.scale4x);
    Start(0, RECT{0, 0, c.areaWidth, 40});
    EXPECT_EQ(Frame()->picture.width, c.width) << c.scale2x << c.scale4x;
    EXPECT_EQ(Frame()->picture.height, 40 / Frame()->scale);
    module_->Quit(module_);
  }
  module_ = nullptr;
}

TEST_F(EffectRun, ASecondInitKeepsThePicture) {
  Start(3, RECT{0, 0, 64, 64});
  EffectFrame* first = Frame();
  first->picture.Row(5)[5] = 123;
  EXPECT_EQ(module_->Init(module_), 0);
  EXPECT_EQ(Frame(), first);
  EXPECT_EQ(Frame()->picture.Row(5)[5], 123);
}

TEST_F(EffectRun, RenderWithoutABufferDrawsNothing) {
  VisModule* m = GetEffectModule(0);
  HostFill(kept_, *m, surface_.Dc(), RECT{0, 0, 64, 64});
  surface_.Fill(RGB(1, 2, 3));
  EXPECT_EQ(m->Render(m), 0);
  EXPECT_EQ(surface_.At(10, 10), RGB(1, 2, 3));
}

TEST_F(EffectRun, ThePaletteChangesOnlyOnFramesThatAreMultiplesOfThirty) {
  Start(0, RECT{0, 0, 64, 64});
  std::vector<HPALETTE> palettes;
  for (int f = 0; f < 62; ++f) {
    module_->Render(module_);
    palettes.push_back(Frame()->palette);
  }
  for (int f = 1; f < 62; ++f) {
    if (f % 30 == 0) {
      EXPECT_NE(palettes[f], palettes[f - 1]) << "frame " << f << " makes a new palette";
    } else {
      EXPECT_EQ(palettes[f], palettes[f - 1]) << "frame " << f << " keeps the palette";
    }
  }
  PALETTEENTRY first[256], later[256];
  EffectPaletteEntries(0, first);
  EffectPaletteEntries(300, later);
  EXPECT_NE(std::memcmp(first, later, sizeof first), 0) << "the hue has moved ten turns of the palette later";
}

TEST_F(EffectRun, InSilenceTheTwirlAndTheWaterfallDrawNoWaveform) {
  for (int index : {1, 2}) {
    Start(index, RECT{0, 0, 64, 48});
    ClearPicture();
    static_cast<CEffect*>(module_->userData)->Update(module_);
    // Only the frame's own brighten is there: no pixel reaches the waveform's white.
    EXPECT_TRUE(BrightRows(7).empty()) << index;
    module_->Quit(module_);
  }
  module_ = nullptr;
}

TEST_F(EffectRun, InSilenceTheSpiralDrawsAFlatLineThroughEachBand) {
  Start(3, RECT{0, 0, 64, 48});
  ClearPicture();
  static_cast<CEffect*>(module_->userData)->Update(module_);
  // H = 48, H/2 = 24: channel 0 at 24 / 2 = 12, channel 1 at 72 / 2 = 36.
  EXPECT_EQ(BrightRows(0), (std::vector<int>{12, 36}));
}

TEST_F(EffectRun, InSilenceWarpsLineIsTurnedAboutTheCentre) {
  Start(0, RECT{0, 0, 64, 48});
  ClearPicture();
  static_cast<CEffect*>(module_->userData)->Update(module_);
  // Frame 0 turns by 0: y = H/2 - (y0 - H/2), so the bands swap sides but stay flat.
  EXPECT_EQ(BrightRows(0), (std::vector<int>{12, 36}));
}

TEST_F(EffectRun, OneChannelTakesTheWholeHeight) {
  Start(3, RECT{0, 0, 64, 48}, 1);
  ClearPicture();
  static_cast<CEffect*>(module_->userData)->Update(module_);
  EXPECT_EQ(BrightRows(0), (std::vector<int>{24}));
}

TEST_F(EffectRun, ARecordWithoutChannelsDrawsNoWaveform) {
  Start(3, RECT{0, 0, 64, 48}, 0);
  ClearPicture();
  static_cast<CEffect*>(module_->userData)->Update(module_);
  EXPECT_TRUE(BrightRows(0).empty());
  module_->channels = 7;  // more than the record holds: two are drawn
  static_cast<CEffect*>(module_->userData)->Update(module_);
  EXPECT_EQ(BrightRows(0).size(), 2u);
}

TEST_F(EffectRun, ALoudWaveformOpensTheGate) {
  Start(2, RECT{0, 0, 64, 48});
  ClearPicture();
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < VIS_SAMPLES; ++j) module_->waveformData[k][j] = static_cast<signed char>(j % 2 ? 40 : -40);
  EXPECT_TRUE(EffectLoudEnough(module_)) << "40 x 576 > 2 x 18432 / 10";
  static_cast<CEffect*>(module_->userData)->Update(module_);
  EXPECT_FALSE(BrightRows(200).empty()) << "the waterfall's lines are drawn";
  for (int j = 0; j < VIS_SAMPLES; ++j) module_->waveformData[0][j] = module_->waveformData[1][j] = 3;
  EXPECT_FALSE(EffectLoudEnough(module_)) << "3 x 576 is below the gate";
}

TEST_F(EffectRun, TheFramesReachTheArea) {
  Start(3, RECT{10, 20, 74, 84});
  surface_.Fill(RGB(1, 2, 3));
  for (int j = 0; j < VIS_SAMPLES; ++j) module_->waveformData[0][j] = module_->waveformData[1][j] = 0;
  for (int f = 0; f < 3; ++f) module_->Render(module_);
  EXPECT_NE(surface_.At(40, 20 + 16), RGB(1, 2, 3)) << "the picture covers the area";
  EXPECT_EQ(surface_.At(5, 5), RGB(1, 2, 3)) << "and nothing outside it";
}

TEST_F(EffectRun, CountAfterQuitAddsTheFramesDrawn) {
  WriteEffectValue(kEffectCountValue, 1000);
  Start(4, RECT{0, 0, 32, 32});
  EXPECT_EQ(Frame()->countBase, 1000u);
  for (int f = 0; f < 17; ++f) module_->Render(module_);
  module_->Quit(module_);
  module_ = nullptr;
  EXPECT_EQ(ReadEffectValue(kEffectCountValue, 0), 1017u);
}

TEST_F(EffectRun, RandomizationLendsItsBufferToTheEffectOfTheTime) {
  Start(4, RECT{0, 0, 64, 48});
  EffectFrame* own = Frame();
  CEffect* spiral = EffectObject(3);
  EffectFrame* spiralsOwn = spiral->Frame();
  own->countBase = 3 * 450;  // the fourth turn: Spiral
  ClearPicture();
  static_cast<CEffect*>(module_->userData)->Update(module_);
  EXPECT_EQ(BrightRows(0), (std::vector<int>{12, 36})) << "Spiral's flat lines in Randomization's buffer";
  EXPECT_EQ(spiral->Frame(), spiralsOwn) << "and the buffer is given back";
}

}  // namespace
}  // namespace zb::testing
