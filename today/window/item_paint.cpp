// Drawing the Today item: its window through a memory bitmap (the Today background, the
// selection band and focus frame, the time and the title or the start line, the icon), and its
// five buttons, from the buttons image or as framed boxes with glyphs in the Today colours.
#include <algorithm>

#include "aspect_fit.h"
#include "item_paint.h"
#include "item_state.h"
#include "play_time.h"
#include "shell_calls.h"
#include "title_font.h"
#include "today_images.h"
#include "today_options.h"

namespace {

// Text starts at x on r's top and is clipped to r, so x need not equal r.left.
void DrawLine(HDC dc, const RECT& r, LPCWSTR text, int x) {
  ExtTextOutW(dc, x, r.top, ETO_CLIPPED, &r, text, static_cast<UINT>(wcslen(text)), nullptr);
}

// Whether the item moved within the Today window since the last paint; a moved item makes the
// Today window repaint where it was, then repaints itself a moment later.
bool Moved(ItemState& s) {
  POINT origin{0, 0};
  if (s.today) MapWindowPoints(s.item, s.today, &origin, 1);
  // lastTop holds the item's top in the Today window as of the previous paint.
  if (origin.y == s.lastTop) return false;
  RECT client;
  GetClientRect(s.item, &client);
  // The old strip spans the screen's width at the previous top, using the item's current height.
  const RECT old{0, s.lastTop, GetSystemMetrics(SM_CXSCREEN), s.lastTop + client.bottom};
  s.lastTop = origin.y;
  ShowWindow(s.item, SW_HIDE);
  if (s.today) {
    InvalidateRect(s.today, &old, TRUE);
    UpdateWindow(s.today);
  }
  ShowWindow(s.item, SW_SHOW);
  // This paint skips the texts (see PaintItem), and the timer asks for the full repaint 100 ms
  // later.
  SetTimer(s.item, kRepaintTimer, 100, nullptr);
  return true;
}

void DrawTexts(ItemState& s, HDC dc, const ShownParts& shown) {
  SetTextColor(dc, TodayColour(TODAYCOLOR_TEXT));
  SetBkMode(dc, TRANSPARENT);
  const ItemLayout& l = s.layout;
  // An idle item draws only the start line, across the title and time spaces together, from the
  // title's left.
  if (!s.running) {
    CItemFont font(dc, s.metrics.lineHeight, FW_NORMAL);
    const RECT line{l.title.left, l.title.top, l.time.right, l.title.bottom};
    DrawLine(dc, line, kStartText, line.left);
    return;
  }
  WCHAR time[16];
  FormatPlayTime(s.link->GetPosition(), s.link->GetLength(), s.showRemaining, time, 16);
  RECT timeLine = l.time;
  {
    CItemFont font(dc, s.metrics.lineHeight, FW_BOLD);
    // A font wider than the device's takes room from the gap before the time rather than cut
    // the seconds off.
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, time, static_cast<int>(wcslen(time)), &size);
    // For example, a 36-pixel time line holding a time 40 pixels wide starts 4 pixels further
    // left.
    timeLine.left = std::min(timeLine.left, timeLine.right - static_cast<int>(size.cx));
    DrawLine(dc, timeLine, time, timeLine.left);
  }
  if (shown.title && s.titleStatic) {
    RECT at;
    GetWindowRect(s.titleStatic, &at);
    // The title text starts at the title static's left edge. The rect's two corners are mapped
    // into item coordinates together.
    MapWindowPoints(nullptr, s.item, reinterpret_cast<POINT*>(&at), 2);
    RECT line = l.title;
    // The title stops 4 units short of where the time really begins, so a widened time narrows the
    // title's clip.
    line.right = std::min(line.right, timeLine.left - ScaleX(s.metrics, 4));
    CItemFont font(dc, s.metrics.lineHeight, FW_NORMAL);
    DrawLine(dc, line, s.title, at.left);
  }
}

}  // namespace

