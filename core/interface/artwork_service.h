// The artwork service a general-purpose plug-in publishes through the event hooks (asked for
// with PLAYER_MSG_QUERY_SERVICE and this identifier): it turns a media item's album art into a
// bitmap of a requested size. The visualisation host's album-art view draws what it makes.
#pragma once
#include <unknwn.h>
#include <windows.h>

struct IMediaItem;

// {9D07785D-A43D-4E55-8873-F11323B284C4}
DEFINE_GUID(SERVICE_ARTWORK, 0x9D07785D, 0xA43D, 0x4E55, 0x88, 0x73, 0xF1, 0x13, 0x23, 0xB2, 0x84, 0xC4);

// The slots keep the service's order; bitmaps and icons handed out belong to the caller.
interface IArtworkService : public IUnknown {
  STDMETHOD(GetDefaultArtwork)(int width, int height, HBITMAP* bitmap) PURE;
  STDMETHOD(Reserved)() PURE;
  STDMETHOD(GetThumbnailIcon)(GUID mediaType, int count, const DWORD* tagIds, const WCHAR* const* values, SIZE* size,
                              HICON* icon) PURE;
  // The item's art (or the first result's, for a query item); width and height 0 keep its size.
  STDMETHOD(GetArtworkBitmap)(IMediaItem* itemOrQuery, BOOL isQuery, int width, int height, HBITMAP* bitmap) PURE;
  STDMETHOD(LoadImageFile)(const WCHAR* path, int width, int height, HBITMAP* bitmap) PURE;
};
