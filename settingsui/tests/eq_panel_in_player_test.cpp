// The built-in skin's equaliser panel over a playing song in the real player, as a user sees it
// on a display at 240x320 and 480x640: the small visualisation behind the panel keeps drawing,
// but never over the panel, whose 12K-16K sliders look as they did before the song started. The
// screens are kept as PNG files (build/screens/eq-panel) for a person to look at.
#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class EqPanelOverPlayback : public SheetInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  EqPanelOverPlayback() : SheetInPlayer("eq-panel") {}
  template <class Shows>
  zb::screen::Picture Showing(const std::string& what, Shows shows) {
    return ShotShowing(std::string(GetParam().name) + "-" + what, shows);
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(EqPanelOverPlayback, TheSmallVisualisationNeverDrawsOverThePanel) {
  const NamedScreen& s = GetParam();
  UseScreen(s.width, s.height, s.dpi);
  KeepClosableWhilePlaying();
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/song.mp3"), 20));
  ASSERT_NO_FATAL_FAILURE(Start());
  Tap(OnSkin(POINT{30, 296}));  // the equaliser button opens the panel
  // It is there once a slider's knob shows, in the middle of its track for the flat curve.
  const POINT knob = OnSkin(POINT{66, 150});
  auto panelShown = [&](const zb::screen::Picture& p) {
    return p.width > knob.x && p.height > knob.y && NearOnScreen(At(p, knob.x, knob.y), 0xFFFFFF);
  };
  const zb::screen::Picture before = Showing("panel-stopped", panelShown);
  ASSERT_TRUE(panelShown(before)) << "the panel is shown";
  // The song handed to the running player plays under the panel.
  PlayerProcess open({"\\Music\\song.mp3"});
  EXPECT_EQ(open.Wait(kLoadedMachineMs), 0);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  ReadUntil([&] { return SendMessageW(window, 1428, 105, 3); }, [](LRESULT ms) { return ms >= 2500; });
  const zb::screen::Picture during = Showing("panel-playing", panelShown);
  // The sliders' column from 3K to 16K, over the small visualisation's place behind the panel.
  const int w = s.width;
  const RECT sliders{w * 140 / 240, w * 70 / 240, w, w * 250 / 240};
  EXPECT_FALSE(RegionDiffers(before, during, sliders)) << "the panel's sliders look as before the song";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, EqPanelOverPlayback,
                         ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const ::testing::TestParamInfo<NamedScreen>& info) {
                           return "Screen" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace zb::testing
