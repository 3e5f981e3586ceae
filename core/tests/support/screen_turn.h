// The device's screen turned as its own rotation turns it: the display settings changed, after
// which every top-level window hears WM_SETTINGCHANGE with SETTINGCHANGE_RESET.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser_display.h>

#include "player_process.h"

namespace zb::testing {

inline LONG TurnScreen(DWORD orientation) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_DISPLAYORIENTATION;
  mode.dmDisplayOrientation = orientation;
  return ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr);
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
