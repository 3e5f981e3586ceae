// Where the album-art view's images come from, in order: the artwork service, the web lookup
// (its cached cover at once, else a lookup the frames poll), the default image files beside the
// player, and "No Artwork". Also the reflection under the image.
#include <algorithm>
#include <vector>

#include "core/interface/artwork_imaging.h"
#include "core/interface/artwork_service.h"
#include "core/interface/player_messages.h"
#include "mediaitem.h"
#include "plugins/vis/albumart/album_art_layout.h"
#include "plugins/vis/albumart/album_art_view.h"
#include "plugins/vis/albumart/art_lookup.h"
#include "plugins/vis/vis_records.h"

namespace {

// Same tag the frame code reads; its instance is handed back through `watched`.
constexpr DWORD kTagArtworkInstance = 0x00021B5D;
// Tried in this order, in the player's folder: the JPEG first, then the GIF.
constexpr const WCHAR* kDefaultImages[] = {u"\\default_album.jpg", u"\\default_album.gif"};


// The whole file, or nothing when it cannot be opened or reads short.
std::vector<BYTE> ReadWhole(const std::u16string& path) {
  std::vector<BYTE> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  const DWORD size = GetFileSize(file, nullptr);
  // A zero-length file, or one whose size cannot be read, also gives an empty vector.
  if (size != INVALID_FILE_SIZE && size > 0) {
    bytes.resize(size);
    DWORD got = 0;
    // A short read clears the buffer rather than returning part of a file.
    if (!ReadFile(file, bytes.data(), size, &got, nullptr) || got != size) bytes.clear();
  }
  CloseHandle(file);
  return bytes;
}

HBITMAP DefaultImage(VisModule* module, const AlbumArtView& view, const RECT& area) {
  const std::u16string folder = VisProgramFolder();
  // The first file that both reads and decodes wins; an unreadable or undecodable one falls
  // through to the next.
  for (const WCHAR* name : kDefaultImages) {
    const std::vector<BYTE> bytes = ReadWhole(folder + name);
    if (bytes.empty()) continue;
    if (HBITMAP image = DecodeAlbumArt(module, view, bytes.data(), static_cast<DWORD>(bytes.size()), area)) return image;
  }
  return nullptr;
}

// The web's image of the entry: the cached cover of its album at once; otherwise the lookup is
// left for the frames to poll and nothing is answered yet.
HBITMAP WebImage(VisModule* module, AlbumArtView& view, CArtLookup** leftLookup) {
  // A null Build means no web lookup for this module, and the caller falls back to the next
  // source.
  CArtLookup* lookup = CArtLookup::Build(module, view.options.serviceHost);
  if (!lookup) return nullptr;
  if (lookup->Keyed()) {
    KeepCachedArtFor(lookup->AlbumKey());
    if (HBITMAP cached = CopyCachedArt(lookup->AlbumKey())) {
      delete lookup;
      return cached;
    }
  }
  // Any lookup left from before is deleted and replaced, so at most one waits in *leftLookup.
  delete *leftLookup;
  *leftLookup = lookup;
  return nullptr;
}

}  // namespace

HBITMAP ServiceAlbumArt(AlbumArtView& view, IMediaItem* item, const RECT& area, LONG* watched) {
  HBITMAP image = nullptr;
  // Both the service and an item are needed; GetArtworkBitmap is asked for an image of the area's
  // size.
  if (!view.service || !item) return nullptr;
  if (FAILED(view.service->GetArtworkBitmap(item, FALSE, RectWidth(area), RectHeight(area), &image)) || !image)
    return nullptr;
  LONG instance = -1;
  // The instance is recorded only after a bitmap came back, so `watched` names the artwork
  // actually shown; it is -1 when the tag cannot be read.
  if (FAILED(item->GetInt(kTagArtworkInstance, &instance))) instance = -1;
  if (watched) *watched = instance;
  return image;
}

HBITMAP DecodeAlbumArt(VisModule* module, const AlbumArtView& view, const void* bytes, DWORD count, const RECT& area) {
  // Decoding goes through the player callback; without the callback, or with no bytes, there is no
  // image.
  if (!module->playerCallback || !bytes || count == 0) return nullptr;
  PlayerAlbumArtRequest request = {sizeof request, bytes, count, 0, RectWidth(area), RectHeight(area)};
  // Scaling to the area is asked for only when the area has a size; smoothImages asks for a DIB.
  if (!RectEmpty(area)) request.flags |= ALBUM_ART_SCALE;
  if (view.options.smoothImages) request.flags |= ALBUM_ART_DIB;
  HBITMAP image = nullptr;
  module->playerCallback(PLAYER_MSG_GET_ALBUM_ART, &request, sizeof request, &image, sizeof image);
  return image;
}

