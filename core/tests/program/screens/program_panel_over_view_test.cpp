// The equaliser's panel opened over the small album-art view, as a user meets it: the panel is in
// front, so its sliders show where the small view lies (nothing of the art over them) and a tap
// there moves the 12K slider the user sees; closed, the art shows in the small view again. At
// 240x320 and 480x640; the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "album_art_on_display.h"

namespace zb::testing {
namespace {

// The built-in skin's places in 240x320 points: the visualisation and equaliser buttons, the
// small view on the time card, and a point of the equaliser's 12K slider inside it.
constexpr POINT kPanelVisButton{166, 296}, kPanelEqButton{28, 296};
constexpr RECT kPanelSmallView{168, 96, 226, 136};
constexpr POINT kTwelveKInSmallView{185, 100};
constexpr int kTwelveKBand = 7;

class PanelOverSmallView : public AlbumArtOnDisplay {
 protected:
  PanelOverSmallView() : AlbumArtOnDisplay("panel-over-view") {}
  LRESULT Band(int band) { return SendMessageW(window, 1428, MAKELONG(114, band), 3); }
  // The screen once the small view's place shows something other than `before` there, the same
  // in two looks in a row (the panel is drawn whole).
  zb::screen::Picture ChangedInSmallView(const zb::screen::Picture& before) {
    zb::screen::Picture last;
    return ScreenWhere([&](const zb::screen::Picture& now) {
      const bool whole = RegionDiffers(before, now, On(kPanelSmallView)) && !RegionDiffers(last, now, On(kPanelSmallView));
      last = now;
      return whole;
    });
  }
};

TEST_P(PanelOverSmallView, ThePanelIsInFrontOfTheSmallViewAndTakesItsTaps) {
  const zb::screen::Picture plain = StartPlaying();
  if (HasFatalFailure()) return;
  // The panel alone, without a view: what its sliders look like there.
  Tap(On(kPanelEqButton));
  const zb::screen::Picture panel = ChangedInSmallView(plain);
  ASSERT_TRUE(RegionDiffers(plain, panel, On(kPanelSmallView))) << "the panel opened";
  ShotOf("2-panel-alone");
  Tap(On(kPanelEqButton));
  const zb::screen::Picture closed =
      ScreenWhere([&](const zb::screen::Picture& now) { return !RegionDiffers(plain, now, On(kPanelSmallView)); });
  ASSERT_FALSE(RegionDiffers(plain, closed, On(kPanelSmallView))) << "the panel closed";

  // The small view with the art.
  Tap(On(kPanelVisButton));
  ASSERT_EQ(ModuleUntil(1), 1) << "the small view's module";
  ASSERT_TRUE(ViewShownOverUntil(On(kPanelSmallView), true)) << "the small view";
  const zb::screen::Picture art = ChangedInSmallView(plain);
  ASSERT_TRUE(RegionDiffers(plain, art, On(kPanelSmallView))) << "the art is drawn";
  ShotOf("3-small-view");

  // The panel opened over it shows whole there, and nothing of the view lies over it.
  Tap(On(kPanelEqButton));
  const zb::screen::Picture over =
      ScreenWhere([&](const zb::screen::Picture& now) { return !RegionDiffers(panel, now, On(kPanelSmallView)); });
  ShotOf("4-panel-over-the-small-view");
  EXPECT_FALSE(RegionDiffers(panel, over, On(kPanelSmallView))) << "the panel's sliders show where the small view lies";
  EXPECT_TRUE(ViewShownOverUntil(On(kPanelSmallView), false)) << "the view's window is not over the panel";
  EXPECT_EQ(VisValue(2), 1) << "the module stays loaded behind the panel";

  // A tap there moves the 12K slider, which shows where it was tapped; the bands beside it stay.
  const LRESULT before = Band(kTwelveKBand), left = Band(kTwelveKBand - 1), right = Band(kTwelveKBand + 1);
  Tap(On(kTwelveKInSmallView));
  EXPECT_NE(ReadUntil([&] { return Band(kTwelveKBand); }, [before](LRESULT v) { return v != before; }), before)
      << "the 12K slider moved";
  EXPECT_EQ(Band(kTwelveKBand - 1), left);
  EXPECT_EQ(Band(kTwelveKBand + 1), right);
  const zb::screen::Picture moved = ChangedInSmallView(panel);
  EXPECT_TRUE(RegionDiffers(panel, moved, On(kPanelSmallView))) << "the slider's knob shows where it went";
  EXPECT_FALSE(ViewShownOver(On(kPanelSmallView))) << "still nothing of the view over the panel";
  ShotOf("5-twelve-k-moved");

  // Closed, the panel gives the place back to the art.
  Tap(On(kPanelEqButton));
  EXPECT_TRUE(ViewShownOverUntil(On(kPanelSmallView), true)) << "the small view shows again";
  const zb::screen::Picture back =
      ScreenWhere([&](const zb::screen::Picture& now) { return !RegionDiffers(art, now, On(kPanelSmallView)); });
  EXPECT_FALSE(RegionDiffers(art, back, On(kPanelSmallView))) << "the art is drawn again";
  ShotOf("6-panel-closed");
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelOverSmallView, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
