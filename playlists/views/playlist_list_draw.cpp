// Drawing the list window's rows: the scheme's colours, gradient brushes, the row number and
// length, the current entry's mark, the selected row's scrolling text, the hint over an empty
// list, and the font and row height the scheme asks for.
#include <algorithm>

#include "core/settings/settings.h"
#include "playlist.h"
#include "playlist_list_state.h"

namespace {

// Longest row text drawn, the number prefix included; PlaylistRowText cuts anything longer.
constexpr int kRowTextLimit = 128;
constexpr int kDefaultRowHeight = 14;
constexpr UINT kMarqueeBaseMs = 200;
constexpr int kMarqueeStepPixels = 3;
constexpr WCHAR kEmptyHint[] = u"Select Browse, or Menu > Open, to add items for playback.";

// Vertical pixels per logical inch of the screen, falling back to 96 when no screen DC is had or
// the value is not positive.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// A two-colour gradient as a pattern brush: bit 3 swaps the colours, bit 2 meets in the middle,
// the low two bits give the direction (0 across, 1 down).
HBRUSH CreateGradientBrush(HWND window, int width, int height, COLORREF first, COLORREF second, DWORD flags) {
  // A zero width comes before the first layout sets gradientWidth; no brush here means rows fall
  // back to a solid fill.
  if (width <= 0 || height <= 0) return nullptr;
  if (flags & 8) std::swap(first, second);
  HDC screen = GetDC(window);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(window, screen);
  if (!dc || !bitmap) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Only direction 1 is vertical; values 0, 2 and 3 all give a horizontal gradient.
  const bool vertical = (flags & 3) == 1;
  const auto vertex = [](LONG x, LONG y, COLORREF c) {
    // TRIVERTEX channels are 16-bit with the colour in the high byte, so a channel of 0xFF becomes
    // 0xFF00.
    return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(c) << 8), static_cast<COLOR16>(GetGValue(c) << 8),
                     static_cast<COLOR16>(GetBValue(c) << 8), 0};
  };
  const ULONG mode = vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H;
  // Vertex 0 is the upper-left corner and vertex 1 the lower-right of each filled rectangle.
  GRADIENT_RECT rect{0, 1};
  if (flags & 4) {
    // Two halves meeting in the middle, the second colour there.
    const LONG mid = vertical ? height / 2 : width / 2;
    // For a vertical brush 40 high, a fills rows 0 to 20 from first to second and b fills rows 20
    // to 40 back to first.
    TRIVERTEX a[2] = {vertex(0, 0, first), vertex(vertical ? width : mid, vertical ? mid : height, second)};
    TRIVERTEX b[2] = {vertex(vertical ? 0 : mid, vertical ? mid : 0, second), vertex(width, height, first)};
    GradientFill(dc, a, 2, &rect, 1, mode);
    GradientFill(dc, b, 2, &rect, 1, mode);
  } else {
    TRIVERTEX v[2] = {vertex(0, 0, first), vertex(width, height, second)};
    GradientFill(dc, v, 2, &rect, 1, mode);
  }
  // The bitmap is deselected before the pattern brush is made from it.
  SelectObject(dc, old);
  DeleteDC(dc);
  HBRUSH brush = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return brush;
}

// Each call makes and frees its own brush, so nothing is kept between calls.
void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The row's text and whether its entry is still unread, asked of the list view at once.
struct RowItem {
  std::u16string text;
  bool unread = false;
};

// When the list view has no such row the text stays empty and the row counts as read; lParam holds
// the unread flag that SetRowText and InsertRow store.
RowItem FetchRow(const PlaylistListState& s, int row) {
  // 261 characters: the 260 the list window stores for a row, plus the terminator.
  WCHAR text[261] = {};
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = text;
  item.cchTextMax = 261;
  const bool found = lv::GetItem(s.listView, &item);
  return RowItem{text, found && item.lParam != 0};
}

}  // namespace

// size is the scheme's font height and settingSize the user's setting, 0 meaning unset in both.
// Negative values are points: -9 at 96 dpi gives 9*96/72 = 12 pixels. Positive values are pixels
// at 96 dpi, scaled: 14 at 192 dpi gives 28. The result is never below 1.
int PlaylistRowHeight(int size, int settingSize, int dpi) {
  if (size == 0) size = settingSize;
  if (size == 0) return kDefaultRowHeight;
  if (size < 0) return std::max(1, -size * dpi / 72);
  return std::max(1, size * dpi / 96);
}

// Row 2, numbered, gets "3. " before its name; the cut to kRowTextLimit counts the number too, so
// a long name loses its tail, not its number.
std::u16string PlaylistRowText(int row, const std::u16string& name, BOOL numbered) {
  std::u16string text;
  text.reserve(16 + name.size());
  if (numbered) {
    WCHAR number[16];
    wsprintfW(number, u"%d. ", row + 1);
    text = number;
  }
  text += name;
  if (text.size() > kRowTextLimit) text.resize(kRowTextLimit);
  return text;
}

