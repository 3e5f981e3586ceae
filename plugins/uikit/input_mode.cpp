// The input method kept in step with the focus: a control that takes the focus opens it in the
// control's mode, one that loses it remembers the mode it was left in and closes it.
#include <imm.h>

#include "plugins/uikit/dialog_kit.h"

namespace {

constexpr UINT kSetMode = 0x800, kGetMode = 0x801, kKeepOpen = 0x804;
constexpr WPARAM kAskWantsInput = 0x1000;

DWORD g_savedMode = 0;

}  // namespace

LRESULT ImeFocusHelper(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD mode) {
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    HIMC context = ImmGetContext(window);
    if (message == WM_SETFOCUS) {
      ImmSetOpenStatus(context, TRUE);
      ImmEscapeW(nullptr, context, kSetMode, &mode);
    } else {
      DWORD current = 0;
      if (ImmEscapeW(nullptr, context, kGetMode, &current)) g_savedMode = current;
      HWND next = reinterpret_cast<HWND>(wParam);
      if (next && (SendMessageW(next, WM_IME_REQUEST, kAskWantsInput, 0) & 1)) {
        DWORD keep = 1;
        ImmEscapeW(nullptr, context, kKeepOpen, &keep);
      }
      ImmSetOpenStatus(context, FALSE);
    }
    ImmReleaseContext(window, context);
  }
  return message == WM_IME_REQUEST && wParam == kAskWantsInput ? 1 : 0;
}

DWORD GetSavedInputMode() { return g_savedMode; }
