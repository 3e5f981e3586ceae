// The player and the Today screen as processes of a device shown on a private X server, at the
// screen the test's parameter names: the device made ready for both, and the screens kept for a
// person to look at in a folder of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "today_screen_process.h"
#include "x_display.h"

namespace zb::testing {

inline const NamedScreen& ScreenOf(const NamedScreen& s) { return s; }

// A case's name for GoogleTest: the screen's and the case's, '-' made '_'.
inline std::string CaseName(const NamedScreen& screen, const char* name) {
  std::string whole = std::string(screen.name) + "_" + name;
  for (char& c : whole)
    if (c == '-') c = '_';
  return whole;
}

// The test's parameter names the screen (ScreenOf), alone or with more of the case.
template <class Param = NamedScreen>
class TodayOnDisplayOf : public OnXDisplay, public ::testing::WithParamInterface<Param> {
 protected:
  explicit TodayOnDisplayOf(const char* shotsName) : shots(std::filesystem::path(SCREENSHOT_FOLDER) / shotsName) {}
  const NamedScreen& Screen() const { return ScreenOf(this->GetParam()); }
  void SetUp() override {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const NamedScreen& s = Screen();
    ASSERT_NO_FATAL_FAILURE(PrepareForTheTodayScreen(device, s.width, s.height, s.dpi));
    std::filesystem::create_directories(shots);
  }
  std::string Png(const std::string& what) const {
    return (shots / (::testing::PrintToString(this->GetParam()) + "-" + what + ".png")).string();
  }
  static RECT RectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }

  std::filesystem::path shots;
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

using TodayOnDisplay = TodayOnDisplayOf<>;

}  // namespace zb::testing