// Each handle is nulled after deletion, so a later call, or ApplyListColours, finds nothing to
// delete a second time.
void FreeListGdi(PlaylistListState& s) {
  for (HGDIOBJ* object : {reinterpret_cast<HGDIOBJ*>(&s.backgroundBrush), reinterpret_cast<HGDIOBJ*>(&s.highlightBrush),
                          reinterpret_cast<HGDIOBJ*>(&s.font)}) {
    if (*object) DeleteObject(*object);
    *object = nullptr;
  }
}

// Both brushes are as wide as the column and one row high. A scheme without gradient or focus
// highlight leaves its brush null, and DrawPlaylistRow then fills with a solid colour. Needs
// gradientWidth from Layout.
void RebuildGradientBrushes(PlaylistListState& s, HWND window) {
  for (HBRUSH* brush : {&s.backgroundBrush, &s.highlightBrush}) {
    if (*brush) DeleteObject(*brush);
    *brush = nullptr;
  }
  const PlaylistColorScheme& c = s.colours;
  if (c.gradient)
    s.backgroundBrush =
        CreateGradientBrush(window, s.gradientWidth, s.rowHeight, c.normalBackground, c.gradientColor, c.backgroundFlags);
  if (c.focusHighlight)
    s.highlightBrush =
        CreateGradientBrush(window, s.gradientWidth, s.rowHeight, c.selectedBackground, c.focusColor, c.highlightFlags);
}

