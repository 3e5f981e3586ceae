// What only the player's build of the kit has: the device's popup-menu font, read from the
// registry, and the size of a menu row drawn with it.
#pragma once
#include <windows.h>

// A new font (the caller deletes it), or null without "System\GWE\Menu\PopFnt".
HFONT GetPopupMenuFont();
// 1 with the row's size for `text` (or no text), with room for a popup arrow when asked; 0 and
// the size left alone when the popup-menu font cannot be made.
BOOL MeasureTextFit(SIZE* size, BOOL withPopupArrow, LPCWSTR text);
