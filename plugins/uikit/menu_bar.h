// The soft-key menu bar of the kit's dialogs: from a menu-bar resource, from an ordinary menu, or
// as an OK / Cancel bar made of the dialog's own buttons; and the Back key handed to the dialog.
#pragma once
#include <windows.h>
#include <aygshell.h>

// The kit's own flags in SHMENUBARINFO::dwFlags.
#define KIT_MB_FROM_MENU 0x800000  // nToolBarId holds a menu handle to build the bar from
#define KIT_MB_BACK_KEY 0x200000   // the dialog gets the Back key
#define KIT_MB_OK_CANCEL 0x100000  // an OK / Cancel bar from the dialog's IDOK and IDCANCEL

// The kit's two-key menu-bar resources (each with a menu of the same id).
#define KIT_BAR_OK_CANCEL 110
#define KIT_BAR_MENU_MENU 112
#define KIT_BAR_OK_MENU 113
#define KIT_BAR_MENU_CANCEL 114
// The player's own templates.
#define PLAYER_BAR_OK_CANCEL 171
#define PLAYER_BAR_OK_MENU 172
#define PLAYER_BAR_MENU_MENU 173
#define PLAYER_BAR_MENU_CANCEL 174

// The most characters a soft key or a copied menu item shows.
#define KIT_MENU_TEXT_CHARS 31
// Dialogs whose Back key the kit can hold at once.
#define KIT_BACK_KEY_DIALOGS 100

BOOL CreateMenuBar(SHMENUBARINFO* record);
BOOL CreateMenuBarCompat(SHMENUBARINFO* record);
HWND CreateMenuBarFromMenu(HWND parent, HINSTANCE module, HMENU menu, DWORD flags);
void CopyMenuItems(HMENU target, HMENU source);

// The dialog procedure that stands in for a dialog's own while the kit holds its Back key.
INT_PTR CALLBACK BackKeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The shell's SHSendBackToFocusWindow, bound at run time.
void SendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);

