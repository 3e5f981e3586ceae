// Bitmaps of icon cells at the size a screen needs: a strip of cells stretched cell by cell, and
// an icon drawn again at another size. The folder tree's and the settings pages' images use them.
#pragma once
#include <windows.h>

// Replaces *bitmap (columns by rows equal cells) by one whose cells are width by height (a zero
// width or height keeps the cell's aspect ratio, rounded). TRUE when nothing needed changing or
// the new bitmap was made.
BOOL ScaleBitmapCells(HBITMAP* bitmap, int width, int height, int columns, int rows);
// Replaces *icon by the same icon drawn at width by height; TRUE on success.
BOOL MakeIconBitmap(HICON* icon, int width, int height);
