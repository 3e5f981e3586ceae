// The options dialog's preview (its control 1035): the item's first image, recoloured as the
// options now say, scaled to fit the control with its aspect ratio kept, on white.
#pragma once
#include <windows.h>

// Message 1024 hands the preview a bitmap (lParam), which it then owns; the one it held goes.
#define WM_PREVIEW_SETBITMAP WM_USER

// Subclasses the control as the preview.
void MakePreview(HWND control);
// Loads the image afresh, recolours it and hands it to the preview.
void RefreshPreview(HWND control);
// The bitmap the preview holds now (for tests).
HBITMAP PreviewBitmap(HWND control);
