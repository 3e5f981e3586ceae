// The options dialog's preview (see options_preview.h). What a preview holds (the control's own
// procedure, the bitmap, freed at its end, and its transparent colour) is kept by the control's
// window handle. The image is drawn as the item draws it, its transparent colour letting the
// white ground through.
#include "options_preview.h"

#include <initializer_list>
#include <map>

#include "aspect_fit.h"
#include "bitmap_helpers.h"
#include "today_images.h"
#include "today_options.h"

namespace {

struct Held {
  WNDPROC original = nullptr;
  HBITMAP bitmap = nullptr;
  COLORREF transparent = kTodayTransparent;  // recoloured with the bitmap
};

// Previews live on the dialog's thread; one dialog shows at a time.
std::map<HWND, Held>& Previews() {
  static std::map<HWND, Held> previews;
  return previews;
}

bool Owned(HBITMAP bitmap) { return bitmap && bitmap != reinterpret_cast<HBITMAP>(-1); }

void Paint(HWND control) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  RECT client;
  GetClientRect(control, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  auto it = Previews().find(control);
  BITMAP info{};
  if (it != Previews().end() && Owned(it->second.bitmap) && GetObjectW(it->second.bitmap, sizeof info, &info)) {
    const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    const RECT fit = AspectFit(client, info.bmWidth, height);
    // As the item shows it: its transparent colour lets the ground through.
    TransparentImage(dc, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top, it->second.bitmap, 0, 0,
                     info.bmWidth, height, it->second.transparent);
  }
  EndPaint(control, &paint);
}

LRESULT CALLBACK PreviewProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = Previews().find(control);
  const WNDPROC original = it == Previews().end() ? nullptr : it->second.original;
  switch (message) {
    case WM_PREVIEW_SETBITMAP:
      if (it != Previews().end()) {
        if (Owned(it->second.bitmap)) DeleteObject(it->second.bitmap);
        it->second.bitmap = reinterpret_cast<HBITMAP>(lParam);
      }
      InvalidateRect(control, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(control, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    case WM_PAINT:
      Paint(control);
      return 0;
    case WM_DESTROY:
      if (it != Previews().end()) {
        if (Owned(it->second.bitmap)) DeleteObject(it->second.bitmap);
        Previews().erase(it);
        SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      }
      return original ? CallWindowProcW(original, control, message, wParam, lParam) : 0;
    default:
      return original ? CallWindowProcW(original, control, message, wParam, lParam)
                      : DefWindowProcW(control, message, wParam, lParam);
  }
}

}  // namespace

void MakePreview(HWND control) {
  if (!control || Previews().count(control)) return;
  Previews()[control].original = reinterpret_cast<WNDPROC>(GetWindowLongW(control, GWL_WNDPROC));
  SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewProc));
}

HBITMAP PreviewBitmap(HWND control) {
  auto it = Previews().find(control);
  return it == Previews().end() ? nullptr : it->second.bitmap;
}

void RefreshPreview(HWND control) {
  if (!control) return;
  HBITMAP bitmap = nullptr;
  for (const WCHAR* name : {kButtonsImage, kTrackbarImage, kSliderImage}) {
    if ((bitmap = LoadTodayImage(name, control))) break;
  }
  int hue = 0, saturation = 0;
  COLORREF transparent = kTodayTransparent;
  if (bitmap && WantedColourShift(&hue, &saturation)) {
    bitmap = AdjustBitmapColours(bitmap, hue, saturation);
    transparent = AdjustColour(transparent, hue, saturation);
  }
  if (auto it = Previews().find(control); it != Previews().end()) it->second.transparent = transparent;
  SendMessageW(control, WM_PREVIEW_SETBITMAP, 0, reinterpret_cast<LPARAM>(bitmap));
}
