// The soft-key bar of the program's own dialogs, built from a popup menu made at run time: a left
// key with a command and a right "Menu" key that opens the popup. The player's build of the
// user-interface kit is not here yet; until it is, the bar is made with the shell's calls here.
#pragma once
#include <windows.h>

// The bar for `owner` (for a sheet's page, for the sheet), or null. The popup stays the caller's
// (destroy it after the bar).
HWND CreateDialogMenuBar(HWND owner, LPCWSTR leftText, int leftCommand, HMENU popup);
