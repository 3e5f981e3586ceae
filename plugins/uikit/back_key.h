// The Back key handed to a dialog: its menu bar passes the key on as WM_HOTKEY, and the kit's
// dialog procedure stands in for the dialog's own to route the key to the focused edit control.
#pragma once
#include <windows.h>

// Tells `bar` to pass the Back key to its owner and puts the kit's procedure before `dialog`'s
// own, while one of the kit's KIT_BACK_KEY_DIALOGS places is free.
void OverrideBackKey(HWND bar, HWND dialog);
