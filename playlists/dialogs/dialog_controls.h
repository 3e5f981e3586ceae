// What the playlist's own full-screen dialogs share: the set-up of an empty dialog template as a
// titled full-screen dialog with the shell's Done, and its controls made and read at run time.
#pragma once
#include <windows.h>

#include <string>

// Empties the dialog, titles it and makes it full screen with Done (OK) on the navigation bar.
void StartFullScreenDialog(HWND window, LPCWSTR title);
// A visible child control of the dialog at `r` (placed later when left 1 x 1).
HWND MakeControl(HWND window, LPCWSTR kind, LPCWSTR text, DWORD style, int id, const RECT& r = RECT{0, 0, 1, 1});
std::u16string ControlText(HWND control);
