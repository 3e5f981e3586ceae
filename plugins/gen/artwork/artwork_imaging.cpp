// The imaging service's bitmap tools. Results are new screen-format DIB sections or icons that
// the caller owns; the caller's bitmaps stay the caller's. Device contexts made on the way are
// freed on every path.
#include "plugins/gen/artwork/artwork_imaging.h"

#include <vector>

#include "core/interface/player_messages.h"
#include "plugins/gen/artwork/artwork_player.h"
#include "plugins/gen/artwork/dib_memory.h"
#include "plugins/gen/artwork/gradient_fill.h"

namespace {

// A value that the RGB macro never produces, since its high byte is set. ToIcon takes it to mean
// no transparent colour, and IconToBitmap takes it to mean no background fill.
constexpr COLORREF kNoColour = 0xFFFFFFFF;

// Runs `draw`(target DC, source DC) with the bitmaps selected into memory DCs of the screen.
template <class Draw>
bool DrawBetween(HBITMAP source, HBITMAP target, Draw draw) {
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  bool done = false;
  if (from && to) {
    // A bitmap can be selected into only one DC at a time, so source and target must be different
    // bitmaps. `draw` runs only when both selections succeed.
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, target);
    if (oldFrom && oldTo) done = draw(to, from);
    // The old objects go back in before DeleteDC, so both bitmaps come out deselected and the
    // caller can use or delete them afterwards.
    if (oldFrom) SelectObject(from, oldFrom);
    if (oldTo) SelectObject(to, oldTo);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  ReleaseDC(nullptr, screen);
  return done;
}

HBITMAP NewScreenDib(int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP made = CreateScreenFormatDib(screen, width, height);
  ReleaseDC(nullptr, screen);
  return made;
}

bool SizeOf(HBITMAP bitmap, int* width, int* height) {
  BITMAP bm{};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return false;
  *width = bm.bmWidth;
  *height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  return *width > 0 && *height > 0;
}

// The mask of an icon: set where the picture shows the transparent colour, clear elsewhere.
HBITMAP MaskOf(HBITMAP picture, int width, int height, COLORREF transparent) {
  // A monochrome bitmap. BLACKNESS first makes every pixel opaque, so with kNoColour the whole
  // icon shows.
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  if (!mask) return nullptr;
  DrawBetween(picture, mask, [&](HDC to, HDC from) {
    PatBlt(to, 0, 0, width, height, BLACKNESS);
    if (transparent == kNoColour) return true;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((GetPixel(from, x, y) & 0xFFFFFF) == (transparent & 0xFFFFFF)) SetPixel(to, x, y, RGB(255, 255, 255));
    return true;
  });
  return mask;
}

}  // namespace

// The object keeps the reference it is given (which may be null) and releases it in the
// destructor.
CArtworkImaging::CArtworkImaging(IMediaLibrary* library) : library_(library) {}
CArtworkImaging::~CArtworkImaging() {
  if (library_) library_->Release();
}

STDMETHODIMP CArtworkImaging::QueryInterface(REFIID riid, void** object) {
  return Answer(riid, object, {SERVICE_ARTWORK_IMAGE});
}

STDMETHODIMP CArtworkImaging::ToDib(HBITMAP source, HBITMAP* result) {
  if (!source || !result) return E_FAIL;
  *result = nullptr;
  DIBSECTION section{};
  // The source is handed back as the result itself. A caller that frees the result must first
  // check that it is not its own bitmap.
  if (WritableDib(source, &section)) {
    *result = source;
    return S_OK;
  }
  int width = 0, height = 0;
  if (!SizeOf(source, &width, &height)) return E_FAIL;
  HBITMAP copy = NewScreenDib(width, height);
  if (!copy) return E_FAIL;
  if (!DrawBetween(source, copy, [&](HDC to, HDC from) { return BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY) != FALSE; })) {
    DeleteObject(copy);
    return E_FAIL;
  }
  *result = copy;
  return S_OK;
}

STDMETHODIMP CArtworkImaging::FillGradient(HBITMAP dib, const TRIVERTEX* vertices, ULONG vertexCount,
                                           const GRADIENT_RECT* rects, ULONG rectCount, ULONG mode) {
  DibMemory memory;
  if (!DibMemoryOf(dib, &memory)) return E_FAIL;
  return FillGradientRects(memory, vertices, vertexCount, rects, rectCount, mode) ? S_OK : E_FAIL;
}

