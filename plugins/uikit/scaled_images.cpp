// Images that keep their size on screens of other resolutions: strips stretched image by image
// (or whole, when the screen is a whole multiple of the bitmap's resolution, where stretching the
// whole strip keeps every image's edges), icons redrawn at another size, and image lists loaded
// scaled from the resolution a bitmap resource was drawn for.
#include "plugins/uikit/scaled_images.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMetresPerInchTimes100 = 3937;
constexpr int kDefaultPixelsPerMetre = 3780;  // 96 dpi

// Rounds to the nearest dpi and raises anything under 3780, 0 included, to 96. For example, 5669
// gives (566900 + 1968) / 3937 = 144.
int Dpi(int pixelsPerMetre) {
  return (std::max(pixelsPerMetre, kDefaultPixelsPerMetre) * 100 + kMetresPerInchTimes100 / 2) / kMetresPerInchTimes100;
}

int WithSign(int value, int sign) { return sign < 0 ? -value : value; }

// The other side of an image kept in proportion, rounded, with the given side's sign.
int Proportional(int given, int imageGiven, int imageOther) {
  // For example, given -32 for an image 16 wide and 24 high gives (32 * 24 + 8) / 16 = 48,
  // returned as -48.
  return WithSign((std::abs(given) * imageOther + imageGiven / 2) / imageGiven, given);
}

}  // namespace

// 96 stands until ReadScreenDpi runs, and stays if it cannot get the screen DC.
int g_screenDpiX = 96;
int g_screenDpiY = 96;

void ReadScreenDpi() {
  if (HDC screen = GetDC(nullptr)) {
    g_screenDpiX = GetDeviceCaps(screen, LOGPIXELSX);
    g_screenDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
}

// Cuts the bitmap into whole-pixel cells, so leftover pixels at the right and bottom are dropped.
// Each cell is stretched to |cx| by |cy| in a new bitmap that replaces the old one. A zero side
// follows the other in proportion, and an unchanged size returns TRUE untouched.
BOOL StretchImageStrip(HBITMAP* bitmap, int cx, int cy, int columns, int rows) {
  if (!bitmap || !*bitmap || (cx == 0 && cy == 0) || columns <= 0 || rows <= 0) return FALSE;
  BITMAP bm{};
  if (!GetObjectW(*bitmap, sizeof bm, &bm)) return FALSE;
  const int width = bm.bmWidth / columns, height = std::abs(bm.bmHeight) / rows;
  if (width <= 0 || height <= 0) return FALSE;
  if (cx == 0) cx = Proportional(cy, height, width);
  if (cy == 0) cy = Proportional(cx, width, height);
  if (cx == width && cy == height) return TRUE;
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  // Made compatible with the screen DC rather than a memory DC, so the bitmap gets the screen's
  // colour depth instead of being monochrome.
  HBITMAP stretched = CreateCompatibleBitmap(screen, std::abs(cx) * columns, std::abs(cy) * rows);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldFrom = SelectObject(from, *bitmap), oldTo = SelectObject(to, stretched);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      StretchBlt(to, c * std::abs(cx), r * std::abs(cy), std::abs(cx), std::abs(cy), from, c * width, r * height, width,
                 height, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(*bitmap);
  *bitmap = stretched;
  return TRUE;
}

// Draws the mask and the colour image separately at cx by cy and builds a new icon from them; the
// old icon is destroyed only when that succeeded.
BOOL StretchIcon(HICON* icon, int cx, int cy) {
  if (!icon || !*icon) return FALSE;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP mask = CreateCompatibleBitmap(dc, cx, cy);  // the memory DC's own, monochrome
  HBITMAP colour = CreateCompatibleBitmap(screen, cx, cy);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, mask);
  const BOOL maskDrawn = DrawIconEx(dc, 0, 0, *icon, cx, cy, 0, nullptr, DI_MASK);
  SelectObject(dc, colour);
  const BOOL imageDrawn = DrawIconEx(dc, 0, 0, *icon, cx, cy, 0, nullptr, DI_IMAGE);
  SelectObject(dc, old);
  DeleteDC(dc);
  HICON made = nullptr;
  if (maskDrawn && imageDrawn) {
    ICONINFO info{TRUE, 0, 0, mask, colour};
    made = CreateIconIndirect(&info);
  }
  DeleteObject(mask);
  DeleteObject(colour);
  if (!made) return FALSE;
  DestroyIcon(*icon);
  *icon = made;
  return TRUE;
}

// Outputs are zeroed first, so failure leaves 0. An RT_BITMAP resource begins with its
// BITMAPINFOHEADER and has no file header.
BOOL GetBitmapResourceDpi(HINSTANCE module, LPCWSTR name, int* dpiX, int* dpiY) {
  if (dpiX) *dpiX = 0;
  if (dpiY) *dpiY = 0;
  HRSRC found = FindResourceW(module, name, RT_BITMAP);
  const void* bytes = found ? LockResource(LoadResource(module, found)) : nullptr;
  if (!bytes || SizeofResource(module, found) < sizeof(BITMAPINFOHEADER)) return FALSE;
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes, sizeof header);
  if (dpiX) *dpiX = Dpi(header.biXPelsPerMeter);
  if (dpiY) *dpiY = Dpi(header.biYPelsPerMeter);
  return TRUE;
}