// A null scheme takes the global one. The font and brushes are rebuilt before the list view is
// touched, so a list view made again through PLM_START is given the new font by Layout.
void ApplyListColours(PlaylistListState& s, HWND window, const PlaylistColorScheme* scheme) {
  s.colours = scheme ? *scheme : GetPlaylistColorScheme();
  CSettings* settings = GetSettings();
  const int oldHeight = s.rowHeight;
  // The scheme's font height wins over the setting; the screen's dpi scales whichever is used.
  s.rowHeight = PlaylistRowHeight(s.colours.fontHeight, settings ? settings->playlistFontSize : 0, ScreenDpi());
  s.fontFaceSet = s.colours.fontFaceSet;
  // The face keeps its whole name as far as the font record holds it.
  const size_t face = std::min<size_t>(wcslen(s.colours.fontFace), LF_FACESIZE - 1);
  std::copy(s.colours.fontFace, s.colours.fontFace + face, s.fontFace);
  s.fontFace[face] = 0;
  s.fontWeightSet = s.colours.fontWeightSet;
  s.fontWeight = s.colours.fontWeight;

  LOGFONTW font{};
  font.lfHeight = s.rowHeight;  // the cell is the row
  font.lfWeight = s.fontWeightSet ? s.fontWeight : FW_NORMAL;
  if (s.fontFaceSet) wcscpy(font.lfFaceName, s.fontFace);
  if (s.font) DeleteObject(s.font);
  s.font = CreateFontIndirectW(&font);
  RebuildGradientBrushes(s, window);
  // Before the first layout there is no list view yet; Layout gives it the font and background
  // colour when it makes it.
  if (!s.listView) return;
  SendMessageW(s.listView, LVM_SETBKCOLOR, 0, s.colours.normalBackground);
  SendMessageW(s.listView, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  if (oldHeight != s.rowHeight) {
    // The list view measures its rows once: a new height takes a new list view.
    DestroyWindow(s.listView);
    s.listView = nullptr;
    // PLM_START lays the window out, which creates the list view anew, and then refills it.
    SendMessageW(window, PLM_START, 0, 0);
  }
  InvalidateRect(window, nullptr, TRUE);
}

void DrawPlaylistRow(PlaylistListState& s, const DRAWITEMSTRUCT& item) {
  const int row = static_cast<int>(item.itemID);
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool selected = item.itemState & ODS_SELECTED;
  const bool focused = item.itemState & ODS_FOCUS;
  const bool current = row == s.currentIndex;
  const PlaylistColorScheme& c = s.colours;

  // Colours by the scheme's rules: bit 0 selected, bit 4 current, odd rows alternate.
  DRAWITEMSTRUCT colours = item;
  colours.itemState = (selected ? 0x1 : 0) | (current ? 0x10 : 0);
  ApplyPlaylistItemColors(&colours);
  // The gradient background goes only on a row with no special colour: not selected, not a current
  // row the scheme marks, and not an odd row when rows alternate.
  const bool plainRow = !selected && !(current && c.currentRowBackground) && !(c.alternateRows && (row & 1));
  if (selected && focused && s.highlightBrush) {
    FillRect(dc, &r, s.highlightBrush);
  } else if (plainRow && s.backgroundBrush) {
    // The pattern brush is one row high; aligning its origin with the row's top makes every row
    // show the whole gradient.
    SetBrushOrgEx(dc, r.left, r.top, nullptr);
    FillRect(dc, &r, s.backgroundBrush);
  } else {
    // Any other row takes the background colour the DC holds after ApplyPlaylistItemColors.
    FillSolid(dc, r, GetBkColor(dc));
  }
  SetBkMode(dc, TRANSPARENT);  // the text colour is the one the scheme's rules set
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;

  CSettings* settings = GetSettings();
  RECT textRect = r;
  InflateRect(&textRect, -2, 0);
  const LONG length = s.playlist->GetItemLength(row);
  if (settings && settings->showPlaylistLength && length > 0) {
    const std::u16string shown = FormatPlaylistLength(length);
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // The name's room ends 4 pixels left of the length and never before its own left edge.
    textRect.right = std::max(textRect.left, textRect.right - size.cx - 4);
  }
  const RowItem fetched = FetchRow(s, row);
  const std::u16string line = PlaylistRowText(row, fetched.text, settings && settings->showPlaylistIndex);
  // Only the selected row scrolls a text that does not fit: the others are not measured.
  SIZE extent{};
  if (selected) GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
  const LONG room = textRect.right - textRect.left;
  if (selected && extent.cx > room) {
    // The selected row shows all of its text by scrolling it.
    if (s.marqueeRow != row) s.marqueeRow = row, s.marqueeStep = 0;
    // Worked: text 300 wide in 200 of room. Offsets go 0, 3, 6 and on; the drawn shift is capped
    // at 100, so the end holds for a few frames, and once an offset passes 106 (step 36, offset
    // 108) the step resets to 0.
    const int offset = s.marqueeStep++ * kMarqueeStepPixels;
    if (offset > extent.cx - room + 2 * kMarqueeStepPixels) s.marqueeStep = 0;
    const int saved = SaveDC(dc);
    // Clipping keeps the shifted text inside the name's room and off the length at the right.
    IntersectClipRect(dc, textRect.left, textRect.top, textRect.right, textRect.bottom);
    RECT moved = textRect;
    moved.left -= std::min<LONG>(offset, extent.cx - room);
    moved.right = moved.left + extent.cx + 1;
    DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &moved, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RestoreDC(dc, saved);
    // The timer goes to the list window, whose OnTimer redraws marqueeRow and so brings this row
    // back here. Step 1 means offset 0 was just drawn, so the start waits five times longer, 1000
    // ms, before moving.
    SetTimer(item.hwndItem ? GetParent(item.hwndItem) : nullptr, PLW_TIMER_MARQUEE,
             s.marqueeStep == 1 ? kMarqueeBaseMs * 5 : kMarqueeBaseMs, nullptr);
  } else {
    // A selected row that now fits stops scrolling, so the marquee timer no longer redraws it.
    if (selected && s.marqueeRow == row) s.marqueeRow = -1;
    DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &textRect,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // A focused row gets the dotted focus frame unless the highlight gradient already marks it.
  if (focused && !(selected && s.highlightBrush)) DrawFocusRect(dc, &r);
  if (oldFont) SelectObject(dc, oldFont);
  // An unread entry asks the host for a titles pass on the list window in 1000 ms, each time the
  // row is drawn.
  if (fetched.unread && GetPlaylistWindowHost() && item.hwndItem)
    GetPlaylistWindowHost()->ScheduleCall(GetParent(item.hwndItem), PLW_TIMER_TITLES, 1000);
}

// Called by the list view's replaced procedure when it has no rows.
void PaintEmptyList(PlaylistListState& s, HWND listView, HDC dc) {
  RECT client;
  GetClientRect(listView, &client);
  FillSolid(dc, client, s.colours.normalBackground);
  if (s.colours.alternateRows) {
    // Bands start one row down, so they fall on odd rows as DrawPlaylistRow's alternation does:
    // with rows 14 high, y 14 to 28, then 42 to 56, and so on, the last one cut at the bottom.
    for (LONG y = s.rowHeight; y < client.bottom; y += 2 * s.rowHeight)
      FillSolid(dc, RECT{client.left, y, client.right, std::min(client.bottom, y + s.rowHeight)}, s.colours.alternateBackground);
  }
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s.colours.normalText);
  InflateRect(&client, -4, -4);
  RECT measured = client;
  // DT_CALCRECT only measures: it sets the wrapped text's height without drawing.
  DrawTextW(dc, kEmptyHint, -1, &measured, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  const LONG height = measured.bottom - measured.top;
  RECT centred = client;
  // A hint taller than the room starts at the top rather than above it.
  centred.top = client.top + std::max<LONG>(0, (client.bottom - client.top - height) / 2);
  DrawTextW(dc, kEmptyHint, -1, &centred, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  if (oldFont) SelectObject(dc, oldFont);
}
