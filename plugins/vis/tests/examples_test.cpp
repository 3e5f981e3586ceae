// The example visualisations as pixel rules: the oscilloscope's and the spectrum's bands per
// channel, the level mapping of the prints, a print whose DIB could not be made, and each print's
// first frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plugins/vis/examples/example_draw.h"
#include "plugins/vis/vis_records.h"
#include "vis_test_support.h"

namespace zb::testing {
namespace {

class ExampleRun : public ::testing::Test {
 protected:
  void TearDown() override {
    if (module_ && module_->Quit) module_->Quit(module_);
  }
  VisModule* Start(int index, const RECT& area, int channels = 2) {
    module_ = GetExampleModule(index);
    HostFill(kept_, *module_, surface_.Dc(), area, channels);
    Silence(*module_);
    EXPECT_EQ(module_->Init(module_), 0);
    return module_;
  }
  // Rows of the area holding the line colour.
  std::vector<int> LineRows(const RECT& area) const {
    std::vector<int> rows;
    for (int y = area.top; y < area.bottom; ++y)
      if (surface_.Count(DistinctColours()[18], RECT{area.left, y, area.right, y + 1}) > 0) rows.push_back(y);
    return rows;
  }

  ProductDevice device_;
  KeptRecords kept_;
  Surface surface_{160, 120};
  VisModule* module_ = nullptr;
};

TEST(ExampleLevels, SpectrumValuesMapOntoTheRampFromQuietToLoud) {
  const COLORREF* c = DistinctColours();
  const struct {
    BYTE value;
    COLORREF colour;
  } cases[] = {{0, c[0]}, {15, c[0]}, {16, c[17]}, {128, c[10]}, {240, c[3]}, {255, c[2]}};
  for (const auto& k : cases) EXPECT_EQ(ExampleLevelColour(c, ExampleLevel(k.value)), k.colour) << int(k.value);
}

TEST_F(ExampleRun, TheOscilloscopeDrawsAFlatLineThroughTheMiddleOfEachChannelsBand) {
  const RECT area{10, 10, 150, 110};
  Start(0, area);
  module_->Render(module_);
  EXPECT_EQ(LineRows(area), (std::vector<int>{35, 85})) << "(k h + h/2) / 2 below the top, h = 100";
  EXPECT_EQ(surface_.At(12, 12), DistinctColours()[0]) << "the area is filled first";
  module_->Quit(module_);
  Start(0, area, 1);
  module_->Render(module_);
  EXPECT_EQ(LineRows(area), (std::vector<int>{60})) << "one channel takes the whole height";
}

TEST_F(ExampleRun, TheSpectrumRisesFromTheBottomOfEachBand) {
  const RECT area{0, 0, 144, 100};
  Start(1, area);
  module_->Render(module_);
  EXPECT_EQ(LineRows(area), (std::vector<int>{49, 99})) << "silence lies on each band's bottom";
  for (int i = 0; i < VIS_SAMPLES; ++i) module_->spectrumData[0][i] = 128;
  module_->Render(module_);
  EXPECT_EQ(LineRows(area), (std::vector<int>{24, 99})) << "(h - h/2 - 1) / 2 for half scale";
}

TEST_F(ExampleRun, ARecordWithoutChannelsOnlyFillsItsArea) {
  const RECT area{0, 0, 144, 100};
  Start(0, area, 0);
  surface_.Fill(RGB(1, 1, 1));
  EXPECT_EQ(module_->Render(module_), 0);
  EXPECT_TRUE(LineRows(area).empty());
  EXPECT_EQ(surface_.At(5, 5), DistinctColours()[0]);
}

TEST_F(ExampleRun, APrintWhoseDibCouldNotBeMadeFillsItsAreaOnceAndDrawsNoMore) {
  for (int index : {2, 3, 4}) {
    surface_.Fill(RGB(1, 1, 1));
    const RECT huge{0, 0, 50, 20000};  // twice as high is beyond any bitmap
    Start(index, huge);
    EXPECT_NE(module_->userData, nullptr);
    EXPECT_EQ(module_->Render(module_), 0) << index;
    EXPECT_EQ(surface_.At(10, 10), DistinctColours()[0]) << index;
    surface_.Fill(RGB(1, 1, 1));
    for (int i = 0; i < VIS_SAMPLES; ++i) module_->spectrumData[0][i] = module_->spectrumData[1][i] = 255;
    EXPECT_EQ(module_->Render(module_), 0) << index;
    EXPECT_EQ(surface_.Count(RGB(1, 1, 1), RECT{0, 0, 50, 120}), 50 * 120) << index << " draws nothing more";
    module_->Quit(module_);
    EXPECT_EQ(module_->userData, nullptr);
  }
  module_ = nullptr;
}

TEST_F(ExampleRun, TheSpectralPrintPaintsTheLoudestColourAtTheRightEdge) {
  const RECT area{0, 0, 64, 64};
  Start(4, area, 1);
  for (int i = 0; i < VIS_SAMPLES; ++i) module_->spectrumData[0][i] = 255;
  module_->Render(module_);
  EXPECT_EQ(surface_.At(63, 10), DistinctColours()[2]) << "the new column on the right";
  EXPECT_EQ(surface_.At(40, 10), DistinctColours()[0]) << "the rest is still the first frame's background";
  for (int i = 0; i < VIS_SAMPLES; ++i) module_->spectrumData[0][i] = 0;
  module_->Render(module_);
  EXPECT_EQ(surface_.At(62, 10), DistinctColours()[2]) << "last frame's column moved left";
  EXPECT_EQ(surface_.At(63, 10), DistinctColours()[0]);
}

// Many turns of the print across the area: every frame shows the last one moved a column left
// with the new spectrum column on the right, wherever the print has come to since the start.
TEST_F(ExampleRun, TheSpectralPrintScrollsOneColumnAFrameOverManyWidths) {
  const RECT area{0, 0, 40, 32};
  const int w = 40, h = 32, lineRow = h / 2;  // silence: the line runs through the middle row
  Start(4, area, 1);
  std::vector<COLORREF> before;
  for (int frame = 0; frame < 3 * w + 7; ++frame) {
    for (int i = 0; i < VIS_SAMPLES; ++i) module_->spectrumData[0][i] = static_cast<BYTE>((i * 5 + frame * 37) & 0xFF);
    module_->Render(module_);
    const std::vector<COLORREF> now = surface_.Pixels();
    for (int y = 0; y < h; ++y) {
      if (y == lineRow) continue;
      const int r = h - 1 - y;
      const COLORREF newest =
          ExampleLevelColour(DistinctColours(), ExampleLevel(module_->spectrumData[0][r * 256 / h]));
      ASSERT_EQ(now[y * surface_.Width() + w - 1], newest) << "frame " << frame << ", row " << y;
      if (before.empty()) continue;
      for (int x = 0; x + 1 < w; ++x)
        ASSERT_EQ(now[y * surface_.Width() + x], before[y * surface_.Width() + x + 1])
            << "frame " << frame << " at " << x << ", " << y;
    }
    before = now;
  }
}

// Frames without channels still scroll the print: the newest column comes again, and no line
// is drawn over it.
TEST_F(ExampleRun, WithoutChannelsTheSpectralPrintRepeatsItsNewestColumn) {
  const RECT area{0, 0, 40, 32};
  const int w = 40, h = 32, lineRow = h / 2;
  Start(4, area, 1);
  for (int frame = 0; frame < w + 5; ++frame) {
    for (int i = 0; i < VIS_SAMPLES; ++i) module_->spectrumData[0][i] = static_cast<BYTE>((i * 3 + frame * 41) & 0xFF);
    module_->Render(module_);
  }
  module_->channels = 0;
  for (int quiet = 1; quiet <= 3; ++quiet) {
    const std::vector<COLORREF> before = surface_.Pixels();
    module_->Render(module_);
    for (int y = 0; y < h; ++y) {
      if (y == lineRow) continue;  // last frame's line is gone
      for (int x = 0; x + 1 < w; ++x)
        ASSERT_EQ(surface_.At(x, y), before[y * surface_.Width() + x + 1]) << "quiet frame " << quiet << " at " << x << ", " << y;
      ASSERT_EQ(surface_.At(w - 1, y), before[y * surface_.Width() + w - 1]) << "quiet frame " << quiet << ", row " << y;
    }
    EXPECT_EQ(surface_.Count(DistinctColours()[18], RECT{0, lineRow, w, lineRow + 1}), 0) << "no line";
  }
}

// The same on a screen-format bitmap, where each column the print shows is converted from its
// 24 bits: the newest column takes the screen values of its colours, the rest moves left.
TEST_F(ExampleRun, TheSpectralPrintScrollsOnAScreenFormatBitmapToo) {
  const RECT area{0, 0, 40, 32};
  const int w = 40, h = 32, lineRow = h / 2;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HBITMAP probe = CreateCompatibleBitmap(screen, 1, 1);
  HDC probeDc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap), oldProbe = SelectObject(probeDc, probe);
  ASSERT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16) << "the device's screen format";
  auto onScreen = [&](COLORREF colour) {  // the colour as the screen format holds it
    SetPixel(probeDc, 0, 0, colour);
    return GetPixel(probeDc, 0, 0);
  };
  module_ = GetExampleModule(4);
  HostFill(kept_, *module_, dc, area, 1);
  Silence(*module_);
  ASSERT_EQ(module_->Init(module_), 0);
  std::vector<COLORREF> before;
  for (int frame = 0; frame < 2 * w + 3; ++frame) {
    for (int i = 0; i < VIS_SAMPLES; ++i) module_->spectrumData[0][i] = static_cast<BYTE>((i * 5 + frame * 37) & 0xFF);
    module_->Render(module_);
    std::vector<COLORREF> now;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) now.push_back(GetPixel(dc, x, y));
    for (int y = 0; y < h; ++y) {
      if (y == lineRow) continue;
      const COLORREF newest =
          ExampleLevelColour(DistinctColours(), ExampleLevel(module_->spectrumData[0][(h - 1 - y) * 256 / h]));
      ASSERT_EQ(now[y * w + w - 1], onScreen(newest)) << "frame " << frame << ", row " << y;
      for (int x = 0; !before.empty() && x + 1 < w; ++x)
        ASSERT_EQ(now[y * w + x], before[y * w + x + 1]) << "frame " << frame << " at " << x << ", " << y;
    }
    before = now;
  }
  SelectObject(probeDc, oldProbe);
  DeleteDC(probeDc);
  DeleteObject(probe);
  module_->Quit(module_);
  module_ = nullptr;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(ExampleRun, TheVuMetersFollowTheLevelAndThePrintScrollsUp) {
  const RECT area{0, 0, 128, 64};
  Start(2, area, 1);
  for (int i = 0; i < VIS_SAMPLES; ++i) module_->waveformData[0][i] = static_cast<signed char>(i % 2 ? 64 : -64);
  for (int i = 0; i < VIS_SAMPLES; ++i) module_->spectrumData[0][i] = 255;
  module_->Render(module_);
  // The strip is 8 wide; the level is clamped to 127: the meter fills the height with entry 1.
  EXPECT_NE(surface_.At(3, 5), DistinctColours()[0]);
  EXPECT_EQ(surface_.At(60, 63), DistinctColours()[2]) << "the print's bottom row is the loudest colour";
  module_->Render(module_);
  EXPECT_EQ(surface_.At(60, 62), DistinctColours()[2]) << "the row before moved up";
}

