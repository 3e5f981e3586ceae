// vis_omnia's module full screen in the running player: each way a user leaves it takes the
// module's overlay window away and gives the screen back to the skin.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "player_vis_views.h"

namespace zb::testing {
namespace {

// The skin's rows under the task bar, the small view left out: what the full-screen view covered.
int SkinChanged(const zb::screen::Picture& a, const zb::screen::Picture& b, int scale) {
  const RECT top{0, 30 * scale, 240 * scale, kSmallView.top * scale};
  const RECT bottom{0, kSmallView.bottom * scale, 240 * scale, 320 * scale};
  return Changed(a, b, top) + Changed(a, b, bottom);
}

// Waterfall full screen (forced over the whole screen, as by default), left by a tap on it, by the
// visualisation key and by Escape: no overlay window stays over the player, and the screen is the
// skin's.
TEST_F(VisViews, LeavingFullScreenTakesTheOverlayAwayAndShowsTheSkin) {
  // Either way ends the view of the song that plays: each starts from a player of its own.
  const struct {
    const char* name;
    std::function<void()> leave;
  } kWays[] = {
      // On the artist's line, where the skin has no button to press as well.
      {"tap", [this] { Tap(POINT{120, 60}); }},
      // The visualisation key ("V" by default).
      {"vistoggle-key", [this] { Key("v"); }},
      {"escape", [this] { Key("Escape"); }},
  };
  for (const auto& way : kWays) {
    for (const int screenScale : {1, 2}) {
      ASSERT_TRUE(Start(screenScale, kWaterfall));
      SCOPED_TRACE(size + " " + way.name);
      const zb::screen::Picture skin = ShotPlaying("leave-0-skin");
      ToFullScreen();
      const int area = 240 * 290 * scale * scale;
      const zb::screen::Picture full = ShotShowing(std::string("leave-") + way.name + "-1-full-screen",
                                                   [&](const zb::screen::Picture& p) { return SkinChanged(p, skin, scale) > area / 2; });
      way.leave();
      EXPECT_TRUE(Within(kLoadedMachineMs, [this] { return Overlays(window).empty(); })) << Describe(Overlays(window));
      const zb::screen::Picture after = ShotShowing(std::string("leave-") + way.name + "-2-skin",
                                                    [&](const zb::screen::Picture& p) { return SkinChanged(p, skin, scale) < area / 10; });
      EXPECT_GT(SkinChanged(full, skin, scale), area / 2) << "the module covered the skin";
      EXPECT_LT(SkinChanged(after, skin, scale), area / 10) << "the skin shows again, its clock and title aside";
      EXPECT_FALSE(ModuleLoaded());
      Stop();
    }
  }
}

}  // namespace
}  // namespace zb::testing
