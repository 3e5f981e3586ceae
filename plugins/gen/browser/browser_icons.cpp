// The browser's image lists: the small icons from the library's bitmap strips (one strip per icon
// size), widened by the touch margins, the album-thumbnail cells, and the pictures added to them
// centred in their cells with magenta as the transparent colour.
#include <commctrl.h>

#include <algorithm>

#include "plugins/gen/browser/browser_module.h"
#include "plugins/gen/browser/browser_state.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A strip of `count` cells of `cell` size filled with magenta, for drawing images into.
HBITMAP MagentaStrip(HDC dc, SIZE cell, int count) {
  HDC screen = GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, cell.cx * count, cell.cy);
  ReleaseDC(nullptr, screen);
  if (!strip) return nullptr;
  HGDIOBJ old = SelectObject(dc, strip);
  HBRUSH magenta = CreateSolidBrush(kMagenta);
  RECT all{0, 0, cell.cx * count, cell.cy};
  FillRect(dc, &all, magenta);
  DeleteObject(magenta);
  SelectObject(dc, old);
  return strip;
}

// A new list of `cell` size holding the first `count` images of `from`, each drawn at `at` (or
// centred when `at` is null).
HIMAGELIST CopyIcons(HIMAGELIST from, int count, SIZE cell, const POINT* at) {
  int cx = 0, cy = 0;
  ImageList_GetIconSize(from, &cx, &cy);
  count = std::min(count, ImageList_GetImageCount(from));
  if (count <= 0 || cell.cx <= 0 || cell.cy <= 0) return nullptr;
  HIMAGELIST list = ImageList_Create(cell.cx, cell.cy, ILC_COLOR16 | ILC_MASK, count, 4);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP strip = list ? MagentaStrip(dc, cell, count) : nullptr;
  if (strip) {
    HGDIOBJ old = SelectObject(dc, strip);
    const POINT offset = at ? *at : POINT{std::max(0, (cell.cx - cx) / 2), std::max(0, (cell.cy - cy) / 2)};
    for (int i = 0; i < count; ++i) ImageList_Draw(from, i, dc, i * cell.cx + offset.x, offset.y, ILD_TRANSPARENT);
    SelectObject(dc, old);
    ImageList_AddMasked(list, strip, kMagenta);
    DeleteObject(strip);
  }
  DeleteDC(dc);
  return list;
}

}  // namespace

HIMAGELIST BuildSmallIcons(HINSTANCE instance, int iconWidth, int iconHeight, bool touch) {
  const int bitmap = iconWidth < 21 ? 105 : iconWidth < 32 ? 108 : 107;
  HIMAGELIST plain = ImageList_LoadImageW(instance, MAKEINTRESOURCEW(bitmap), iconWidth, 4, kMagenta, IMAGE_BITMAP, 0);
  if (!plain) return nullptr;
  ImageList_SetOverlayImage(plain, 11, 1);
  if (!touch) return plain;
  // Finger rows: a quarter of the width left and right, half the height above and below.
  const SIZE cell{iconWidth + iconWidth / 2, iconHeight * 2};
  const POINT at{iconWidth / 4, iconHeight / 2};
  HIMAGELIST wide = CopyIcons(plain, ImageList_GetImageCount(plain), cell, &at);
  if (!wide) return plain;
  ImageList_Destroy(plain);
  ImageList_SetOverlayImage(wide, 11, 1);
  return wide;
}

HIMAGELIST CopyIconsIntoCells(HIMAGELIST from, int count, SIZE cell) { return CopyIcons(from, count, cell, nullptr); }

int AddCentredBitmap(HIMAGELIST list, HBITMAP picture, SIZE cell) {
  BITMAP info{};
  if (!list || !picture || !GetObjectW(picture, sizeof info, &info)) return -1;
  HDC dc = CreateCompatibleDC(nullptr), from = CreateCompatibleDC(nullptr);
  HBITMAP strip = MagentaStrip(dc, cell, 1);
  int index = -1;
  if (strip) {
    HGDIOBJ oldTo = SelectObject(dc, strip), oldFrom = SelectObject(from, picture);
    const int width = std::min<int>(info.bmWidth, cell.cx), height = std::min<int>(std::abs(info.bmHeight), cell.cy);
    BitBlt(dc, (cell.cx - width) / 2, (cell.cy - height) / 2, width, height, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(dc, oldTo);
    index = ImageList_AddMasked(list, strip, kMagenta);
    DeleteObject(strip);
  }
  DeleteDC(from);
  DeleteDC(dc);
  return index;
}

int AddCentredIcon(HIMAGELIST list, HICON icon, SIZE size) {
  int cx = 0, cy = 0;
  if (!list || !icon || !ImageList_GetIconSize(list, &cx, &cy)) return -1;
  const SIZE cell{cx, cy};
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP strip = MagentaStrip(dc, cell, 1);
  int index = -1;
  if (strip) {
    HGDIOBJ old = SelectObject(dc, strip);
    const int width = std::min<int>(size.cx, cx), height = std::min<int>(size.cy, cy);
    DrawIconEx(dc, (cx - width) / 2, (cy - height) / 2, icon, width, height, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
    index = ImageList_AddMasked(list, strip, kMagenta);
    DeleteObject(strip);
  }
  DeleteDC(dc);
  return index;
}
