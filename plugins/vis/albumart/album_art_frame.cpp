// One frame of the album-art view: a finished web lookup's image taken in, a changed artwork
// instance fetched again, then only what is due drawn: the image with its reflection, the text,
// the copy to the screen, the position line and the pause mark.
#include <algorithm>

#include "core/interface/artwork_imaging.h"
#include "core/interface/player_messages.h"
#include "mediaitem.h"
#include "plugins/vis/albumart/album_art_layout.h"
#include "plugins/vis/albumart/album_art_view.h"
#include "plugins/vis/albumart/art_lookup.h"

namespace {

// Tag whose integer, read through GetInt, is compared with view.watched to tell whether the
// artwork instance has changed.
constexpr DWORD kTagArtworkInstance = 0x00021B5D;

// Dropping the reflection together with the old image makes the next full frame build a reflection
// for the new one.
void ReplaceImage(AlbumArtView& view, HBITMAP image) {
  DropBitmap(view.current);
  DropBitmap(view.reflection);
  view.current = image;
}

// A finished lookup's bytes become the image (and the album's cached cover); true when it did.
bool TakeLookup(VisModule* module, AlbumArtView& view, const RECT& imageArea) {
  // Nothing happens until Poll reports the lookup finished; the autoConnect option is passed
  // through to it.
  if (!view.lookup || !view.lookup->Poll(view.options.autoConnect != 0)) return false;
  HBITMAP image = nullptr;
  if (!view.lookup->Failed() && !view.lookup->Bytes().empty()) {
    const std::vector<BYTE>& bytes = view.lookup->Bytes();
    image = DecodeAlbumArt(module, view, bytes.data(), static_cast<DWORD>(bytes.size()), imageArea);
    // Only a lookup with an album key caches the decoded image, so WebImage can answer that album
    // at once next time.
    if (image && view.lookup->Keyed()) CacheArt(view.lookup->AlbumKey(), image);
  }
  // The lookup is deleted whether it brought an image or not, so a failed one is never polled
  // again.
  delete view.lookup;
  view.lookup = nullptr;
  if (!image) return false;
  ReplaceImage(view, image);
  return true;
}

// After a notify: a changed artwork instance asks the service again; an unchanged one only
// redraws the text.
bool TakeRefresh(VisModule* module, AlbumArtView& view, const RECT& imageArea) {
  // InterlockedExchange reads and clears the flag set by AlbumArtHostNotify in one step, so a
  // notify arriving meanwhile is kept for the next frame.
  if (!InterlockedExchange(&view.refresh, 0)) return false;
  LONG instance = -1;
  // -1 stands for an unreadable instance, the same value ServiceAlbumArt stores in that case.
  if (!module->artwork || FAILED(module->artwork->GetInt(kTagArtworkInstance, &instance))) instance = -1;
  if (instance == view.watched) {
    // AlbumArtTitleHash never returns 0, so zeroing the tracker makes this frame redraw the text.
    TheAlbumArtTrackers().titleHash = 0;
    return false;
  }
  // Fetching again also records the new instance in view.watched; on failure the old image stays.
  HBITMAP image = ServiceAlbumArt(view, module->artwork, imageArea, &view.watched);
  if (!image) return false;
  ReplaceImage(view, image);
  return true;
}

// The height is made positive because top-down bitmaps report a negative one; a null or unreadable
// bitmap gives 0x0.
SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm = {};
  if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
}

void StretchInto(HDC dc, const RECT& to, HBITMAP bitmap) {
  const SIZE size = BitmapSize(bitmap);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  StretchBlt(dc, to.left, to.top, RectWidth(to), RectHeight(to), memory, 0, 0, size.cx, size.cy, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}


}  // namespace

