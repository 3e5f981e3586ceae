// SHRecognizeGesture: called when the stylus goes down, it waits while the stylus stays there.
// A hold that lasts is the context-menu gesture (GN_CONTEXTMENU, told to the window's parent with
// SHRG_NOTIFYPARENT); a release, a move beyond a small slop, or a key first ends the wait with 0
// and leaves that input in the queue for the window. Everything else that arrives meanwhile
// (painting, timers, sent messages) is handled as usual, in a modal loop as a box's is: the
// program's Exit ends the wait, and the close it asks for follows once the wait has returned.
// The hold is the stylus's own: from the press's time to the time of what ended it, so a thread
// busy meanwhile (the release already waiting when it looks) still sees the hold the user made.
#include <cstdlib>

#include "aygshell/shell_state.h"
#include "gwes/messages/modal_end.h"
#include "gwes/messages/taken_press.h"

namespace zb::shell {
namespace {

constexpr UINT_PTR kHoldTimer = 0x5E57;
constexpr UINT kHold = 1000, kLongHold = 1500;  // milliseconds

bool PeekRange(MSG* msg, UINT first, UINT last, UINT flags) { return PeekMessageW(msg, nullptr, first, last, flags) != 0; }

enum class Other { None, Handled, Fired, Quit };

// Takes and handles one message that is not input.
Other HandleOther(HWND hwnd) {
  const UINT ranges[][2] = {{0, WM_KEYFIRST - 1}, {WM_KEYLAST + 1, WM_MOUSEFIRST - 1}, {WM_MOUSELAST + 1, 0xFFFFFFFF}};
  for (const auto& range : ranges) {
    MSG msg;
    if (!PeekRange(&msg, range[0], range[1], PM_REMOVE)) continue;
    if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kHoldTimer) return Other::Fired;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that called us
      return Other::Quit;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return Other::Handled;
  }
  return Other::None;
}

}  // namespace
}  // namespace zb::shell

using namespace zb::shell;

extern "C" DWORD SHRecognizeGesture(SHRGINFO* info) {
  if (!info || info->cbSize < sizeof(SHRGINFO) || !IsWindow(info->hwndClient)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  HWND hwnd = info->hwndClient;
  const POINT down = info->ptDown;  // client coordinates of the press
  const int slop = GetSystemMetrics(SM_CXDOUBLECLK) * 2;
  const DWORD hold = (info->dwFlags & SHRG_LONGDELAY) ? kLongHold : kHold;
  // Called for a press a program made, the hold counts from now, by the timer alone.
  const DWORD now = GetTickCount();
  DWORD pressed = now;
  const bool stamped = zb::wm::TakenStylusTime(hwnd, WM_LBUTTONDOWN, &pressed);
  if (!stamped) pressed = now;
  const auto heldThrough = [&](const MSG& m) { return stamped && m.time - pressed >= hold; };
  SetTimer(hwnd, kHoldTimer, now - pressed < hold ? hold - (now - pressed) : 1, nullptr);
  bool fired = false;
  const zb::wm::ModalLoop modal(hwnd, "gesture");
  while (!fired && IsWindow(hwnd) && !zb::wm::ModalLoopsEnding()) {
    // The input waiting, in the order it was made: a key pressed before a release that waits
    // behind it ended the hold when it came.
    MSG msg, key;
    const bool stylus = PeekRange(&msg, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
    const bool keyed = PeekRange(&key, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE);
    if (keyed && (!stylus || static_cast<LONG>(key.time - msg.time) < 0)) {
      fired = heldThrough(key);
      break;
    }
    if (stylus) {
      POINT at{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
      if (msg.hwnd != hwnd) MapWindowPoints(msg.hwnd, hwnd, &at, 1);
      if (msg.message == WM_MOUSEMOVE && std::abs(at.x - down.x) <= slop && std::abs(at.y - down.y) <= slop) {
        PeekRange(&msg, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);  // a finger's drift
        continue;
      }
      fired = heldThrough(msg);  // released or moved away after the hold, or before it
      break;                     // either way the window gets that input
    }
    const Other other = HandleOther(hwnd);
    if (other == Other::Fired) fired = true;
    if (other == Other::Quit) break;
    if (other != Other::None) continue;
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  KillTimer(hwnd, kHoldTimer);
  if (!fired) return 0;
  POINT screen = down;
  ClientToScreen(hwnd, &screen);
  if (info->dwFlags & SHRG_NOTIFYPARENT) {
    NMRGINFO n{};
    n.hdr.hwndFrom = hwnd;
    n.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongW(hwnd, GWL_ID));
    n.hdr.code = GN_CONTEXTMENU;
    n.ptAction = screen;
    n.dwItemSpec = 0;
    if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
  }
  return GN_CONTEXTMENU;
}
