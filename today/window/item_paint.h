// Drawing the Today item's window and its buttons.
#pragma once
#include <windows.h>

// WM_PAINT of the item window.
void PaintItem();
// WM_DRAWITEM of one of the five buttons.
void DrawItemButton(const DRAWITEMSTRUCT& item);
