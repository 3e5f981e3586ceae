// The album-art view's panel: artist, title (bold) and album with the rating stars and the
// playlist position, the position line with elapsed and remaining time over its bar, and the
// pause mark at the text's bottom-right corner.
#include <cwchar>
#include <string>

#include "core/interface/artwork_imaging.h"
#include "mediaitem.h"
#include "plugins/vis/albumart/album_art_layout.h"
#include "plugins/vis/albumart/album_art_view.h"

namespace {

constexpr DWORD kTagArtist = 0x00010005, kTagAlbum = 0x00010006, kTagTitle = 0x00010007, kTagDisplayTitle = 0x00010009;
constexpr DWORD kTagRating = 0x000203EA;
constexpr UINT kLineFlags = DT_WORDBREAK | DT_NOPREFIX;

// Returns an empty string when there is no item, the lookup fails or gives no text; otherwise the
// BSTR is copied and then freed, so the caller owns nothing.
std::u16string Tag(IMediaItem* item, DWORD tag) {
  BSTR text = nullptr;
  if (!item || FAILED(item->GetString(tag, &text)) || !text) return {};
  std::u16string value(text);
  SysFreeString(text);
  return value;
}

// The DC's font with another weight and height (0 keeps the height); null when none is made.
HFONT FontLike(HDC dc, int weight, int heightPercent) {
  // The current font's LOGFONT is copied and changed, so the DC's font itself is never altered;
  // the caller must delete the returned font.
  LOGFONTW font = {};
  HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
  if (!current || !GetObjectW(current, sizeof font, &font)) return nullptr;
  font.lfWeight = weight;
  // Scales the height keeping its sign, e.g. a height of -20 at 130 percent becomes -26.
  if (heightPercent) font.lfHeight = font.lfHeight * heightPercent / 100;
  return CreateFontIndirectW(&font);
}

SIZE Measure(HDC dc, const std::u16string& text) {
  RECT r = {0, 0, 0, 0};
  // DT_CALCRECT only measures: the text is laid out on one line from an empty rectangle and
  // nothing is drawn.
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX);
  return SIZE{RectWidth(r), RectHeight(r)};
}

// Drawn with `flags` into `rect`; the rectangle's top moves down by the height drawn.
void DrawLine(HDC dc, const std::u16string& text, RECT& rect, UINT flags, HFONT font = nullptr) {
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  // DrawTextW returns the height it drew, so successive calls stack lines top to bottom in the
  // same rectangle.
  rect.top += DrawTextW(dc, text.c_str(), -1, &rect, flags);
  // The previous font is put back so the DC leaves this call with the font it came in with.
  if (font) SelectObject(dc, old);
}

std::u16string Stars(IMediaItem* item) {
  LONG rating = 0;
  if (!item || FAILED(item->GetInt(kTagRating, &rating)) || rating <= 0) return {};
  // A rating of 99 or more gives five stars, anything else one star per 25 plus one, e.g. 50 gives
  // 3 and 98 gives 4; no rating or a non-positive one gives no stars.
  const int count = rating >= 99 ? 5 : rating / 25 + 1;
  return std::u16string(static_cast<size_t>(count > 5 ? 5 : count), u'*');
}

void DrawStars(HDC dc, const std::u16string& stars, RECT rect, UINT flags, HFONT bold) {
  // Stars are drawn only when a bold font was made, in a font 130 percent of the DC's current one.
  if (stars.empty() || !bold) return;
  HFONT large = FontLike(dc, FW_BOLD, 130);
  if (!large) return;
  DrawLine(dc, stars, rect, flags, large);
  DeleteObject(large);
}

