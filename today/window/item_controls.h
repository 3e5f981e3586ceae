// The window procedures of the item and of its two control classes.
#pragma once
#include <windows.h>

WNDPROC ItemButtonProc();  // "ZonbrelButton"
WNDPROC SeekBarProc();     // "ZonbrelTrack"
LRESULT CALLBACK ItemWindowProc(HWND item, UINT message, WPARAM wParam, LPARAM lParam);  // "ZonbrelToday"
