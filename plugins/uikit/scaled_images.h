// Drawing that stays right on screens of different resolution: image strips and icons stretched,
// the resolution a bitmap resource was drawn for, image lists scaled to the screen, and
// rectangles and polylines that keep a wide pen inside the given lines.
#pragma once
#include <windows.h>
#include <commctrl.h>

BOOL StretchImageStrip(HBITMAP* bitmap, int cx, int cy, int columns, int rows);
BOOL StretchIcon(HICON* icon, int cx, int cy);
BOOL GetBitmapResourceDpi(HINSTANCE module, LPCWSTR name, int* dpiX, int* dpiY);
HIMAGELIST LoadScaledImageList(HINSTANCE module, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags);

// The screen resolution the library drew its images for, read once at its start.
void ReadScreenDpi();
extern int g_screenDpiX;
extern int g_screenDpiY;

BOOL RectangleInset(HDC dc, int left, int top, int right, int bottom, int penWidth);
BOOL RectangleBorder(HDC dc, int left, int top, int right, int bottom);
BOOL RectanglePen(HDC dc, int left, int top, int right, int bottom);

// PolylineAligned's alignment bits.
#define KIT_LINE_RIGHT 0x10
#define KIT_LINE_LEFT 0x20
#define KIT_LINE_BELOW 0x40
#define KIT_LINE_ABOVE 0x80
BOOL PolylineAligned(HDC dc, const POINT* points, int count, DWORD alignment, int penWidth);
BOOL PolylineBorder(HDC dc, const POINT* points, int count, DWORD alignment);
BOOL PolylinePen(HDC dc, const POINT* points, int count, DWORD alignment);
