// Pictures with a transparent part, scaled by their BITMAP line, in the player on a display at
// 240x320 and 480x640: a PNG of 60x80 with a transparent quarter drawn at twice its size, at half
// its size, and at half its size again from the image cache shows its three opaque quarters and
// the background through the fourth. The screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xDC2828, kGreen = 0x28B43C, kYellow = 0xF0C828;

// The background under a point of the 240x320 layout: the skin's 24x32 picture stretched to it.
uint32_t BackgroundAt(int x, int y) {
  const uint32_t g = 60 + 3 * (y / 10), b = 120 + 2 * (x / 10);
  return 30u << 16 | g << 8 | b;
}

// A picture's element in the 240x320 layout, with the middle of a ten-pixel block in each quarter.
struct Placed {
  const char* what;
  POINT topLeft, topRight, bottomLeft, bottomRight;
};
constexpr Placed kPlaced[] = {
    {"loaded and scaled to 120x160", {55, 165}, {115, 165}, {55, 245}, {115, 245}},
    {"loaded and scaled to 30x40", {165, 125}, {185, 125}, {165, 155}, {185, 155}},
    {"from the cache, scaled to 30x40", {165, 205}, {185, 205}, {165, 235}, {185, 235}},
};

std::string Hex(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

class SkinMasksOnDisplay : public OnXDisplay, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(SkinMasksOnDisplay, AScaledPictureShowsTheBackgroundThroughItsTransparentQuarter) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const NamedScreen& s = GetParam();
  const int scale = s.width / 240;
  UseScreen(device, ScreenSize{s.width, s.height});
  fs::copy_file(SIZED_SKIN_PACKAGE, device.card() / "sized.zsz");
  ChooseSkin(u"\\Storage Card\\sized.zsz");
  PlayerProcess player({});
  ASSERT_NE(WaitForShownWindow(), nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  auto at = [scale](POINT p) { return POINT{p.x * scale, p.y * scale}; };
  const fs::path shots = fs::path(SCREENSHOT_FOLDER) / "skin-masks";
  fs::create_directories(shots);
  // Every picture drawn: its red quarter shows.
  const zb::screen::Picture p =
      ScreenShowing((shots / (std::string(s.name) + ".png")).string(), [&](const zb::screen::Picture& now) {
        for (const Placed& placed : kPlaced) {
          const POINT red = at(placed.topRight);
          if (now.width <= red.x || now.height <= red.y || !NearOnScreen(At(now, red.x, red.y), kRed)) return false;
        }
        return true;
      });
  ASSERT_EQ(p.width, s.width);
  ASSERT_EQ(p.height, s.height);
  for (const Placed& placed : kPlaced) {
    const struct {
      const char* quarter;
      POINT where;
      uint32_t want;
    } quarters[] = {{"the transparent quarter shows the background", placed.topLeft,
                     BackgroundAt(placed.topLeft.x, placed.topLeft.y)},
                    {"red quarter", placed.topRight, kRed},
                    {"green quarter", placed.bottomLeft, kGreen},
                    {"yellow quarter", placed.bottomRight, kYellow}};
    for (const auto& q : quarters) {
      const POINT w = at(q.where);
      EXPECT_TRUE(NearOnScreen(At(p, w.x, w.y), q.want))
          << s.name << ", the picture " << placed.what << ": " << q.quarter << " at (" << w.x << "," << w.y
          << "): " << Hex(At(p, w.x, w.y)) << ", not " << Hex(q.want);
    }
  }
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SkinMasksOnDisplay, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
