// The soft-key bar of the program's own dialogs, made by the player's build of the kit from a
// two-item menu: the left key's command and a "Menu" key that opens a copy of the caller's popup.
#include "settingsui/filedialogs/dialog_menu_bar.h"

#include "plugins/uikit/menu_bar.h"

HWND CreateDialogMenuBar(HWND owner, LPCWSTR leftText, int leftCommand, HMENU popup) {
  // A sheet's page gives its bar to the sheet: the shell then ends the sheet above the bar, and
  // the sheet hands the keys' commands on to its page.
  if (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) owner = GetParent(owner);
  HMENU shape = CreateMenu();
  AppendMenuW(shape, MF_STRING, static_cast<UINT_PTR>(leftCommand), leftText);
  AppendMenuW(shape, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"Menu");
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  info.dwFlags = KIT_MB_FROM_MENU;
  info.nToolBarId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(shape));
  info.hInstRes = GetModuleHandleW(nullptr);
  const BOOL made = CreateMenuBar(&info);
  RemoveMenu(shape, 1, MF_BYPOSITION);  // the popup stays the caller's
  DestroyMenu(shape);
  return made ? info.hwndMB : nullptr;
}
