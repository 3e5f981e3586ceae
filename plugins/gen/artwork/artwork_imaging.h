// CArtworkImaging: the imaging service, bitmap tools on screen-format DIB sections and the
// thumbnail cache kept in the media library's service items.
#pragma once
#include "core/interface/artwork_imaging.h"
#include "medialibrary.h"
#include "plugins/gen/artwork/artwork_com.h"

class CArtworkImaging : public CArtworkObject<IArtworkImaging> {
 public:
  // Takes the library the player gives (none is allowed: the cache then holds nothing).
  explicit CArtworkImaging(IMediaLibrary* library);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP ToDib(HBITMAP source, HBITMAP* result) override;
  STDMETHODIMP FillGradient(HBITMAP dib, const TRIVERTEX* vertices, ULONG vertexCount, const GRADIENT_RECT* rects,
                            ULONG rectCount, ULONG mode) override;
  STDMETHODIMP Mirror(HBITMAP bitmap, BOOL horizontal, BOOL vertical) override;
  STDMETHODIMP Crop(HBITMAP source, const RECT* rect, HBITMAP* result) override;
  STDMETHODIMP ToIcon(HBITMAP bitmap, COLORREF maskColour, HICON* icon) override;
  STDMETHODIMP IconToBitmap(HICON icon, int width, int height, COLORREF background, HBITMAP* result) override;
  STDMETHODIMP SaveThumbnail(const WCHAR* name, HBITMAP bitmap) override;
  STDMETHODIMP LoadThumbnail(const WCHAR* name, HBITMAP* bitmap) override;

 private:
  ~CArtworkImaging() override;
  IMediaLibrary* library_;
};

// A new imaging object over the player's library, handed out as `riid`.
HRESULT CreateArtworkImaging(REFIID riid, void** out);
