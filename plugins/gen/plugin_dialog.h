// What the plug-ins' full-screen settings dialogs share: the shell's full-screen set-up, the kit's
// OK / Cancel menu bar (resource 110, "OK" 1 and "Cancel" 2) with the Back key handed to the
// dialog, and the shell's handlers for activation, setting changes and the Back key.
#pragma once
#include <windows.h>
#include <aygshell.h>

#include "plugins/gen/gen_plugin.h"

// The state a dialog procedure keeps in DWL_USER: taken from lParam at WM_INITDIALOG, null
// before it.
template <class State>
State* StoredDialogState(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongW(dialog, DWL_USER, lParam);
  return reinterpret_cast<State*>(GetWindowLongW(dialog, DWL_USER));
}

// At WM_INITDIALOG. The dialog's own OK and Cancel buttons are hidden: the bar has them.
void SetUpFullScreenDialog(GenModule& record, HWND dialog);

// The shell's part of WM_ACTIVATE, WM_SETTINGCHANGE and the Back key's WM_HOTKEY, and at WM_SIZE
// the template's rows spanned across the screen the dialog fills; TRUE when the message was the
// Back key, which the dialog procedure then answers with TRUE.
BOOL HandleFullScreenDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* activation);