void FillWith(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A memory bitmap of `size` whose background is the back buffer's at `from` (colour 0 without one).
struct Scratch {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Scratch(HDC target, SIZE size, HDC background, POINT from, COLORREF fill) {
    dc = CreateCompatibleDC(target);
    bitmap = CreateCompatibleBitmap(target, size.cx, size.cy);
    old = SelectObject(dc, bitmap);
    if (background) {
      BitBlt(dc, 0, 0, size.cx, size.cy, background, from.x, from.y, SRCCOPY);
    } else {
      FillWith(dc, RECT{0, 0, size.cx, size.cy}, fill);
    }
  }
  // The original object is selected back before the bitmap is deleted, since GDI cannot delete a
  // bitmap still selected into a DC.
  ~Scratch() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

TRIVERTEX Vertex(LONG x, LONG y, COLORREF c, COLOR16 alpha) {
  // Multiplying by 257 maps a byte onto the 16-bit range, e.g. 255 becomes 65535 and 128 becomes
  // 32896.
  return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(c) * 257), static_cast<COLOR16>(GetGValue(c) * 257),
                   static_cast<COLOR16>(GetBValue(c) * 257), alpha};
}

// A d x d tile filled by the imaging service; null when the service cannot make it.
HBITMAP Tile(const VisModule* module, IArtworkImaging* imaging, HDC dc, int d, bool fill) {
  HBITMAP plain = CreateCompatibleBitmap(dc, d, d);
  HBITMAP tile = nullptr;
  // The plain bitmap is converted to a DIB by the imaging service; if the service returns the same
  // handle it is kept, otherwise the plain one is dropped.
  if (!plain || FAILED(imaging->ToDib(plain, &tile)) || !tile) {
    DropBitmap(plain);
    return nullptr;
  }
  if (tile != plain) DropBitmap(plain);
  GRADIENT_RECT r = {0, 1};
  const COLORREF top = AlbumArtColour(module, fill ? 22 : 0), bottom = AlbumArtColour(module, fill ? 18 : 1);
  // Each vertex's alpha comes from the colour's top byte, scaled to 16 bits.
  TRIVERTEX v[2] = {Vertex(0, 0, top, static_cast<COLOR16>((top >> 24) * 257)),
                    Vertex(d, d, bottom, static_cast<COLOR16>((bottom >> 24) * 257))};
  bool made = SUCCEEDED(imaging->FillGradient(tile, v, 2, &r, 1, GRADIENT_FILL_RECT_V));
  if (made && fill) {
    const COLORREF c = AlbumArtColour(module, 18);
    const COLOR16 middleAlpha = 0x8888;
    // Each channel of colour 18 is scaled by (0xFFFF - 0x8888) / 0xFFFF, e.g. a channel of 255
    // becomes 30583.
    auto scaled = [](BYTE b) { return static_cast<COLOR16>(b * 257u * (0xFFFFu - 0x8888u) / 0xFFFFu); };
    const TRIVERTEX left = {0, 0, 0, 0, 0, 0xFFFF};
    const TRIVERTEX middle = {d / 2, d, scaled(GetRValue(c)), scaled(GetGValue(c)), scaled(GetBValue(c)), middleAlpha};
    const TRIVERTEX middleTop = {d / 2, 0, middle.Red, middle.Green, middle.Blue, middleAlpha};
    const TRIVERTEX right = {d, d, 0, 0, 0, 0xFFFF};
    // The filled tile is overlaid in two halves: opaque black at the left edge to the scaled
    // middle colour, then the middle to opaque black at the right edge, both unblended.
    TRIVERTEX first[2] = {left, middle}, second[2] = {middleTop, right};
    made = SUCCEEDED(imaging->FillGradient(tile, first, 2, &r, 1, ARTWORK_GRADIENT_UNBLENDED)) &&
           SUCCEEDED(imaging->FillGradient(tile, second, 2, &r, 1, ARTWORK_GRADIENT_UNBLENDED));
  }
  // Any failed gradient drops the tile, so the caller gets either a complete tile or null.
  if (!made) DropBitmap(tile);
  return tile;
}