TEST_F(ExampleRun, OscillozoomDrawsItsLineInThePicture) {
  const RECT area{0, 0, 96, 64};
  Start(3, area);
  module_->Render(module_);
  EXPECT_EQ(LineRows(area), (std::vector<int>{16, 48}));
}

// Oscillozoom frame by frame against the zoom done as plain drawing calls on a picture of its
// own: each frame mixes the middle seven eighths with its right neighbour and the background,
// enlarges it over the whole picture and draws the line in it. Areas of several sizes and
// places: enlargements by seven eighths and by other ratios, rows of odd lengths, middles too
// narrow for a vector, and areas too small to zoom.
TEST(Oscillozoom, ZoomsItsPictureFrameAfterFrameAsPlainDrawingWould) {
  const RECT areas[] = {{0, 0, 96, 64}, {7, 5, 108, 42}, {3, 2, 38, 20}, {1, 1, 6, 5}, {0, 0, 2, 3}, {0, 0, 240, 320}};
  for (const RECT& area : areas) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << area.left << ", " << area.top);
    const int rw = std::min(w * 7 / 8, w - 2), rh = std::min(h * 7 / 8, h - 2);
    const int rx = (w - rw) / 2, ry = (h - rh) / 2;
    ProductDevice device;
    KeptRecords kept;
    Surface surface(area.right, area.bottom);
    VisModule* module = GetExampleModule(3);
    HostFill(kept, *module, surface.Dc(), area, 2);
    Silence(*module);
    ASSERT_EQ(module->Init(module), 0);
    BITMAPINFO info = Dib24(w, 2 * h);
    BYTE* bits = nullptr;
    HBITMAP dib = CreateDIBSection(surface.Dc(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HDC memory = CreateCompatibleDC(surface.Dc());
    HGDIOBJ old = SelectObject(memory, dib);
    const int stride = (3 * w + 3) & ~3;
    const COLORREF back = DistinctColours()[0];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        BYTE* p = bits + y * stride + 3 * x;
        p[0] = GetBValue(back), p[1] = GetGValue(back), p[2] = GetRValue(back);
      }
    HPEN pen = CreatePen(PS_SOLID, 1, DistinctColours()[18]);
    HGDIOBJ oldPen = SelectObject(memory, pen);
    const BYTE backBytes[3] = {GetBValue(back), GetGValue(back), GetRValue(back)};
    for (int frame = 0; frame < 12; ++frame) {
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < VIS_SAMPLES; ++i)
          module->waveformData[k][i] = static_cast<signed char>(((i * (3 + k) + frame * 29) % 200) - 100);
      module->Render(module);
      if (rw > 0 && rh > 0) {
        for (int y = ry; y < ry + rh; ++y) {
          BYTE* row = bits + y * stride + 3 * rx;
          for (int i = 0; i < 3 * rw; ++i) row[i] = static_cast<BYTE>((row[i] + row[i + 3] + backBytes[i % 3]) / 3);
        }
        StretchBlt(memory, 0, h, w, h, memory, rx, ry, rw, rh, SRCCOPY);
        BitBlt(memory, 0, 0, w, h, memory, 0, h, SRCCOPY);
      }
      for (int k = 0; k < 2; ++k) {
        POINT points[kExamplePoints];
        for (int i = 0; i < kExamplePoints; ++i)
          points[i] = POINT{i * w / kExamplePoints, (k * h + h * module->waveformData[k][i] / 256 + h / 2) / 2};
        Polyline(memory, points, kExamplePoints);
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const BYTE* p = bits + y * stride + 3 * x;
          ASSERT_EQ(surface.At(area.left + x, area.top + y), RGB(p[2], p[1], p[0]))
              << "frame " << frame << " at " << x << ", " << y;
        }
    }
    module->Quit(module);
    SelectObject(memory, oldPen);
    DeleteObject(pen);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
  }
}

}  // namespace
}  // namespace zb::testing
