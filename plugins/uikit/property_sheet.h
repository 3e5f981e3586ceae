// Property sheets for devices without tabbed sheets: one full-screen dialog showing one page at a
// time, with "OK" and a "Page" submenu (or "Cancel") on its soft keys. Pages are ordinary dialog
// templates that get the platform's PSN_* notifications, so page code runs unchanged.
#pragma once
#include <windows.h>
#include <prsht.h>

// PROPSHEETHEADERW::dwFlags: a one-page sheet without "Cancel".
#define KIT_PSH_NO_CANCEL 0x80000000
// The control id that marks a kit sheet's window.
#define KIT_SHEET_MARKER 0xBADC0C0A
// Page windows and page commands by page index.
#define KIT_PAGE_WINDOW_ID 31400
#define KIT_PAGE_COMMAND_ID 31100

HPROPSHEETPAGE KitCreatePropertySheetPage(LPCPROPSHEETPAGEW page);
BOOL KitDestroyPropertySheetPage(HPROPSHEETPAGE page);
INT_PTR KitPropertySheet(PROPSHEETHEADERW* header);
BOOL IsKitPropertySheet(HWND window);
