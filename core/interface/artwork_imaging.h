// The imaging service a general-purpose plug-in publishes beside the artwork service (asked for
// with PLAYER_MSG_QUERY_SERVICE and this identifier): bitmap tools for DIB sections in the
// screen's format and a thumbnail cache kept in the media library.
#pragma once
#include <unknwn.h>
#include <windows.h>

// {900D5DFF-ED1F-419F-BD47-EF84DB75EBA9}
DEFINE_GUID(SERVICE_ARTWORK_IMAGE, 0x900D5DFF, 0xED1F, 0x419F, 0xBD, 0x47, 0xEF, 0x84, 0xDB, 0x75, 0xEB, 0xA9);

// FillGradient's mode: 0 horizontal, 1 vertical, with this bit the colours are written as given.
#define ARTWORK_GRADIENT_UNBLENDED 0x1000000

// The slots keep the service's order; bitmaps and icons handed out belong to the caller.
interface IArtworkImaging : public IUnknown {
  // The source itself when it is a writable 24-bit or 565 DIB section, else a new copy that is.
  STDMETHOD(ToDib)(HBITMAP source, HBITMAP* result) PURE;
  STDMETHOD(FillGradient)(HBITMAP dib, const TRIVERTEX* vertices, ULONG vertexCount, const GRADIENT_RECT* rects,
                          ULONG rectCount, ULONG mode) PURE;
  STDMETHOD(Mirror)(HBITMAP bitmap, BOOL horizontal, BOOL vertical) PURE;
  STDMETHOD(Crop)(HBITMAP source, const RECT* rect, HBITMAP* result) PURE;
  STDMETHOD(ToIcon)(HBITMAP bitmap, COLORREF maskColour, HICON* icon) PURE;
  STDMETHOD(IconToBitmap)(HICON icon, int width, int height, COLORREF background, HBITMAP* result) PURE;
  STDMETHOD(SaveThumbnail)(const WCHAR* name, HBITMAP bitmap) PURE;
  STDMETHOD(LoadThumbnail)(const WCHAR* name, HBITMAP* bitmap) PURE;
};
