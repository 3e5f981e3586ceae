// ChangeDisplaySettingsEx: the display's orientation. A quarter turn swaps the screen's width and
// height for every process of the device (the shared screen is laid out anew); then, as the
// device's own rotation does, every top-level window hears WM_SETTINGCHANGE with
// SETTINGCHANGE_RESET and is painted again. The orientation is told by the screen's shape: the
// profile's shape is DMDO_0, the other one DMDO_90.
#include <windows.h>
#include <winuser_display.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "gwes/drawing/gdi_host.h"
#include "gwes/windows/wm_links.h"
#include "gwes/windows/wm_session.h"

namespace {

using namespace zb::wm;

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> all;
  Segment& s = *CurrentSession().seg;
  Locked lock(s);
  SweepDead(s);
  for (uint32_t i = s.topFirst; i != kNone; i = s.windows[i].next) all.push_back(HandleOf(s, s.windows[i]));
  return all;
}

bool Turned(const zb::gdi::ScreenMode& mode, const zb::gdi::ScreenMode& natural) {
  return mode.width != natural.width || mode.height != natural.height;
}

}  // namespace

extern "C" LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, LPDEVMODEW mode, HWND, DWORD flags, LPVOID) {
  if (deviceName || !mode || mode->dmSize < offsetof(DEVMODEW, dmDisplayOrientation) + sizeof(DWORD))
    return DISP_CHANGE_BADPARAM;
  const zb::gdi::ScreenMode now = zb::gdi::CurrentScreenMode();
  const zb::gdi::ScreenMode natural = zb::gdi::ProfileScreenMode();
  if (mode->dmFields & DM_DISPLAYQUERYORIENTATION) {
    mode->dmDisplayOrientation = DMDO_0 | DMDO_90;
    return DISP_CHANGE_SUCCESSFUL;
  }
  if (!(mode->dmFields & DM_DISPLAYORIENTATION) || (flags & CDS_TEST)) {
    mode->dmDisplayOrientation = Turned(now, natural) ? DMDO_90 : DMDO_0;
    return DISP_CHANGE_SUCCESSFUL;
  }
  const DWORD wanted = mode->dmDisplayOrientation;
  if (wanted != DMDO_0 && wanted != DMDO_90 && wanted != DMDO_180 && wanted != DMDO_270) return DISP_CHANGE_BADMODE;
  const bool turn = wanted == DMDO_90 || wanted == DMDO_270;
  zb::gdi::ScreenMode next = natural;
  next.bpp = now.bpp;
  next.dpi = now.dpi;
  if (turn) std::swap(next.width, next.height);
  if (next.width == now.width && next.height == now.height) return DISP_CHANGE_SUCCESSFUL;
  if (!zb::gdi::SetScreenMode(next)) return DISP_CHANGE_FAILED;
  for (HWND window : TopLevelWindows()) {
    PostMessageW(window, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    InvalidateRect(window, nullptr, TRUE);
  }
  return DISP_CHANGE_SUCCESSFUL;
}