// Non-bitmap types and cx 0 load unchanged, as does a bitmap whose horizontal dpi matches the
// screen's.
HIMAGELIST LoadScaledImageList(HINSTANCE module, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags) {
  if (type != IMAGE_BITMAP || cx == 0) return ImageList_LoadImage(module, name, cx, grow, mask, type, flags);
  int dpiX = 0, dpiY = 0;
  if (!GetBitmapResourceDpi(module, name, &dpiX, &dpiY)) return nullptr;
  if (dpiX == g_screenDpiX) return ImageList_LoadImage(module, name, cx, grow, mask, type, flags);
  auto bitmap = static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, flags));
  if (!bitmap) return nullptr;
  BITMAP bm{};
  GetObjectW(bitmap, sizeof bm, &bm);
  // The image width inside the resource: cx 16 on a 192 dpi screen from a 96 dpi bitmap gives
  // (1536 + 96) / 192 = 8, so an 80-pixel strip holds 10 images.
  const int authored = WithSign((std::abs(cx) * dpiX + g_screenDpiX / 2) / g_screenDpiX, cx);
  const int count = authored ? bm.bmWidth / std::abs(authored) : 0;
  const int height = WithSign((std::abs(bm.bmHeight) * g_screenDpiY + dpiX / 2) / dpiX, bm.bmHeight);
  // count is 0 when that width rounds to 0 or exceeds the strip, and the call then fails.
  if (count <= 0) {
    DeleteObject(bitmap);
    return nullptr;
  }
  // 192 over 96 dpi is a whole multiple, so the strip is stretched as one piece; 144 over 96 is
  // not, so each image is stretched on its own.
  const bool wholeMultiple = g_screenDpiX % dpiX == 0;
  const BOOL stretched = wholeMultiple ? StretchImageStrip(&bitmap, std::abs(cx) * count, height, 1, 1)
                                       : StretchImageStrip(&bitmap, std::abs(cx), height, count, 1);
  UINT colours = ILC_COLOR;
  switch (bm.bmBitsPixel) {
    case 4: colours = ILC_COLOR4; break;
    case 8: colours = ILC_COLOR8; break;
    case 16: colours = ILC_COLOR16; break;
    case 24: colours = ILC_COLOR24; break;
    case 32: colours = ILC_COLOR32; break;
    default: break;
  }
  // No list is made when stretching failed, and the mask flag is set only when a mask colour was
  // given.
  HIMAGELIST list = stretched ? ImageList_Create(std::abs(cx), std::abs(height), colours | (mask != CLR_NONE ? ILC_MASK : 0),
                                                 count, grow)
                              : nullptr;
  if (list) {
    const int added = mask != CLR_NONE ? ImageList_AddMasked(list, bitmap, mask) : ImageList_Add(list, bitmap, nullptr);
    if (added < 0) {
      ImageList_Destroy(list);
      list = nullptr;
    }
  }
  // The list holds its own copy of the images, so the bitmap is freed here whether or not a list
  // was made.
  DeleteObject(bitmap);
  return list;
}
