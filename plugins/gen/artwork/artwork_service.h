// CArtworkService: album art as bitmaps and icons of a requested size, found through an artwork
// source, decoded by the player and kept in the imaging service's thumbnail cache.
#pragma once
#include <string>

#include "core/interface/artwork_imaging.h"
#include "core/interface/artwork_service.h"
#include "core/interface/artwork_source.h"
#include "plugins/gen/artwork/artwork_com.h"

class CArtworkService : public CArtworkObject<IArtworkService> {
 public:
  // Holds a reference on each part.
  CArtworkService(IArtworkImaging* imaging, IArtworkSource* source);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP GetDefaultArtwork(int width, int height, HBITMAP* bitmap) override;
  STDMETHODIMP Reserved() override { return S_OK; }
  STDMETHODIMP GetThumbnailIcon(GUID mediaType, int count, const DWORD* tagIds, const WCHAR* const* values, SIZE* size,
                                HICON* icon) override;
  STDMETHODIMP GetArtworkBitmap(IMediaItem* itemOrQuery, BOOL isQuery, int width, int height, HBITMAP* bitmap) override;
  STDMETHODIMP LoadImageFile(const WCHAR* path, int width, int height, HBITMAP* bitmap) override;

 private:
  ~CArtworkService() override;
  IArtworkImaging* imaging_;
  IArtworkSource* source_;
};

HRESULT CreateArtworkService(REFIID riid, void** out);
// The player's decoding of a picture stream (PLAYER_MSG_GET_ALBUM_ART on this thread), scaled to
// fit width × height when both are given; null when it does not decode.
HBITMAP DecodeArtwork(IStream* stream, int width, int height);
// The thumbnail cache's name of a picture at a size: the key and "&d<width>.<height>".
std::u16string ThumbnailName(const WCHAR* key, int width, int height);
// The thumbnail of the picture `key` names: from the cache, or decoded and then stored there.
// `decoded` tells which. Null when there is neither.
HBITMAP CachedThumbnail(IArtworkSource* source, IArtworkImaging* imaging, const WCHAR* key, int width, int height,
                        bool* decoded);
