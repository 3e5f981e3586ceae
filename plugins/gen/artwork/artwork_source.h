// CArtworkSource: the artwork source service. It keeps nothing between calls; every answer is
// found afresh from the item, the library and the files.
#pragma once
#include "core/interface/artwork_source.h"
#include "plugins/gen/artwork/artwork_com.h"

class CArtworkSource : public CArtworkObject<IArtworkSource> {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP GetArtworkKey(IMediaItem* item, BSTR* key) override;
  STDMETHODIMP GetQueryArtworkKey(IMediaItem* query, BSTR* key) override;
  STDMETHODIMP OpenArtworkStream(const WCHAR* key, IStream** stream) override;
  STDMETHODIMP OpenItemArtwork(IMediaItem* item, IStream** stream) override;
  STDMETHODIMP OpenQueryArtwork(IMediaItem* query, IStream** stream) override;
  STDMETHODIMP GetArtworkInstance(const WCHAR* source, int* instance, int* size) override;
  STDMETHODIMP OpenArtworkInstance(const WCHAR* source, int instance, IStream** stream) override;
  STDMETHODIMP FindArtworkFile(IMediaItem* item, BSTR* path) override;
};

HRESULT CreateArtworkSource(REFIID riid, void** out);
