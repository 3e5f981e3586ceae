// What the Today item asks of the device's shell and system: the platform type and version
// (asked once and kept), the user's font size, and the shell's dialog set-up, bound by name at
// run time since not every device's shell has them.
#pragma once
#include <windows.h>

// A platform type other than "PocketPC".
bool IsSmartphone();
// A system of version 4.21 or later.
bool IsVersion421OrLater();
// The user's font size in pixels from the shell, or 0 when the shell cannot tell.
int UserFontPixels();
// SHInitDialog with these flags; FALSE without the shell.
BOOL InitShellDialog(HWND dialog, DWORD flags);
// An empty menu bar of the dialog's own along the screen's bottom; FALSE without the shell.
BOOL CreateEmptyMenuBar(HWND dialog);
