// The "Assign Button" dialog that the Buttons page opens: it waits, in a message loop of its own
// with the owner disabled, for a hardware button to be pressed and answers that button's index.
#pragma once
#include <windows.h>

constexpr int kCaptureButtonDialog = 534;

// The index of the button pressed, or -1 when the dialog was closed without one or could not be
// made. The player's button mapping is off while the dialog is open, so the key reaches it.
int CaptureButtonDialog(HWND owner, HINSTANCE instance, int dialogId);
