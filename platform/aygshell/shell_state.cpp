// The shell's shared state (see shell_state.h).
#include "aygshell/shell_state.h"

#include <atomic>

#include "gwes/controls/ctl_common.h"

namespace zb::shell {
namespace {

// Read and swapped atomically, so SetInputPanel can tell a real change from a repeat by the value
// it replaces.
std::atomic<bool> gInputPanelUp{false};

// Tells every top-level window of the device that the input panel moved.
void BroadcastInputPanel() {
  // With no foreground window there is nothing to start the walk from, so no window is told.
  HWND any = GetForegroundWindow();
  if (!any) return;
  // Walks the z-order of top-level windows from the first one beside the foreground window's
  // top-level window; posting means no window is waited on.
  for (HWND w = GetWindow(TopLevelOf(any), GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
    PostMessageW(w, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  }
}

}  // namespace

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

RECT WorkArea() {
  RECT work{};
  // If the work area cannot be read, the whole screen stands in for it.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = ScreenRect();
  return work;
}

int MenuBarHeight() { return zb::wm::Scaled(26); }
int InputPanelHeight() { return zb::wm::Scaled(80); }

bool InputPanelUp() { return gInputPanelUp.load(); }

void SetInputPanel(bool up) {
  // exchange returns the old value: when it equals `up`, nothing changed, so there is no broadcast
  // and no refresh.
  if (gInputPanelUp.exchange(up) == up) return;
  BroadcastInputPanel();
  RefreshNavigationBar();
}

RECT InputPanelRect() {
  const RECT screen = ScreenRect();
  // The panel sits right on the menu bar: if the scaled heights were 26 and 80, a screen 320 high
  // would give a panel from 214 to 294.
  const int bottom = screen.bottom - MenuBarHeight();
  return RECT{screen.left, bottom - InputPanelHeight(), screen.right, bottom};
}

RECT VisibleDesktop() {
  RECT area = WorkArea();
  area.bottom = InputPanelUp() ? InputPanelRect().top : ScreenRect().bottom - MenuBarHeight();
  return area;
}

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

}  // namespace zb::shell
