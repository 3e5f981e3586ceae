// An empty shell bar, then its two keys added as toolbar buttons; the right key carries the
// popup in its data, which the shell's bar opens when the key is tapped.
#include "settingsui/filedialogs/dialog_menu_bar.h"

#include <aygshell.h>
#include <commctrl.h>

#include "shell_calls.h"

namespace {

constexpr int kMenuKeyCommand = 0x7F01;

void AddKey(HWND bar, int command, LPCWSTR text, HMENU popup) {
  TBBUTTON key{};
  key.iBitmap = I_IMAGENONE;
  key.idCommand = command;
  key.fsState = TBSTATE_ENABLED;
  key.fsStyle = static_cast<BYTE>(TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE | (popup ? TBSTYLE_DROPDOWN : 0));
  key.dwData = reinterpret_cast<DWORD_PTR>(popup);
  key.iString = reinterpret_cast<INT_PTR>(text);
  SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&key));
}

}  // namespace

HWND CreateDialogMenuBar(HWND owner, LPCWSTR leftText, int leftCommand, HMENU popup) {
  // A sheet's page gives its bar to the sheet: the shell then ends the sheet above the bar, and
  // the sheet hands the keys' commands on to its page.
  if (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) owner = GetParent(owner);
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  info.dwFlags = SHCMBF_EMPTYBAR;
  info.hInstRes = GetModuleHandleW(nullptr);
  if (!ShellCreateMenuBar(&info) || !info.hwndMB) return nullptr;
  AddKey(info.hwndMB, leftCommand, leftText, nullptr);
  AddKey(info.hwndMB, kMenuKeyCommand, u"Menu", popup);
  return info.hwndMB;
}
