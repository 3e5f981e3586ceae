// The device's screen turned as its own rotation turns it: the display settings changed, after
// which every top-level window hears WM_SETTINGCHANGE with SETTINGCHANGE_RESET.
#pragma once
#include <windows.h>
#include <winuser_display.h>

namespace zb::testing {

inline LONG TurnScreen(DWORD orientation) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_DISPLAYORIENTATION;
  mode.dmDisplayOrientation = orientation;
  return ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr);
}

}  // namespace zb::testing