void PaintItem() {
  ItemState& s = Item();
  PAINTSTRUCT paint;
  HDC target = BeginPaint(s.item, &paint);
  RECT client;
  GetClientRect(s.item, &client);
  // Everything is drawn into a memory bitmap the size of the client area and copied to the window
  // with one BitBlt.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const ShownParts shown = ReadShownParts();
  const ItemLayout& l = s.layout;
  DrawTodayBackground(dc, client);
  if (s.selected) {
    // The selection band runs the full height, from the left edge to halfway between the icon's
    // right and the title's left.
    const RECT band{0, 0, (l.icon.right + l.title.left) / 2, client.bottom};
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  if (s.selected && s.focus == 0) {
    if (shown.title) {
      const int left = l.title.left - ScaleX(s.metrics, 3);
      DrawFocusFrame(dc, RECT{left, l.title.top, l.title.right, l.title.top + s.metrics.lineHeight + ScaleY(s.metrics, 3)});
    }
    // An idle item with focus 0 is filled entirely with the highlight, over the band and frame;
    // the start line and icon are drawn on top.
    if (!s.running) FillRect(dc, &client, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  // A moved item skips its texts on this paint; the repaint timer set in Moved brings them back.
  if (!Moved(s)) DrawTexts(s, dc, shown);
  const int iconWidth = GetSystemMetrics(SM_CXSMICON), iconHeight = GetSystemMetrics(SM_CYSMICON);
  // The icon is loaded at the system's small-icon size on each paint and destroyed after drawing.
  if (HICON icon = static_cast<HICON>(LoadImageW(s.instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, iconWidth,
                                                 iconHeight, 0))) {
    DrawIconEx(dc, l.icon.left, l.icon.top, icon, iconWidth, iconHeight, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  // The old bitmap goes back into the memory DC before its own is deleted, because GDI does not
  // delete an object still selected.
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(s.item, &paint);
}

namespace {

// A colour that stands out against `face`: channels of 0x80 and above come down by 0x70, or,
// when there are none, every channel goes up by 0x80.
COLORREF Contrasting(COLORREF face) {
  // For example, (0xF0, 0x40, 0x20) has a high channel and becomes (0x80, 0x40, 0x20), while
  // (0x10, 0x20, 0x30) has none and becomes (0x90, 0xA0, 0xB0).
  const BYTE c[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
  const bool anyHigh = c[0] >= 0x80 || c[1] >= 0x80 || c[2] >= 0x80;
  BYTE out[3];
  for (int i = 0; i < 3; ++i) out[i] = anyHigh ? (c[i] >= 0x80 ? c[i] - 0x70 : c[i]) : c[i] + 0x80;
  return RGB(out[0], out[1], out[2]);
}

bool Near(COLORREF a, COLORREF b) {
  // Two colours are near when each channel differs by at most 31 either way.
  auto close = [](int x, int y) { return x - y <= 31 && y - x <= 31; };
  return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

void DrawFromImage(ItemState& s, const DRAWITEMSTRUCT& d, bool pushed) {
  const TodayImages& images = Images();
  if (HBRUSH cache = BackgroundCache()) {
    POINT origin{0, 0};
    MapWindowPoints(d.hwndItem, s.item, &origin, 1);
    // The brush origin is moved by the button's offset in the item, so the cached background lines
    // up with what the item draws around the button.
    SetBrushOrgEx(d.hDC, -origin.x, -origin.y, nullptr);
    FillRect(d.hDC, &d.rcItem, cache);
  }
  BITMAP info{};
  if (!GetObjectW(images.buttons, sizeof info, &info)) return;
  // The image holds one column per button and two rows: the top row is unpushed, the bottom row
  // pushed. A negative height is a top-down bitmap and counts by its size.
  const int cellWidth = info.bmWidth / kButtonCount;
  const int cellHeight = (info.bmHeight < 0 ? -info.bmHeight : info.bmHeight) / 2;
  // The cell index is the control id less the first button's id, so back is cell 0.
  const int cell = static_cast<int>(d.CtlID) - kFirstButtonId;
  const RECT fit = AspectFit(d.rcItem, cellWidth, cellHeight);
  TransparentImage(d.hDC, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top, images.buttons, cell * cellWidth,
                   pushed ? cellHeight : 0, cellWidth, cellHeight, images.transparent);
}

void DrawPlain(ItemState& s, const DRAWITEMSTRUCT& d, bool pushed) {
  const COLORREF face = IsSmartphone() ? RGB(0xC0, 0xC0, 0xC0) : TodayColour(TODAYCOLOR_BUTTONFACE);
  HBRUSH faceBrush = CreateSolidBrush(face);
  // A pushed button fills black, or white when the face itself is exactly black.
  HGDIOBJ brush = SelectObject(d.hDC, pushed ? GetStockObject(face == 0 ? WHITE_BRUSH : BLACK_BRUSH) : faceBrush);
  HGDIOBJ pen = SelectObject(d.hDC, GetStockObject(NULL_PEN));
  // The right and bottom get +1 because Rectangle drawn with a null pen leaves those edges
  // unfilled.
  Rectangle(d.hDC, d.rcItem.left, d.rcItem.top, d.rcItem.right + 1, d.rcItem.bottom + 1);
  // (dpi + 48) / 96 rounds the scale, so large glyphs start at 144 dpi: 144 gives 2, and 143 gives
  // 1.
  const bool large = (s.metrics.dpiX + 48) / 96 > 1;
  if (HBITMAP strip = LoadBitmapW(s.instance, MAKEINTRESOURCEW(large ? kGlyphStripLarge : kGlyphStrip))) {
    BITMAP info{};
    GetObjectW(strip, sizeof info, &info);
    const int cellWidth = info.bmWidth / kButtonCount, cellHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    const int cell = static_cast<int>(d.CtlID) - kFirstButtonId;
    // The glyph cell is centred in the button.
    const int x = (d.rcItem.left + d.rcItem.right - cellWidth) / 2, y = (d.rcItem.top + d.rcItem.bottom - cellHeight) / 2;
    COLORREF ink = TodayColour(TODAYCOLOR_TEXT);
    // A text colour within 31 of the face on every channel would vanish, so a contrasting colour
    // is used instead.
    if (Near(ink, face)) ink = Contrasting(face);
    HBRUSH inkBrush = CreateSolidBrush(ink);
    HGDIOBJ oldBrush = SelectObject(d.hDC, inkBrush);
    HDC source = CreateCompatibleDC(d.hDC);
    HGDIOBJ oldStrip = SelectObject(source, strip);
    // The strip is its own mask: its black pixels take the brush, the rest stays as it is.
    MaskBlt(d.hDC, x, y, cellWidth, cellHeight, source, cell * cellWidth, 0, strip, cell * cellWidth, 0, 0xF0AA0029);
    SelectObject(source, oldStrip);
    DeleteDC(source);
    SelectObject(d.hDC, oldBrush);
    DeleteObject(inkBrush);
    DeleteObject(strip);
  }
  // A one-pixel black frame follows on the button's own rect, drawn with a null brush so the face
  // and glyph stay.
  SelectObject(d.hDC, GetStockObject(BLACK_PEN));
  SelectObject(d.hDC, GetStockObject(NULL_BRUSH));
  Rectangle(d.hDC, d.rcItem.left, d.rcItem.top, d.rcItem.right, d.rcItem.bottom);
  // The DC's original pen and brush are restored before the face brush is deleted.
  SelectObject(d.hDC, pen);
  SelectObject(d.hDC, brush);
  DeleteObject(faceBrush);
}

}  // namespace

void DrawItemButton(const DRAWITEMSTRUCT& d) {
  ItemState& s = Item();
  // SaveDC and RestoreDC undo the brush origin and the selections that either drawer leaves
  // behind.
  const int saved = SaveDC(d.hDC);
  // The button answers BM_GETSTATE from its pushed word, so this matches ODS_SELECTED set by its
  // own paint.
  const bool pushed = (SendMessageW(d.hwndItem, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  if (Images().buttonsLoaded) {
    DrawFromImage(s, d, pushed);
  } else {
    DrawPlain(s, d, pushed);
  }
  // The focus frame is drawn only when the item holds the selection and this button has the focus.
  if (d.hwndItem == FocusedControl() && s.selected) DrawFocusFrame(d.hDC, d.rcItem);
  RestoreDC(d.hDC, saved);
}
