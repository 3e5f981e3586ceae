// The player on a display whose screen turns: held upright it wears the skin chosen for 240x320;
// turned to 320x240 it wears the skin chosen for that size, on a window of that size, and the
// picture is the landscape skin's, not the portrait one squeezed. Turned back, the first skin
// returns. With only the upright skin chosen, the turn finds that skin's landscape variant on the
// card (at 240x320 and at 480x640) and keeps it as the choice for the turned size. The screens
// are kept as PNG files for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser_display.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "screen_turn.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

void ChooseSkinFor(int width, int height, const std::u16string& path) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
  WCHAR name[64];
  wsprintfW(name, u"skin.%d.%d", width, height);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

constexpr uint32_t kAccent = 0x4C9EFF;

class Rotation : public OnXDisplay {
 protected:
  void Settled(const std::string& what) { KeepScreen((shots / (what + ".png")).string()); }
  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "rotation";
  bool made = (fs::create_directories(fs::path(SCREENSHOT_FOLDER) / "rotation"), true);
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(Rotation, ATurnedScreenWearsTheSkinChosenForItsNewSize) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  fs::copy_file(CALM_SKIN_PACKAGE, device.card() / "calm-portrait.zsz");
  fs::copy_file(LANDSCAPE_SKIN_PACKAGE, device.card() / "calm-landscape.zsz");
  ChooseSkinFor(240, 320, u"\\Storage Card\\calm-portrait.zsz");
  ChooseSkinFor(320, 240, u"\\Storage Card\\calm-landscape.zsz");
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  const zb::screen::Picture upright = ShownScreen(kAccent, 98, 206);
  Settled("1-upright");
  ASSERT_EQ(upright.width, 240);
  ASSERT_EQ(upright.height, 320);
  EXPECT_TRUE(NearOnScreen(At(upright, 98, 206), kAccent)) << "the portrait skin's play button";

  ASSERT_EQ(TurnScreen(DMDO_90), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
  RECT turned{};
  ReadUntil([&] { return GetWindowRect(window, &turned) ? static_cast<LRESULT>(turned.right - turned.left) : 0; },
            [](LRESULT width) { return width == 320; });
  EXPECT_EQ(turned.right - turned.left, 320) << "the window spans the turned screen";
  // The landscape skin's play button sits in the middle of the turned screen, its ring in the
  // accent colour; the portrait skin has nothing there.
  const zb::screen::Picture landscape = ShownScreen(kAccent, 138, 162);
  Settled("2-turned-320x240");
  ASSERT_EQ(landscape.width, 320);
  ASSERT_EQ(landscape.height, 240);
  EXPECT_TRUE(NearOnScreen(At(landscape, 138, 162), kAccent)) << "the landscape skin's play button";
  EXPECT_TRUE(NearOnScreen(At(landscape, 160, 162), 0xFFFFFF)) << "its triangle";

  ASSERT_EQ(TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL);
  RECT back{};
  ReadUntil([&] { return GetWindowRect(window, &back) ? static_cast<LRESULT>(back.right - back.left) : 0; },
            [](LRESULT width) { return width == 240; });
  EXPECT_EQ(back.right - back.left, 240) << "upright again";
  const zb::screen::Picture again = ShownScreen(kAccent, 98, 206);
  Settled("3-upright-again");
  EXPECT_EQ(again.width, 240);
  EXPECT_TRUE(NearOnScreen(At(again, 98, 206), kAccent)) << "the portrait skin's play button again";
  EXPECT_EQ(player.Stop(), 0);
}

// The portrait skin of each screen and where its play button's ring shows; the landscape
// variant's ring and triangle on the turned screen (the 320x240 variant drawn at the screen's
// scale).
struct TurnCase {
  NamedScreen screen;
  const char* portraitPackage;
  POINT portraitRing, landscapeRing, landscapeTriangle;
};
void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.screen.name; }
std::string TurnCaseName(const ::testing::TestParamInfo<TurnCase>& info) { return info.param.screen.name; }

class RotationToAVariant : public Rotation, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RotationToAVariant, ATurnFindsTheWornSkinsVariantForTheNewSizeWhenNoneIsChosenForIt) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const TurnCase& c = GetParam();
  const std::string name = c.screen.name;
  UseScreen(device, ScreenSize{c.screen.width, c.screen.height});
  fs::copy_file(c.portraitPackage, device.card() / "calm-portrait.zsz");
  fs::copy_file(LANDSCAPE_SKIN_PACKAGE, device.card() / "calm-landscape.zsz");
  // Only the upright size has a choice: the turned size's skin is for the player to find.
  ChooseSkinFor(c.screen.width, c.screen.height, u"\\Storage Card\\calm-portrait.zsz");
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  const zb::screen::Picture upright = ShownScreen(kAccent, c.portraitRing.x, c.portraitRing.y);
  Settled(name + "-1-upright");
  ASSERT_EQ(upright.width, c.screen.width);
  EXPECT_TRUE(NearOnScreen(At(upright, c.portraitRing.x, c.portraitRing.y), kAccent)) << "the portrait skin's play button";

  ASSERT_EQ(TurnScreen(DMDO_90), DISP_CHANGE_SUCCESSFUL);
  RECT turned{};
  ReadUntil([&] { return GetWindowRect(window, &turned) ? static_cast<LRESULT>(turned.right - turned.left) : 0; },
            [&](LRESULT width) { return width == c.screen.height; });
  EXPECT_EQ(turned.right - turned.left, c.screen.height) << "the window spans the turned screen";
  EXPECT_EQ(turned.bottom - turned.top, c.screen.width) << "and no more than its height";
  const zb::screen::Picture landscape = ShownScreen(kAccent, c.landscapeRing.x, c.landscapeRing.y);
  Settled(name + "-2-turned-to-the-variant");
  ASSERT_EQ(landscape.width, c.screen.height);
  EXPECT_TRUE(NearOnScreen(At(landscape, c.landscapeRing.x, c.landscapeRing.y), kAccent)) << "the landscape skin's play button";
  EXPECT_TRUE(NearOnScreen(At(landscape, c.landscapeTriangle.x, c.landscapeTriangle.y), 0xFFFFFF)) << "its triangle";
  EXPECT_EQ(SettingText(SkinSettingName().c_str()), u"\\Storage Card\\calm-landscape.zsz")
      << "the variant is the turned size's choice now";

  ASSERT_EQ(TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL);
  RECT back{};
  ReadUntil([&] { return GetWindowRect(window, &back) ? static_cast<LRESULT>(back.right - back.left) : 0; },
            [&](LRESULT width) { return width == c.screen.width; });
  EXPECT_EQ(back.right - back.left, c.screen.width) << "upright again";
  const zb::screen::Picture again = ShownScreen(kAccent, c.portraitRing.x, c.portraitRing.y);
  Settled(name + "-3-upright-again");
  EXPECT_TRUE(NearOnScreen(At(again, c.portraitRing.x, c.portraitRing.y), kAccent)) << "the portrait skin again";
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, RotationToAVariant,
                         ::testing::Values(
                             TurnCase{kSmallScreen, CALM_SKIN_PACKAGE, {98, 206}, {138, 162}, {160, 162}},
                             TurnCase{kLargeScreen, LARGE_SKIN_PACKAGE, {196, 412}, {276, 324}, {320, 324}}),
                         TurnCaseName);

}  // namespace
}  // namespace zb::testing
