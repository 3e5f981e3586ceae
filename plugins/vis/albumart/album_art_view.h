// The album-art view's state and the steps of its frame: the images it shows (the artwork
// service's, the web lookup's, the default files beside the player, or "No Artwork"), the
// prefetch of the next entry's image, and the trackers that decide what a frame redraws.
#pragma once
#include <windows.h>

#include <string>

#include "core/interface/vis_module.h"

struct IArtworkService;
struct IArtworkImaging;
class CArtLookup;

// The options, kept under the player's settings key for the library.
struct AlbumArtOptions {
  DWORD showMetadata = 1;
  DWORD smoothImages = 1;
  DWORD autoConnect = 0;
  DWORD downloadArt = 0;
  std::u16string serviceHost;  // where the web lookup asks
};
extern const WCHAR kArtServiceHostValue[];
extern const WCHAR kDefaultArtServiceHost[];

struct AlbumArtView {
  int started = 0;
  int result = 0;
  HBITMAP current = nullptr;
  HBITMAP reflection = nullptr;
  HBITMAP backBuffer = nullptr;
  HBITMAP trackTile = nullptr;
  HBITMAP fillTile = nullptr;
  LONG watched = -1;           // the artwork instance tag's last value
  volatile LONG refresh = 0;   // set by notify, taken by the next frame
  IArtworkService* service = nullptr;
  IArtworkImaging* imaging = nullptr;
  HBITMAP fetched = nullptr;   // handed over by the fetch worker
  CArtLookup* leftLookup = nullptr;  // a lookup the fetch started, for the frames to poll
  CArtLookup* lookup = nullptr;      // the active lookup
  bool prefetchWanted = false;
  bool prefetchTried = false;
  HBITMAP prefetched = nullptr;
  HBITMAP prefetchedReflection = nullptr;
  WCHAR prefetchedPath[260] = {};
  AlbumArtOptions options;
};

// What the last frames showed; a reset makes the next frame draw everything.
struct AlbumArtTrackers {
  unsigned frames = 0;
  int pausedOpen = -1;
  LONG positionS = -1;
  LONG lengthS = 0;
  DWORD titleHash = 0;
};

AlbumArtView& TheAlbumArtView();
AlbumArtTrackers& TheAlbumArtTrackers();
void ResetAlbumArtTrackers();

// The title's hash; an absent title hashes to 1.
DWORD AlbumArtTitleHash(const WCHAR* title);
// Whether the next entry's image is fetched ahead at this point of the item.
bool AlbumArtPrefetchDue(DWORD positionMs, DWORD lengthMs);
bool AlbumArtPanelOn(const VisModule* module, const AlbumArtView& view);
// The line height of the drawing: the DC's font height, or 14 points at the screen's dpi.
int AlbumArtLineHeight(HDC dc);
// The area the view draws in: drawRect, at (0, 0) when there is a back buffer.
RECT AlbumArtDrawArea(const VisModule* module, const AlbumArtView& view);

void ReadAlbumArtOptions(VisModule* module, AlbumArtOptions& options);

// The image for the record's entry (artwork service, web lookup, default files, "No Artwork"),
// sized for `area`. With `forPrefetch` the web is never asked. Runs on a worker thread.
HBITMAP FetchAlbumArt(VisModule* module, AlbumArtView& view, IMediaItem* item, const RECT& area, bool forPrefetch,
                      LONG* watched, CArtLookup** leftLookup);
// The artwork service's image of `item`, and its artwork instance tag.
HBITMAP ServiceAlbumArt(AlbumArtView& view, IMediaItem* item, const RECT& area, LONG* watched);
// Encoded image bytes decoded by the player for `area`.
HBITMAP DecodeAlbumArt(VisModule* module, const AlbumArtView& view, const void* bytes, DWORD count, const RECT& area);
// A square of colour 0 with `text` centred in colour 1, as large as the area's smaller side.
HBITMAP MakeTextBitmap(const VisModule* module, const WCHAR* text, const RECT& area);
// The reflection of `image` for `strip` under (or over the bottom of) `imageRect`.
HBITMAP MakeReflection(const VisModule* module, AlbumArtView& view, HBITMAP image, const RECT& imageRect,
                       const RECT& strip);

// The player's visualisation colour `index` (black without the table); colour 0 is the view's
// background.
COLORREF AlbumArtColour(const VisModule* module, int index);
// The colour of the view's text and marks: colour 1 where it reads against colour 0 (a contrast
// of 4.5:1 or more), else white or black, whichever reads better.
COLORREF AlbumArtTextColour(const VisModule* module);

// One frame into the back buffer (or the record's DC), as much of it as is due.
void DrawAlbumArtFrame(VisModule* module);
// The text of the panel, the position line and the pause mark.
void DrawAlbumArtText(VisModule* module, HDC dc, const RECT& text, const RECT& image);
void DrawAlbumArtLine(VisModule* module, HDC target, const RECT& line, HDC background, POINT offset);
void DrawAlbumArtPauseMark(VisModule* module, HDC target, const RECT& text, HDC background, POINT offset, bool paused);
// Deletes a bitmap and clears its handle.
void DropBitmap(HBITMAP& bitmap);

int AlbumArtInit(VisModule* module);
int AlbumArtRender(VisModule* module);
void AlbumArtQuit(VisModule* module);
void AlbumArtConfig(VisModule* module);
int AlbumArtHostNotify(UINT message, void* in, UINT inSize, void* out, UINT outSize);