void FillBar(HDC dc, const RECT& r, HBITMAP tile, COLORREF fallback) {
  if (RectEmpty(r)) return;
  // Without a tile the bar falls back to a solid brush of the given colour; the pattern brush
  // repeats the tile across the rectangle.
  HBRUSH brush = tile ? CreatePatternBrush(tile) : CreateSolidBrush(fallback);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

std::u16string Clock(const WCHAR* format, int ms) {
  // Negative times show as 00:00; otherwise whole seconds are split into minutes and seconds, e.g.
  // 125000 ms gives 02:05.
  const int seconds = ms > 0 ? ms / 1000 : 0;
  WCHAR text[32];
  wsprintfW(text, format, seconds / 60, seconds % 60);
  return text;
}

}  // namespace

void DrawAlbumArtText(VisModule* module, HDC dc, const RECT& textRect, const RECT& image) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, AlbumArtTextColour(module));
  // Text to the right of the image is left-aligned, text to its left right-aligned, and text above
  // or below it centred.
  const UINT align = textRect.left >= image.right ? DT_LEFT : textRect.right <= image.left ? DT_RIGHT : DT_CENTER;
  const UINT flags = kLineFlags | align;
  IMediaItem* item = module->artwork;
  const std::u16string artist = Tag(item, kTagArtist), album = Tag(item, kTagAlbum);
  std::u16string title = Tag(item, kTagTitle);
  if (title.empty()) title = Tag(item, kTagDisplayTitle);
  RECT rect = textRect;
  // Unless the item has artist, album and title, only the player's shared text is drawn, and only
  // when it is not empty.
  if (!item || artist.empty() || album.empty() || title.empty()) {
    if (module->sharedText && *module->sharedText) DrawTextW(dc, module->sharedText, -1, &rect, flags);
    return;
  }
  // The artist line is measured at the full text width so that the centred layout knows how much
  // room it leaves on each side.
  RECT artistSize = {0, 0, RectWidth(textRect), 0};
  DrawTextW(dc, artist.c_str(), -1, &artistSize, DT_CALCRECT | kLineFlags);
  HFONT bold = FontLike(dc, FW_BOLD, 0);
  DrawLine(dc, artist, rect, flags);
  DrawLine(dc, title, rect, flags, bold);
  DrawLine(dc, album, rect, flags);
  const std::u16string stars = Stars(item);
  WCHAR position[40];
  // The playlist index is zero-based, so the first entry shows as 1 of n.
  wsprintfW(position, u"%d of %d", module->playlistIndex + 1, module->playlistCount);
  const SIZE starsSize = Measure(dc, stars), positionSize = Measure(dc, position);
  if (align == DT_CENTER) {
    // room is the free width on one side of the centred artist line; each mark is drawn in a top
    // corner only when room is at least 4/3 of its width, e.g. width 300 and artist 180 give room
    // 60, enough for a position 45 wide.
    const int room = (RectWidth(textRect) - RectWidth(artistSize)) / 2;
    RECT top = textRect;
    if (room * 3 >= positionSize.cx * 4) DrawTextW(dc, position, -1, &top, 0);
    if (!stars.empty() && room * 3 >= starsSize.cx * 4) DrawStars(dc, stars, textRect, DT_RIGHT, bold);
  } else {
    // Beside the image the stars and then the position go under the album line, each only when the
    // remaining height still holds it.
    if (!stars.empty() && RectHeight(rect) >= starsSize.cy) {
      RECT line = rect;
      DrawStars(dc, stars, line, align, bold);
      rect.top += starsSize.cy;
    }
    if (RectHeight(rect) >= positionSize.cy) DrawTextW(dc, position, -1, &rect, align);
  }
  if (bold) DeleteObject(bold);
}

