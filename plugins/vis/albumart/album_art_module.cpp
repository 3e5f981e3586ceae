// The album-art view's record and its Init, Quit, notify and options: Init takes the services and
// a back buffer for the item the host opened and applies an image fetched ahead for it; the
// getter moves the high-resolution default image into place on large screens.
#include <algorithm>
#include <cwchar>

#include "core/interface/artwork_imaging.h"
#include "core/interface/artwork_service.h"
#include "core/interface/player_messages.h"
#include "plugins/vis/albumart/album_art_layout.h"
#include "plugins/vis/albumart/album_art_view.h"
#include "plugins/vis/albumart/art_lookup.h"
#include "plugins/vis/vis_records.h"

// Registry value name that ReadHost reads.
const WCHAR kArtServiceHostValue[] = u"artServiceHost";
// Host used when that value is missing, not a string, or empty.
const WCHAR kDefaultArtServiceHost[] = u"albumart.kestrane.com";

namespace {

constexpr UINT kNotifyArtworkChanged = 8202;

// The module record is built once during static initialisation; its userData points at the shared
// view.
VisModule g_albumArtModule = [] {
  VisModule record =
      VisRecordTemplate(u"Album Art (v3.5)", 0x0EFF, AlbumArtConfig, AlbumArtInit, AlbumArtRender, AlbumArtQuit);
  record.notify = AlbumArtHostNotify;
  record.userData = &TheAlbumArtView();
  return record;
}();

// On a screen whose smaller side reaches 320 (or whose larger reaches 640) the high-resolution
// default image replaces the plain one; either way it is used up.
void PlaceHighResolutionDefault() {
  const std::u16string folder = VisProgramFolder();
  const std::u16string hidpi = folder + u"\\default_album_hidpi.jpg";
  // Works only while the high-resolution file exists; it is deleted afterwards, so later calls do
  // nothing.
  if (GetFileAttributesW(hidpi.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // s is the smaller side, or half the larger when that is bigger: 1920x1080 gives 1080 and
  // copies; 600x200 gives 300 and keeps the plain image.
  const int s = std::max(std::min(w, h), std::max(w, h) / 2);
  // With FALSE as the last argument the copy overwrites an existing plain image.
  if (s > 319) CopyFileW(hidpi.c_str(), (folder + u"\\default_album.jpg").c_str(), FALSE);
  DeleteFileW(hidpi.c_str());
}

template <class Interface>
void ReleaseInto(Interface*& held) {
  if (held) held->Release();
  held = nullptr;
}

template <class Interface>
Interface* QueryService(VisModule* module, const GUID& id) {
  Interface* service = nullptr;
  // A negative callback result means the service is not offered, and null is returned.
  if (!module->playerCallback) return nullptr;
  if (module->playerCallback(PLAYER_MSG_QUERY_SERVICE, const_cast<GUID*>(&id), sizeof(GUID), &service, sizeof service) < 0)
    return nullptr;
  return service;
}

void DropPrefetch(AlbumArtView& view) {
  DropBitmap(view.prefetched);
  DropBitmap(view.prefetchedReflection);
  view.prefetchedPath[0] = 0;
}

// A prefetched image for the entry now opened becomes the current one at once.
void ApplyPrefetch(VisModule* module, AlbumArtView& view) {
  if (!view.prefetched) return;
  // The prefetched image is kept only for the same path, compared without regard to case; any
  // other path drops it.
  if (!module->currentPath || _wcsicmp(view.prefetchedPath, module->currentPath) != 0) {
    DropPrefetch(view);
    return;
  }
  DropBitmap(view.current);
  DropBitmap(view.reflection);
  // Ownership moves to current, and the prefetched fields are cleared so the bitmaps are not freed
  // twice.
  view.current = view.prefetched;
  view.reflection = view.prefetchedReflection;
  view.prefetched = view.prefetchedReflection = nullptr;
  view.prefetchedPath[0] = 0;
  // The image is drawn at once, then the trackers are reset so the next frame is drawn in full,
  // and watched is cleared to -1.
  DrawAlbumArtFrame(module);
  ResetAlbumArtTrackers();
  view.watched = -1;
}

}  // namespace

AlbumArtView& TheAlbumArtView() {
  // Function-local statics: one view and one set of trackers shared by every file, built on first
  // use.
  static AlbumArtView view;
  return view;
}

AlbumArtTrackers& TheAlbumArtTrackers() {
  static AlbumArtTrackers trackers;
  return trackers;
}

void ResetAlbumArtTrackers() { TheAlbumArtTrackers() = AlbumArtTrackers(); }

// The shift cycles through 0 to 15 per character. The result is never 0: null gives 1, h equal to
// k gives 1, otherwise h^k is non-zero. "ab" gives 97 ^ (98 << 1) = 165 with k = 2, so the result
// is 167.
DWORD AlbumArtTitleHash(const WCHAR* title) {
  if (!title) return 1;
  DWORD h = 0, k = 0;
  for (const WCHAR* c = title; *c; ++c) {
    h ^= static_cast<DWORD>(*c) << k;
    k = (k + 1) % 16;
  }
  return h == k ? 1 : h ^ k;
}

// Due once a track of at least 10000 ms has played past half its length or a minute, whichever
// comes sooner: after 60000 ms for a 300000 ms track, and after 10000 ms for a 20000 ms one.
bool AlbumArtPrefetchDue(DWORD positionMs, DWORD lengthMs) {
  return lengthMs > 9999 && positionMs != 0 && positionMs > std::min<DWORD>(lengthMs / 2, 60000);
}

bool AlbumArtPanelOn(const VisModule* module, const AlbumArtView& view) {
  // The panel shows only in full screen, and only with showMetadata on.
  return (module->playerState & VIS_STATE_FULLSCREEN) && view.options.showMetadata;
}

int AlbumArtLineHeight(HDC dc) {
  TEXTMETRICW metrics = {};
  // When the DC has no usable text metrics, the height falls back to 14 pixels at 96 dpi scaled to
  // the screen's dpi, so 21 at 144 dpi.
  if (dc && GetTextMetricsW(dc, &metrics) && metrics.tmHeight > 0) return metrics.tmHeight;
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return 14 * dpi / 96;
}

RECT AlbumArtDrawArea(const VisModule* module, const AlbumArtView& view) {
  RECT area = module->drawRect;
  // With a back buffer, drawing starts at 0,0 in the buffer, so the area is moved to the origin.
  if (view.backBuffer) OffsetRect(&area, -area.left, -area.top);
  return area;
}

void DropBitmap(HBITMAP& bitmap) {
  if (bitmap) DeleteObject(bitmap);
  bitmap = nullptr;
}

VisModule* GetAlbumArtModule(int index) {
  // Runs on every call, whatever index is asked for.
  PlaceHighResolutionDefault();
  return index == 0 ? &g_albumArtModule : nullptr;
}

int AlbumArtInit(VisModule* module) {
  AlbumArtView& view = TheAlbumArtView();
  // An item without a path fails Init with -1.
  if (!module->currentPath || !*module->currentPath) return -1;
  ResetAlbumArtTrackers();
  // Whatever an earlier item left goes; an image fetched ahead waits for ApplyPrefetch.
  DropBitmap(view.current);
  DropBitmap(view.reflection);
  DropBitmap(view.fetched);
  DropBitmap(view.backBuffer);
  DropBitmap(view.trackTile);
  DropBitmap(view.fillTile);
  view.started = 0;
  view.result = 0;
  view.watched = -1;
  view.refresh = 0;
  view.prefetchWanted = false;
  view.prefetchTried = false;
  ReadAlbumArtOptions(module, view.options);
  const RECT& area = module->drawRect;
  // The back buffer matches drawRect's size; if it cannot be made, Init fails before the services
  // are queried.
  view.backBuffer = CreateCompatibleBitmap(module->hdc, RectWidth(area), RectHeight(area));
  if (!view.backBuffer) return -1;
  delete view.lookup;
  view.lookup = nullptr;
  delete view.leftLookup;
  view.leftLookup = nullptr;
  // Services from an earlier Init are released before they are queried again, so each is held
  // once.
  ReleaseInto(view.service);
  ReleaseInto(view.imaging);
  view.service = QueryService<IArtworkService>(module, SERVICE_ARTWORK);
  view.imaging = QueryService<IArtworkImaging>(module, SERVICE_ARTWORK_IMAGE);
  // Comes last because it draws a frame, which needs the back buffer, the options and the
  // services.
  ApplyPrefetch(module, view);
  return 0;
}

// The prefetched bitmaps are left alone, so a following Init can still apply them.
void AlbumArtQuit(VisModule*) {
  AlbumArtView& view = TheAlbumArtView();
  DropBitmap(view.current);
  DropBitmap(view.reflection);
  DropBitmap(view.fetched);
  DropBitmap(view.backBuffer);
  DropBitmap(view.trackTile);
  DropBitmap(view.fillTile);
  delete view.lookup;
  view.lookup = nullptr;
  delete view.leftLookup;
  view.leftLookup = nullptr;
  ReleaseInto(view.service);
  ReleaseInto(view.imaging);
  view.started = 0;
}

int AlbumArtHostNotify(UINT message, void*, UINT, void*, UINT) {
  // Only the artwork-changed message sets the refresh flag, which the next frame's TakeRefresh
  // clears; every message gets -1.
  if (message == kNotifyArtworkChanged) InterlockedExchange(&TheAlbumArtView().refresh, 1);
  return -1;
}
