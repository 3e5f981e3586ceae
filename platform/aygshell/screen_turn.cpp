// The windows the shell sized to a part of the screen, the dialogs SHInitDialog made full screen
// and the desktop, keep that part when the screen turns: as the device's shell does, it moves each
// to the same part of the new screen, and the window's own WM_SIZE lays it out there.
#include <winuser_display.h>

#include <map>
#include <mutex>

#include "aygshell/shell_state.h"
#include "device/device.h"

namespace zb::shell {
namespace {

struct Kept {
  WNDPROC own = nullptr;  // the window's procedure before the shell's
  ScreenPart part = ScreenPart::WorkArea;
};

std::mutex gKeptLock;
std::map<HWND, Kept> gKept;
unsigned gKeptDevice = 0;  // the device those windows are on

// Only windows still there, of this device (another device may give their handles out again).
void ForgetGone() {
  if (gKeptDevice != zb::device::Generation()) {
    gKept.clear();
    gKeptDevice = zb::device::Generation();
  }
  for (auto it = gKept.begin(); it != gKept.end();) it = IsWindow(it->first) ? std::next(it) : gKept.erase(it);
}

void FitTo(HWND window, const RECT& r) {
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK KeptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Kept kept;
  {
    std::lock_guard lock(gKeptLock);
    const auto it = gKept.find(window);
    if (it != gKept.end()) kept = it->second;
  }
  if (!kept.own) return DefWindowProcW(window, message, wParam, lParam);
  // Every top-level window hears of the turn: this one is on the new screen by the time it does.
  if (message == WM_SETTINGCHANGE && wParam == SETTINGCHANGE_RESET) FitTo(window, PartOfScreen(kept.part));
  return CallWindowProcW(kept.own, window, message, wParam, lParam);
}

}  // namespace

RECT PartOfScreen(ScreenPart part) {
  switch (part) {
    case ScreenPart::AboveMenuBar: {
      RECT area = WorkArea();
      area.bottom = ScreenRect().bottom - MenuBarHeight();  // whatever the input panel does
      return area;
    }
    case ScreenPart::VisibleDesktop: return VisibleDesktop();
    case ScreenPart::WorkArea: break;
  }
  return WorkArea();
}

void KeepOnScreenPart(HWND window, ScreenPart part) {
  FitTo(window, PartOfScreen(part));  // its WM_SIZE runs the shell's procedure: no lock held
  std::lock_guard lock(gKeptLock);
  ForgetGone();
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongW(window, GWL_WNDPROC));
  if (current == KeptProc) {
    gKept[window].part = part;
    return;
  }
  // Recorded before the procedure changes: a message may reach it from another thread at once.
  gKept[window] = Kept{current, part};
  SetLastError(0);
  if (!SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(KeptProc)) && GetLastError() != 0)
    gKept.erase(window);  // another process's window: its own shell keeps it
}

}  // namespace zb::shell