HBITMAP MakeTextBitmap(const VisModule* module, const WCHAR* text, const RECT& area) {
  // A square of the area's smaller side, 300 for a 400x300 area; an empty area or a failed
  // creation falls back to 16x16.
  int side = std::min(RectWidth(area), RectHeight(area));
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = side > 0 ? CreateCompatibleBitmap(screen, side, side) : nullptr;
  if (!bitmap) {
    side = 16;
    bitmap = CreateCompatibleBitmap(screen, side, side);
  }
  if (bitmap) {
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, side, side};
    HBRUSH brush = CreateSolidBrush(AlbumArtColour(module, 0));
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SetTextColor(memory, AlbumArtTextColour(module));
    SetBkColor(memory, AlbumArtColour(module, 0));
    // Centred both ways; the vertical centring of multi-line drawing is done by hand.
    RECT measured = all;
    DrawTextW(memory, text, -1, &measured, DT_CALCRECT | DT_CENTER);
    const int textHeight = RectHeight(measured);
    RECT placed = all;
    // DT_VCENTER only centres single-line text, so the top is moved by hand: side 200 with text 32
    // high gives a top of 84.
    if (textHeight < side) placed.top = (side - textHeight) / 2;
    DrawTextW(memory, text, -1, &placed, DT_CENTER | DT_VCENTER);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Sources in order: the service, the web (skipped when prefetching or when downloadArt is off),
// the default files, then a "No Artwork" bitmap.
HBITMAP FetchAlbumArt(VisModule* module, AlbumArtView& view, IMediaItem* item, const RECT& area, bool forPrefetch,
                      LONG* watched, CArtLookup** leftLookup) {
  if (HBITMAP image = ServiceAlbumArt(view, item, area, watched)) return image;
  if (!forPrefetch && view.options.downloadArt && leftLookup)
    if (HBITMAP image = WebImage(module, view, leftLookup)) return image;
  if (HBITMAP image = DefaultImage(module, view, area)) return image;
  return MakeTextBitmap(module, u"No Artwork", area);
}

HBITMAP MakeReflection(const VisModule* module, AlbumArtView& view, HBITMAP image, const RECT& imageRect,
                       const RECT& strip) {
  const int stripWidth = RectWidth(strip), stripHeight = RectHeight(strip), imageHeight = RectHeight(imageRect);
  BITMAP bm = {};
  HBITMAP reflection = nullptr;
  if (view.imaging && image && imageHeight > 0 && GetObjectW(image, sizeof bm, &bm)) {
    const int bmHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    // The part is the bitmap's bottom rows, in the strip's share of the image: a bitmap 500 high,
    // image 300 and strip 100 give rows 333 to 500.
    const RECT part = {0, static_cast<LONG>(static_cast<long long>(bmHeight) * (imageHeight - stripHeight) / imageHeight),
                       bm.bmWidth, bmHeight};
    // A strip that starts at or below the image's bottom is apart from it; otherwise it overlaps
    // the image's bottom rows.
    const bool apart = strip.top >= imageRect.bottom;
    const COLORREF c = AlbumArtColour(module, 0);
    const COLOR16 alpha = apart ? 0xAAAA : 0xFFFF;
    const COLOR16 bottomAlpha = static_cast<COLOR16>((c >> 24) * 257);
    // Each channel is widened from 8 to 16 bits by 257 and scaled by (0xFFFF - a) / 0xFFFF; with a
    // at 0xFFFF it comes out 0.
    auto channel = [](BYTE value, COLOR16 a) { return static_cast<COLOR16>(value * 257u * (0xFFFFu - a) / 0xFFFFu); };
    bool made = SUCCEEDED(view.imaging->Crop(image, &part, &reflection)) && reflection;
    // The cropped part goes through Mirror only when the strip is apart from the image.
    if (made && apart) made = SUCCEEDED(view.imaging->Mirror(reflection, FALSE, TRUE));
    if (made) {
      TRIVERTEX v[2] = {
          {0, 0, channel(GetRValue(c), alpha), channel(GetGValue(c), alpha), channel(GetBValue(c), alpha), alpha},
          {RectWidth(part), RectHeight(part), channel(GetRValue(c), bottomAlpha), channel(GetGValue(c), bottomAlpha),
           channel(GetBValue(c), bottomAlpha), bottomAlpha}};
      // One rectangle, from vertex 0 at the top to vertex 1 at the bottom, filled vertically.
      GRADIENT_RECT r = {0, 1};
      const ULONG mode = ARTWORK_GRADIENT_UNBLENDED | GRADIENT_FILL_RECT_V;
      made = SUCCEEDED(view.imaging->FillGradient(reflection, v, 2, &r, 1, mode));
      if (made && !apart) made = SUCCEEDED(view.imaging->FillGradient(reflection, v, 2, &r, 1, mode));
    }
    if (made) return reflection;
    // A partly made reflection is freed before falling back to the plain strip.
    DropBitmap(reflection);
  }
  // Without the service's tools the strip is plain background.
  HDC screen = GetDC(nullptr);
  // A strip with no width or no height gets no bitmap, so null is returned.
  reflection = stripWidth > 0 && stripHeight > 0 ? CreateCompatibleBitmap(screen, stripWidth, stripHeight) : nullptr;
  if (reflection) {
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, reflection);
    RECT all = {0, 0, stripWidth, stripHeight};
    HBRUSH brush = CreateSolidBrush(AlbumArtColour(module, 0));
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  ReleaseDC(nullptr, screen);
  return reflection;
}
