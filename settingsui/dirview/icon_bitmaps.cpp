// Icon cells at another size: plain stretching (no smoothing), so that the transparent colour of
// a cell stays exactly that colour.
#include "settingsui/dirview/icon_bitmaps.h"

// Each cell is stretched from its own source rectangle to its own target, so the strip keeps its
// cell grid.
BOOL ScaleBitmapCells(HBITMAP* bitmap, int width, int height, int columns, int rows) {
  if (!bitmap || !*bitmap || columns <= 0 || rows <= 0) return FALSE;
  BITMAP info{};
  if (!GetObjectW(*bitmap, sizeof info, &info)) return FALSE;
  const int cellWidth = info.bmWidth / columns, cellHeight = info.bmHeight / rows;
  if (cellWidth <= 0 || cellHeight <= 0) return FALSE;
  if (width == 0 && height == 0) return TRUE;
  // Half the divisor is added before dividing, which rounds to nearest. For example, 16 by 12
  // cells asked for height 24 give width (768 + 12) / 24 = 32.
  if (width == 0) width = (height * cellWidth * 2 + cellHeight) / (2 * cellHeight);
  if (height == 0) height = (width * cellHeight * 2 + cellWidth) / (2 * cellWidth);
  // Same size as before: nothing is made.
  if (width == cellWidth && height == cellHeight) return TRUE;
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HBITMAP scaled = CreateCompatibleBitmap(screen, width * columns, height * rows);
  ReleaseDC(nullptr, screen);
  BOOL ok = FALSE;
  if (from && to && scaled) {
    HGDIOBJ oldFrom = SelectObject(from, *bitmap), oldTo = SelectObject(to, scaled);
    ok = TRUE;
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column)
        ok &= StretchBlt(to, column * width, row * height, width, height, from, column * cellWidth, row * cellHeight,
                         cellWidth, cellHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  // On failure *bitmap is left as it was and still belongs to the caller; on success the old
  // bitmap is deleted and replaced.
  if (!ok) {
    if (scaled) DeleteObject(scaled);
    return FALSE;
  }
  DeleteObject(*bitmap);
  *bitmap = scaled;
  return TRUE;
}

BOOL MakeIconBitmap(HICON* icon, int width, int height) {
  if (!icon || !*icon || width <= 0 || height <= 0) return FALSE;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The mask is a one-bit bitmap; the icon's mask and colour parts are each drawn at the new size.
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  BOOL ok = dc && mask && colour;
  if (ok) {
    HGDIOBJ old = SelectObject(dc, mask);
    ok &= DrawIconEx(dc, 0, 0, *icon, width, height, 0, nullptr, DI_MASK);
    SelectObject(dc, colour);
    ok &= DrawIconEx(dc, 0, 0, *icon, width, height, 0, nullptr, DI_IMAGE);
    SelectObject(dc, old);
  }
  HICON made = nullptr;
  if (ok) {
    ICONINFO parts{};
    parts.fIcon = TRUE;
    parts.hbmMask = mask;
    parts.hbmColor = colour;
    made = CreateIconIndirect(&parts);
  }
  // CreateIconIndirect copies the bitmaps, so both are freed whether or not the icon was made.
  if (dc) DeleteDC(dc);
  if (mask) DeleteObject(mask);
  if (colour) DeleteObject(colour);
  if (!made) return FALSE;
  // The old icon is destroyed only once the new one exists.
  DestroyIcon(*icon);
  *icon = made;
  return TRUE;
}