STDMETHODIMP CArtworkImaging::Mirror(HBITMAP bitmap, BOOL horizontal, BOOL vertical) {
  int width = 0, height = 0;
  if (!bitmap || !SizeOf(bitmap, &width, &height)) return E_FAIL;
  // With no axis to flip, the bitmap is left untouched.
  if (!horizontal && !vertical) return S_OK;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = dc ? SelectObject(dc, bitmap) : nullptr;
  if (old) {
    // A negative extent from the last row or column flips the picture in place. For example, with
    // width 4 and horizontal set, the destination starts at x=3 with extent -4, so source column 0
    // lands on column 3.
    StretchBlt(dc, horizontal ? width - 1 : 0, vertical ? height - 1 : 0, horizontal ? -width : width,
               vertical ? -height : height, dc, 0, 0, width, height, SRCCOPY);
    SelectObject(dc, old);
  }
  if (dc) DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return S_OK;
}

STDMETHODIMP CArtworkImaging::Crop(HBITMAP source, const RECT* rect, HBITMAP* result) {
  if (!result) return E_FAIL;
  *result = nullptr;
  if (!source || !rect) return E_FAIL;
  // For example, {10,20,74,84} gives a 64x64 part copied from (10,20) of the source.
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (width < 1 || height < 1) return E_FAIL;
  HBITMAP part = NewScreenDib(width, height);
  if (!part) return E_FAIL;
  if (!DrawBetween(source, part, [&](HDC to, HDC from) {
        return BitBlt(to, 0, 0, width, height, from, rect->left, rect->top, SRCCOPY) != FALSE;
      })) {
    DeleteObject(part);
    return E_FAIL;
  }
  *result = part;
  return S_OK;
}

STDMETHODIMP CArtworkImaging::ToIcon(HBITMAP bitmap, COLORREF maskColour, HICON* icon) {
  if (!icon) return E_POINTER;
  *icon = nullptr;
  if (!bitmap) return E_POINTER;
  int width = 0, height = 0;
  if (!SizeOf(bitmap, &width, &height)) return E_FAIL;
  // The mask is made before the colour bitmap, and it is deleted on every path that follows.
  HBITMAP mask = MaskOf(bitmap, width, height, maskColour);
  if (!mask) return E_FAIL;
  HBITMAP colour = bitmap;
  if (maskColour != kNoColour) {
    // Transparent pixels draw black in the picture, so the mask's AND and the picture's XOR
    // leave the background as it was there.
    colour = NewScreenDib(width, height);
    if (colour)
      DrawBetween(bitmap, colour, [&](HDC to, HDC from) {
        BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
            if ((GetPixel(from, x, y) & 0xFFFFFF) == (maskColour & 0xFFFFFF)) SetPixel(to, x, y, RGB(0, 0, 0));
        return true;
      });
  }
  // If the black-keyed copy could not be made, no icon is created and the method returns E_FAIL.
  if (colour) {
    // CreateIconIndirect makes its own copies of the mask and colour bitmaps, which is why both
    // can be deleted right after.
    ICONINFO info{TRUE, 0, 0, mask, colour};
    *icon = CreateIconIndirect(&info);
  }
  // The caller's bitmap is never deleted; only the black-keyed copy is.
  if (colour && colour != bitmap) DeleteObject(colour);
  DeleteObject(mask);
  return *icon ? S_OK : E_FAIL;
}

STDMETHODIMP CArtworkImaging::IconToBitmap(HICON icon, int width, int height, COLORREF background, HBITMAP* result) {
  if (!result) return E_FAIL;
  *result = nullptr;
  if (!icon || width <= 0 || height <= 0) return E_FAIL;
  HDC screen = GetDC(nullptr);
  // Unlike the other tools, this makes a screen-compatible bitmap rather than a DIB section.
  HBITMAP made = CreateCompatibleBitmap(screen, width, height);
  HDC dc = made ? CreateCompatibleDC(screen) : nullptr;
  HGDIOBJ old = dc ? SelectObject(dc, made) : nullptr;
  bool drawn = false;
  if (old) {
    // With kNoColour there is no fill, and the pixels not covered by the icon keep whatever the
    // new bitmap holds.
    if (background != kNoColour) {
      HBRUSH brush = CreateSolidBrush(background);
      RECT all{0, 0, width, height};
      FillRect(dc, &all, brush);
      DeleteObject(brush);
    }
    // A width and height of 0 draw the icon at its own size at the top left. It is not stretched
    // to width x height.
    drawn = DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL) != FALSE;
    SelectObject(dc, old);
  }
  if (dc) DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  if (!drawn) {
    if (made) DeleteObject(made);
    return E_FAIL;
  }
  *result = made;
  return S_OK;
}

HRESULT CreateArtworkImaging(REFIID riid, void** out) {
  IMediaLibrary* library = nullptr;
  // The library is asked for only while a player is present, and a negative answer leaves it null.
  // If no interface is taken, HandOut frees the new object, and its destructor then releases this
  // library reference.
  if (ArtworkHasPlayer() && CallArtworkPlayer(PLAYER_MSG_GET_MEDIA_LIBRARY, nullptr, 0, &library, sizeof library) < 0)
    library = nullptr;
  return HandOut(new CArtworkImaging(library), riid, out);
}
