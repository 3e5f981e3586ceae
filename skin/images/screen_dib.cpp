// Screen-format DIB sections: bitmaps the skin can both blit to the screen without conversion
// and reach pixel by pixel (for shrinking and tinting), and resizing through them.
#include <cstring>
#include <vector>

#include "bitmap_helpers.h"

// Builds a DIB section in the screen's format by probing a 1×1 compatible bitmap. The probe
// supplies the bit depth, the channel masks at 16 bits, and at 2–8 bits the system palette, or
// else a grey ramp. The negative height makes the DIB top-down. StretchedCopy draws a bitmap into
// a new one of the requested size through StretchSmooth, and a 1-bit mask stays 1-bit.
// ResizeBitmap swaps the original for that copy, deleting the original only when a copy was made,
// and otherwise returns it unchanged.
HBITMAP CreateScreenDib(HDC dc, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  HBITMAP probe = CreateCompatibleBitmap(dc, 1, 1);
  if (!probe) return nullptr;
  DIBSECTION model{};
  const int got = GetObjectW(probe, sizeof model, &model);
  DeleteObject(probe);
  // A result shorter than a BITMAP means the depth could not be read. The DIBSECTION masks are
  // used only when the full structure came back.
  if (got < static_cast<int>(sizeof(BITMAP))) return nullptr;
  const int bits = model.dsBm.bmBitsPixel;

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header = {sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
  if (bits == 16) {
    // The screen's own channel layout; 5-6-5 when the model does not tell.
    DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    if (got >= static_cast<int>(sizeof(DIBSECTION)) && model.dsBitfields[0]) std::memcpy(masks, model.dsBitfields, sizeof masks);
    info.header.biCompression = BI_BITFIELDS;
    std::memcpy(info.colours, masks, sizeof masks);
  } else if (bits >= 2 && bits <= 8) {
    const int n = 1 << bits;
    std::vector<PALETTEENTRY> system(n);
    if (GetSystemPaletteEntries(dc, 0, n, system.data()) == static_cast<UINT>(n)) {
      for (int i = 0; i < n; ++i) info.colours[i] = RGBQUAD{system[i].peBlue, system[i].peGreen, system[i].peRed, 0};
    } else {
      for (int i = 0; i < n; ++i) {
        // Grey ramp example: 2 bits gives n = 4, so the entries are 0, 85, 170 and 255.
        const BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
        info.colours[i] = RGBQUAD{v, v, v, 0};
      }
    }
    info.header.biClrUsed = n;
  }
  return CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
}

HBITMAP StretchedCopy(int mode, HWND window, HBITMAP bitmap, int width, int height) {
  BITMAP bm{};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return nullptr;
  // A top-down DIB reports a negative height, so its absolute value is the row count.
  const int oldHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  HDC screen = GetDC(window);
  // A one-bit bitmap is a mask: masked copies take no other kind, so it stays one bit.
  HBITMAP resized =
      bm.bmBitsPixel == 1 ? CreateBitmap(width, height, 1, 1, nullptr) : CreateScreenDib(screen, width, height);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  if (resized && from && to) {
    HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, resized);
    StretchSmooth(mode, to, 0, 0, width, height, from, 0, 0, bm.bmWidth, oldHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  ReleaseDC(window, screen);
  // If any of the three objects failed, nothing was drawn, so a half-made result is discarded.
  if (!resized || !from || !to) {
    if (resized) DeleteObject(resized);
    return nullptr;
  }
  return resized;
}

HBITMAP ResizeBitmap(int mode, HWND window, HBITMAP bitmap, int width, int height) {
  BITMAP bm{};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return bitmap;
  const int oldHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  if (bm.bmWidth == width && oldHeight == height) return bitmap;
  HBITMAP resized = StretchedCopy(mode, window, bitmap, width, height);
  if (!resized) return bitmap;
  // On success the caller's handle is deleted, so callers must use the returned one. The same
  // handle comes back when the sizes already match or the copy failed.
  DeleteObject(bitmap);
  return resized;
}
