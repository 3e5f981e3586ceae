// The player of a fresh device turned to landscape and back, at 240x320 and 480x640, as a user
// turns the device with the player showing. Without any skin file it wears the built-in skin's
// variant for each shape, every control and the volume on the screen each way. With the
// landscape variant's file copied in, the turn wears that file and keeps it as the turned size's
// choice, and the turn back the built-in portrait skin, nothing of the landscape one left. The
// screens are kept for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser_display.h>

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
  // it, kept as <case>-<what>.png.
  void ExpectWholeSkin(const std::string& what) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const zb::screen::Picture p = ShotShowing(std::string(GetParam().name) + "-" + what, [&](const zb::screen::Picture& now) {
      return now.width == width && now.height == height && ControlsNotShown(now).empty();
    });
    std::ostringstream missing;
    for (const std::string& control : ControlsNotShown(p)) missing << "\n  " << control;
    EXPECT_TRUE(missing.str().empty()) << what << ": the " << width << "x" << height
                                       << " skin's controls not on the screen:" << missing.str();
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(FreshDeviceTurn, EachTurnWearsASkinOfTheScreensShapeWhole) {
  const int width = GetParam().screen.width, height = GetParam().screen.height;
  Start();
  if (HasFatalFailure()) return;
  ExpectWholeSkin("1-upright");

  ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, DMDO_90, height));
  ExpectWholeSkin("2-turned");
  if (GetParam().landscapeFile) {
    EXPECT_EQ(SettingText(SkinSettingName().c_str()), u"\\Storage Card\\landscape.zsz")
        << "the file of the turned size comes first, and stays its choice";
  }

  ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, DMDO_0, width));
  ExpectWholeSkin("3-upright-again");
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