void DrawAlbumArtFrame(VisModule* module) {
  AlbumArtView& view = TheAlbumArtView();
  AlbumArtTrackers& trackers = TheAlbumArtTrackers();
  HDC screen = module->hdc;
  const bool ownScreen = screen == nullptr;
  if (ownScreen) screen = GetDC(module->hwndParent);
  if (!screen) return;
  // With a back buffer everything is drawn into it and reaches the screen in one BitBlt; without
  // one, drawing goes straight to the screen.
  HDC buffer = view.backBuffer ? CreateCompatibleDC(screen) : nullptr;
  HGDIOBJ oldBuffer = buffer ? SelectObject(buffer, view.backBuffer) : nullptr;
  HDC dc = buffer ? buffer : screen;
  const RECT area = AlbumArtDrawArea(module, view);
  // Maps buffer coordinates to screen ones; it is zero without a back buffer, because
  // AlbumArtDrawArea then leaves drawRect where it is.
  const POINT offset = {module->drawRect.left - area.left, module->drawRect.top - area.top};
  const bool panel = AlbumArtPanelOn(module, view);
  const int e = AlbumArtLineHeight(dc);

  // The image area does not depend on the image's size, so it is laid out with 0x0 before any new
  // image is known.
  const RECT imageArea = LayOutAlbumArt(area, 0, 0, panel, e).imageArea;
  bool imageNew = TakeLookup(module, view, imageArea);
  // TakeRefresh comes first in the expression so it still runs when the lookup already brought an
  // image.
  imageNew = TakeRefresh(module, view, imageArea) || imageNew;
  if (view.current) {
    // The trackers were reset (by Init or a prefetch), so the first frame after that is drawn in
    // full.
    if (trackers.frames == 0) imageNew = true;
    const SIZE size = BitmapSize(view.current);
    const AlbumArtLayout layout = LayOutAlbumArt(area, size.cx, size.cy, panel, e);
    bool textDue = false, lineDue = false, pauseDue = false;
    const bool pausedOpen = (module->playerState & (VIS_STATE_PAUSED | VIS_STATE_OPEN)) == (VIS_STATE_PAUSED | VIS_STATE_OPEN);
    if (panel) {
      const DWORD hash = AlbumArtTitleHash(module->sharedText);
      // Position and length are in whole seconds, so the line redraws at most once a second; 61000
      // ms and 61999 ms both give 61.
      const LONG positionS = static_cast<LONG>(static_cast<DWORD>(module->position) / 1000);
      const LONG lengthS = static_cast<LONG>(static_cast<DWORD>(module->length) / 1000);
      textDue = hash != trackers.titleHash;
      lineDue = positionS != trackers.positionS || lengthS != trackers.lengthS;
      pauseDue = (pausedOpen ? 1 : 0) != trackers.pausedOpen;
      trackers.titleHash = hash;
      trackers.positionS = positionS;
      trackers.lengthS = lengthS;
      trackers.pausedOpen = pausedOpen ? 1 : 0;
      // A new image or title repaints the whole area, which covers the line and the mark, so both
      // are drawn again too.
      if (imageNew || textDue) textDue = lineDue = pauseDue = true;
    }
    // The 2 bit of restartBits also forces a full frame.
    const bool full = imageNew || (textDue && panel) || (module->restartBits & 2);
    if (full && panel) lineDue = pauseDue = true;
    if (full || lineDue || pauseDue) {
      ++trackers.frames;
      // Background, image and reflection are repainted only for a new image or new text, and only
      // when there is an image with a non-empty place.
      if ((imageNew || textDue) && size.cx > 0 && !RectEmpty(layout.image)) {
        // In full screen, or with no callback, the background is filled with colour 0; otherwise
        // the player paints its own visualisation background into dc.
        if ((module->playerState & VIS_STATE_FULLSCREEN) || !module->playerCallback) {
          HBRUSH brush = CreateSolidBrush(AlbumArtColour(module, 0));
          FillRect(dc, &area, brush);
          DeleteObject(brush);
        } else {
          module->playerCallback(PLAYER_MSG_PAINT_VIS_BACKGROUND, &dc, sizeof dc, nullptr, 0);
        }
        StretchInto(dc, layout.image, view.current);
        // The reflection is built once per image and kept until ReplaceImage drops it.
        if (!view.reflection && view.imaging && panel && !RectEmpty(layout.strip))
          view.reflection = MakeReflection(module, view, view.current, layout.image, layout.strip);
        if (view.reflection && !RectEmpty(layout.strip)) StretchInto(dc, layout.strip, view.reflection);
      }
      if (textDue && panel && !RectEmpty(layout.text)) DrawAlbumArtText(module, dc, layout.text, layout.image);
      const bool lineShown = lineDue && panel && !RectEmpty(layout.line) && view.imaging;
      // Only full frames copy the buffer; the line is cut out of the clip so the copy does not
      // paint over the spot DrawAlbumArtLine draws next, and RestoreDC lifts that clip again.
      if (full && buffer) {
        const int saved = SaveDC(screen);
        if (lineShown)
          ExcludeClipRect(screen, layout.line.left + offset.x, layout.line.top + offset.y, layout.line.right + offset.x,
                          layout.line.bottom + offset.y);
        BitBlt(screen, module->drawRect.left, module->drawRect.top, RectWidth(area), RectHeight(area), buffer, 0, 0,
               SRCCOPY);
        RestoreDC(screen, saved);
      }
      // The line and the pause mark are drawn to the screen directly, given the buffer and the
      // offset.
      if (lineShown) DrawAlbumArtLine(module, screen, layout.line, buffer, offset);
      if (pauseDue && panel) DrawAlbumArtPauseMark(module, screen, layout.text, buffer, offset, pausedOpen);
    }
  }
  // The back buffer is deselected before its DC is deleted, so the bitmap stays usable for the
  // next frame.
  if (buffer) {
    SelectObject(buffer, oldBuffer);
    DeleteDC(buffer);
  }
  if (ownScreen) ReleaseDC(module->hwndParent, screen);
}
