// The key-capture dialog that the Buttons page opens: while it is up it is the button engine's
// capture window and every button is mapped, so whatever button the user presses (a plain key,
// an arrow with its modifier key, a button the system only sends as a hot key) reaches it named
// as the engine names it. It is a modal dialog, its owner's window disabled while it is up.
#pragma once
#include <windows.h>

constexpr int kCaptureButtonDialog = 534;

// The index of the button pressed (0, the action button, when the user confirms by hand), or -1
// when the dialog was cancelled or could not be made.
int RunCaptureDialog(HWND owner, HINSTANCE instance, int dialogId);
// The capture is over: the engine has no capture window any more, the mapping stops when no
// button has an action, and the buttons are marked to be registered again on the main window.
void EndButtonCapture();
