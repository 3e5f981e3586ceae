// The device's screen turned as its own rotation turns it (the turn every room's tests share),
// where the shell puts a full-screen dialog on the screen as it is now, and the screens a test
// runs at upright and turned.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>

#include "testing/screen_turn.h"

#include "player_process.h"
#include "x_display.h"

namespace zb::testing {

// A screen a test runs at, turned to `orientation` once the player shows.
struct TurnedScreen {
  const char* name;
  NamedScreen screen;
  DWORD orientation;
};
inline void PrintTo(const TurnedScreen& s, std::ostream* out) { *out << s.name; }
// The small and the large screen, each upright and turned to landscape.
inline auto ScreensUprightAndTurned() {
  return ::testing::Values(TurnedScreen{"240x320", kSmallScreen, DMDO_0}, TurnedScreen{"240x320-turned", kSmallScreen, DMDO_90},
                           TurnedScreen{"480x640", kLargeScreen, DMDO_0}, TurnedScreen{"480x640-turned", kLargeScreen, DMDO_90});
}

// The work area less the soft-key bar at the screen's foot (as high as the navigation bar).
inline RECT FullScreenDialogPlace() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return RECT{0, work.top, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - work.top};
}

// The screen turned to `orientation`, once the player's `window` spans it `width` wide.
inline void TurnScreenUnder(HWND window, DWORD orientation, int width) {
  ASSERT_EQ(TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
  RECT r{};
  const LRESULT now = ReadUntil([&] { return GetWindowRect(window, &r) ? static_cast<LRESULT>(r.right - r.left) : 0; },
                                [width](LRESULT w) { return w == width; });
  ASSERT_EQ(now, width) << "the window spans the turned screen";
}

}  // namespace zb::testing
