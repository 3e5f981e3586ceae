// The Skins page's helpers: the list of skin files this device can wear, selecting an entry by
// its text, and fitting a preview into its area.
#pragma once
#include <windows.h>

#include "settingsui/data_files.h"

// Adds the file-name part of each path (a table ended by an empty entry) whose platform suits
// this device and whose shape is the screen's, once; with `addNone`, "(None)" at the top.
void FillSkinList(HWND page, int control, const DataFilePath* paths, BOOL addNone);
// Selects the exact match of the text; an empty or unknown text clears the box.
void SelectComboString(HWND page, int control, LPCWSTR text);
// The largest rectangle of the given aspect that fits, centred; an empty one collapses to its
// centre point.
void FitRectToAspect(RECT* rect, int width, int height);
