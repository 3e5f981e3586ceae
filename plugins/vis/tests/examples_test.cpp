// The example visualisations as pixel rules: the oscilloscope's and the spectrum's bands per
// channel, the level mapping of the prints, a print whose DIB could not be made, and each print's
// first frames.
#include <gtest/gtest.h>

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
    HostFill(*module_, surface_.Dc(), area, channels);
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

}  // namespace
}  // namespace zb::testing
