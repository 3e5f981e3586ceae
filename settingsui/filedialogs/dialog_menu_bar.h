// The soft-key bar of the program's own dialogs: a left key with a command and a right "Menu" key
// whose popup is a copy of one made at run time, so the bar's own popup is the one to update (a
// dialog does so on WM_INITMENUPOPUP).
#pragma once
#include <windows.h>

// The bar for `owner` (for a sheet's page, for the sheet), or null. The popup stays the caller's
// (destroy it after the bar).
HWND CreateDialogMenuBar(HWND owner, LPCWSTR leftText, int leftCommand, HMENU popup);
