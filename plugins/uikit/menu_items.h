// What the kit's and the player's menu-bar builders share: the bar made from a menu, on a
// two-key template chosen by which of the menu's first two items open submenus.
#pragma once
#include <windows.h>

// Bar templates by the menu's shape: neither item a submenu, only the first, both, only the second.
struct MenuBarTemplates {
  UINT plain, firstOnly, both, secondOnly;
};

HWND BuildMenuBarFromMenu(HWND parent, HINSTANCE module, HMENU menu, DWORD flags, const MenuBarTemplates& bars);
