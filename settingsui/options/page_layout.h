// How the sheets' pages are laid out for the screen they are on. A page's template is drawn for
// the narrowest screen; on any screen its controls keep their places across the page in
// proportion, so the page spans the screen's width, and a drop-down's list is as wide as its
// longest entry, within the screen.
#pragma once
#include <windows.h>

// The procedure a sheet's page is given: `page.lParam` holds the page's own procedure, which gets
// every message once the page is laid out.
INT_PTR CALLBACK LaidOutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The same rule once, for a page hosted inside a page (a DSP module's own dialog): the window's
// controls are spread from its present width across `width`.
void SpreadAcross(HWND window, int width);