void DrawAlbumArtLine(VisModule* module, HDC target, const RECT& line, HDC background, POINT offset) {
  AlbumArtView& view = TheAlbumArtView();
  const int d = RectHeight(line), w = RectWidth(line);
  // Both tiles are made once, at the line height of that first frame, and only when the imaging
  // service is there.
  if (!view.trackTile && !view.fillTile && view.imaging) {
    view.trackTile = Tile(module, view.imaging, target, d, false);
    view.fillTile = Tile(module, view.imaging, target, d, true);
  }
  // The whole line is composed off-screen and copied in one blit, so the bar does not flicker
  // while it is redrawn.
  Scratch s(target, SIZE{w, d}, background, POINT{line.left, line.top}, AlbumArtColour(module, 0));
  SetBkMode(s.dc, TRANSPARENT);
  SetTextColor(s.dc, AlbumArtTextColour(module));
  const std::u16string elapsed = Clock(u" %02d:%02d  ", module->position);
  const std::u16string remaining = Clock(u"  -%02d:%02d ", module->length - module->position);
  const SIZE elapsedSize = Measure(s.dc, elapsed), remainingSize = Measure(s.dc, remaining);
  RECT all = {0, 0, w, d};
  DrawTextW(s.dc, elapsed.c_str(), -1, &all, 0);
  // The remaining time is drawn only for items with a known length.
  if (module->length != 0) DrawTextW(s.dc, remaining.c_str(), -1, &all, DT_RIGHT);
  // The bar fills the gap between the two clocks, inset by an eighth of the line height top and
  // bottom, e.g. a 16-pixel line gives a bar from 2 to 14.
  const RECT bar = {elapsedSize.cx, d / 8, w - remainingSize.cx, d - d / 8};
  if (!RectEmpty(bar)) {
    FillBar(s.dc, bar, view.trackTile, AlbumArtColour(module, 0));
    const DWORD position = static_cast<DWORD>(module->position), length = static_cast<DWORD>(module->length);
    const DWORD barWidth = static_cast<DWORD>(RectWidth(bar));
    DWORD played;
    // Items of a second or less show an empty bar for the first second, then a full one.
    if (length <= 1000) {
      played = position <= 1000 ? 0 : barWidth;
    } else {
      // Whole seconds avoid overflow and the 64-bit product keeps precision, e.g. 50 s of 200 s on
      // a 120-pixel bar fills 30 pixels.
      played = static_cast<DWORD>(static_cast<unsigned long long>(position / 1000) * barWidth / (length / 1000));
    }
    if (played > barWidth) played = barWidth;
    FillBar(s.dc, RECT{bar.left, bar.top, bar.left + static_cast<LONG>(played), bar.bottom}, view.fillTile,
            AlbumArtTextColour(module));
  }
  BitBlt(target, line.left + offset.x, line.top + offset.y, w, d, s.dc, 0, 0, SRCCOPY);
}

void DrawAlbumArtPauseMark(VisModule* module, HDC target, const RECT& text, HDC background, POINT offset, bool paused) {
  // The mark is three quarters of a small icon, e.g. 12 by 12 for a 16-pixel icon, with bars 5
  // pixels wide and a 2-pixel gap.
  const int w = GetSystemMetrics(SM_CXSMICON) * 3 / 4, h = GetSystemMetrics(SM_CYSMICON) * 3 / 4;
  if (w <= 0 || h <= 0) return;
  const POINT at = {text.right - w, text.bottom - h};
  Scratch s(target, SIZE{w, h}, background, at, AlbumArtColour(module, 0));
  // When not paused only the copied background is blitted back, which erases a mark drawn earlier.
  if (paused) {
    const int bar = w * 5 / 12;
    FillWith(s.dc, RECT{0, 0, bar, h}, AlbumArtTextColour(module));
    FillWith(s.dc, RECT{w - bar, 0, w, h}, AlbumArtTextColour(module));
  }
  BitBlt(target, at.x + offset.x, at.y + offset.y, w, h, s.dc, 0, 0, SRCCOPY);
}
