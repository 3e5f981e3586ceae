// Module 0 of gen_omnia, the Local Content browser: its record functions, event hook and
// start-up, and the helpers that the browse window and the registered guide messages share.
#pragma once
#include <windows.h>

#include <span>

#include "plugins/gen/browser/browser_state.h"
#include "plugins/gen/gen_plugin.h"

void StartBrowser(GenModule& record);
void StopBrowser(GenModule& record);
void BrowserConfig(HWND parent);
void BrowserAbout(HWND parent);
void RunBrowserCommand(GenModule& record);
extern const GenEventHandler kBrowserEvents[6];

// Rows of the drill-down table, in stored order, before the missing categories are taken out.
const IndexRow* BrowserIndexTable();

// A colour moved away from a reference it is too close to (every channel within 24).
COLORREF SeparateColor(COLORREF colour, COLORREF reference);
// Reads the player's list colours for normal and selected rows and separates them.
void ComputeListColors();

// The small-icon image list, built from the bitmap for the icon width, with the touch margins.
HIMAGELIST BuildSmallIcons(HINSTANCE instance, int iconWidth, int iconHeight, bool touch);
// Copies the first `count` images of `from` into a new list of `cell` size, each centred.
HIMAGELIST CopyIconsIntoCells(HIMAGELIST from, int count, SIZE cell);
// Adds a picture to a list, centred in its cell, magenta transparent; its index or -1.
int AddCentredBitmap(HIMAGELIST list, HBITMAP picture, SIZE cell);
int AddCentredIcon(HIMAGELIST list, HICON icon, SIZE size);
