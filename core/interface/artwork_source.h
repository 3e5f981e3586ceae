// The artwork source a general-purpose plug-in publishes beside the artwork service (asked for
// with PLAYER_MSG_QUERY_SERVICE and this identifier): which picture is a media item's album art,
// a short key that names it, and its bytes as a read-only stream.
#pragma once
#include <objidl.h>
#include <oleauto.h>
#include <unknwn.h>
#include <windows.h>

struct IMediaItem;

// {DBFDE51A-D3A5-4526-91EE-743C3D58D150}
DEFINE_GUID(SERVICE_ARTWORK_CACHE, 0xDBFDE51A, 0xD3A5, 0x4526, 0x91, 0xEE, 0x74, 0x3C, 0x3D, 0x58, 0xD1, 0x50);
// Answered by the streams the source hands out.
// {4ABDB8C0-CDFE-11D1-A7DE-DABB1EC0FFEE}
DEFINE_GUID(IID_FileStream, 0x4ABDB8C0, 0xCDFE, 0x11D1, 0xA7, 0xDE, 0xDA, 0xBB, 0x1E, 0xC0, 0xFF, 0xEE);

// The slots keep the service's order; keys are BSTRs and streams carry one reference, both the
// caller's.
interface IArtworkSource : public IUnknown {
  STDMETHOD(GetArtworkKey)(IMediaItem* item, BSTR* key) PURE;
  STDMETHOD(GetQueryArtworkKey)(IMediaItem* query, BSTR* key) PURE;
  STDMETHOD(OpenArtworkStream)(const WCHAR* key, IStream** stream) PURE;
  STDMETHOD(OpenItemArtwork)(IMediaItem* item, IStream** stream) PURE;
  STDMETHOD(OpenQueryArtwork)(IMediaItem* query, IStream** stream) PURE;
  // The source's library item (the playing item for null): its current picture's instance and size.
  STDMETHOD(GetArtworkInstance)(const WCHAR* source, int* instance, int* size) PURE;
  STDMETHOD(OpenArtworkInstance)(const WCHAR* source, int instance, IStream** stream) PURE;
  STDMETHOD(FindArtworkFile)(IMediaItem* item, BSTR* path) PURE;
};
