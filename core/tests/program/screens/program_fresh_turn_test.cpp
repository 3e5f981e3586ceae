// The player of a fresh device turned to landscape and back, at 240x320 and 480x640, as a user
// turns the device with the player showing. Without any skin file it wears the built-in skin's
// variant for each shape, every control and the volume on the screen each way. With the
// landscape variant's file copied in, the turn wears that file and keeps it as the turned size's
// choice, and the turn back the built-in portrait skin, nothing of the landscape one left: the
// screen is again the upright one, pixel for pixel. The screens are kept for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser_display.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "builtin_skin_script.h"
#include "player_on_display.h"
#include "screen_turn.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

struct FreshTurn {
  const char* name;
  NamedScreen screen;
  const char* landscapeFile;  // the landscape variant's package copied onto the card, or null
};
void PrintTo(const FreshTurn& c, std::ostream* out) { *out << c.name; }

class FreshDeviceTurn : public PlayerOnDisplay, public ::testing::WithParamInterface<FreshTurn> {
 protected:
  FreshDeviceTurn() : PlayerOnDisplay("fresh-turn") {}
  void SetUp() override {
    PlayerOnDisplay::SetUp();
    UseScreen(device, ScreenSize{GetParam().screen.width, GetParam().screen.height});
    if (GetParam().landscapeFile) fs::copy_file(GetParam().landscapeFile, device.card() / "landscape.zsz");
  }
  // The screen once it shows the skin made for its shape whole, every control as its golden shows
  // it, kept as <case>-<what>.png. The screen is read while the player draws: two looks in a row
  // must agree, so that a paint still under way (its controls drawn, the ground between them not
  // yet) is not the picture kept and compared with after the turn back.
  zb::screen::Picture ExpectWholeSkin(const std::string& what) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    zb::screen::Picture last;
    const zb::screen::Picture p = ShotShowing(std::string(GetParam().name) + "-" + what, [&](const zb::screen::Picture& now) {
      const bool again = now.pixels == last.pixels;
      last = now;
      return again && now.width == width && now.height == height && ControlsNotShown(now).empty();
    });
    std::ostringstream missing;
    for (const std::string& control : ControlsNotShown(p)) missing << "\n  " << control;
    EXPECT_TRUE(missing.str().empty()) << what << ": the " << width << "x" << height
                                       << " skin's controls not on the screen:" << missing.str();
    return p;
  }
  // The screen once it is `before` again, pixel for pixel, kept as <case>-<what>.png: what lies
  // over the controls (a window or a paint of the other shape left behind) counts as well.
  void ExpectScreenAgain(const zb::screen::Picture& before, const std::string& what) {
    const zb::screen::Picture p = ShotShowing(std::string(GetParam().name) + "-" + what,
                                              [&](const zb::screen::Picture& now) { return now.pixels == before.pixels; });
    ASSERT_EQ(p.width, before.width);
    ASSERT_EQ(p.height, before.height);
    RECT differs{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (At(p, x, y) != At(before, x, y))
          differs = RECT{std::min<LONG>(differs.left, x), std::min<LONG>(differs.top, y), std::max<LONG>(differs.right, x + 1),
                         std::max<LONG>(differs.bottom, y + 1)};
    std::ostringstream missing;
    for (const std::string& control : ControlsNotShown(p)) missing << "\n  " << control;
    EXPECT_TRUE(IsRectEmpty(&differs)) << what << ": not the screen it was before the turn; it differs in (" << differs.left
                                       << "," << differs.top << ")-(" << differs.right << "," << differs.bottom
                                       << "); controls not on the screen:" << missing.str();
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(FreshDeviceTurn, EachTurnWearsASkinOfTheScreensShapeWhole) {
  const int width = GetParam().screen.width, height = GetParam().screen.height;
  Start();
  if (HasFatalFailure()) return;
  const zb::screen::Picture upright = ExpectWholeSkin("1-upright");

  ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, DMDO_90, height));
  ExpectWholeSkin("2-turned");
  if (GetParam().landscapeFile) {
    EXPECT_EQ(SettingText(SkinSettingName().c_str()), u"\\Storage Card\\landscape.zsz")
        << "the file of the turned size comes first, and stays its choice";
  }

  ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, DMDO_0, width));
  ExpectScreenAgain(upright, "3-upright-again");
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FreshDeviceTurn,
    ::testing::Values(FreshTurn{"builtin-240x320", kSmallScreen, nullptr}, FreshTurn{"builtin-480x640", kLargeScreen, nullptr},
                      FreshTurn{"landscape-file-240x320", kSmallScreen, LANDSCAPE_SKIN_PACKAGE},
                      FreshTurn{"landscape-file-480x640", kLargeScreen, LARGE_LANDSCAPE_SKIN_PACKAGE}),
    ScreenTestName<FreshTurn>);

}  // namespace
}  // namespace zb::testing
