// The screens the layer's turn tests run on, and the screen as drawn kept as a picture under
// SCREENSHOT_FOLDER for a person to look at.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/device.h"
#include "gwes/screen/screen_picture.h"
#include "gwes/screen/shared_screen.h"
#include "testing/screen_turn.h"

namespace wtest {

struct TestScreen {
  const char* name;
  int width, height, dpi;
  std::string Profile() const {
    return "[screen]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) +
           "\ndpi = " + std::to_string(dpi) + "\n";
  }
};
inline constexpr TestScreen kTurnScreens[] = {{"240x320", 240, 320, 96}, {"480x640", 480, 640, 192}};

// A fixture of `Base` on the parameter's screen: the profile is written before the base's windows
// are made (a profile written later starts a new device, where the base's windows are not).
template <class Base>
class OnTestScreen : public Base, public ::testing::WithParamInterface<TestScreen> {
 protected:
  void SetUp() override {
    this->device_.WriteProfile(GetParam().Profile());
    Base::SetUp();
  }
};
inline std::string TestScreenName(const ::testing::TestParamInfo<TestScreen>& info) {
  return std::string("S") + info.param.name;
}

// Keeps the screen as last drawn as SCREENSHOT_FOLDER/<folder>/<name>.png.
inline void KeepScreen(const std::string& folder, const std::string& name) {
  std::string why;
  auto shared = zb::screen::SharedScreen::Open(zb::device::StateFolder(), why);
  auto pixels = shared ? shared->Pixels() : nullptr;
  if (!pixels) return;
  const std::filesystem::path dir = std::filesystem::path(SCREENSHOT_FOLDER) / folder;
  std::filesystem::create_directories(dir);
  zb::screen::WritePng(zb::screen::PictureOf(*pixels), dir / (name + ".png"));
}

// Whether `r` lies on the screen as it is now, in its middle (to a pixel).
inline bool CentredOnScreen(const RECT& r) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && std::abs(r.left + r.right - w) <= 1 &&
         std::abs(r.top + r.bottom - h) <= 1;
}

}  // namespace wtest
