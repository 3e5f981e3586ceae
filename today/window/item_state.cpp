// The Today item's shared steps (see item_state.h): layout, running state, seek bar, title and
// focus.
#include "item_state.h"

#include <commctrl.h>

#include "shell_calls.h"
#include "title_font.h"
#include "today_options.h"

// One state for the whole process, made on first use and reached by the item's functions through
// this call; OnDestroy sets it back to defaults and keeps only the instance.
ItemState& Item() {
  static ItemState state;
  return state;
}

ShownParts ReadShownParts() {
  // The options are read again at each call, so a changed option shows at the next layout, tick or
  // focus step; an option counts as shown when its stored value is nonzero.
  return ShownParts{ReadTodayOption(kShowTitle) != 0, ReadTodayOption(kShowSeek) != 0, ReadTodayOption(kShowButtons) != 0};
}

namespace {

// A null child is skipped. The size comes from the rect's corners: {10,20,110,40} gives a window
// 100 wide and 20 high at (10,20).
void Place(HWND child, const RECT& r) {
  if (child) SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void Relayout() {
  ItemState& s = Item();
  const ShownParts shown = ReadShownParts();
  s.metrics = MeasureItem(s.today);
  s.layout = ComputeLayout(s.metrics, shown.title, shown.seek, shown.buttons, s.running);
  // While the title scrolls (scrollWidth nonzero), the static keeps the place and width TickTitle
  // gave it. It goes back to the title line only through ResetTitle.
  if (s.scroll.scrollWidth == 0) Place(s.titleStatic, s.layout.title);
  Place(s.seekBar, s.layout.seek);
  for (int i = 0; i < kButtonCount; ++i) {
    // With the buttons hidden, each button gets {-1,-1,0,0}: a 1×1 window just above and left of
    // the item's corner, out of sight.
    Place(s.buttons[i], shown.buttons ? ButtonRect(s.layout, i) : RECT{-1, -1, 0, 0});
  }
}

void ApplyRunningState() {
  ItemState& s = Item();
  if (!s.link) return;
  const bool running = s.link->IsPlayerAlive() != FALSE;
  // The first call always counts as a change, because runningKnown is still false, so the first
  // answer from the player brings a layout and a repaint.
  const bool changed = !s.runningKnown || running != s.running;
  // Only a known change from running to not running counts as a stop. The item's first look
  // therefore never arms the delayed repaint.
  const bool stopped = s.runningKnown && s.running && !running;
  s.running = running;
  s.runningKnown = true;
  if (changed) {
    Relayout();
    InvalidateRect(s.item, nullptr, TRUE);
  }
  // The seek bar and buttons are shown or hidden on every call, not only on a change.
  const int show = running ? SW_SHOW : SW_HIDE;
  if (s.seekBar) ShowWindow(s.seekBar, show);
  for (HWND button : s.buttons)
    if (button) ShowWindow(button, show);
  const UINT period = running ? kTickRunningMs : kTickIdleMs;
  // The timer is set only when its period changes; SetTimer on the same id replaces the old timer.
  // The period is 1500 ms while running and 5000 ms while idle.
  if (period != s.tickPeriod) {
    SetTimer(s.item, kTickTimer, period, nullptr);
    s.tickPeriod = period;
  }
  // A stop arms a one-shot repaint 3 seconds later. OnTimer kills kRepaintTimer when it fires.
  if (stopped) SetTimer(s.item, kRepaintTimer, 3000, nullptr);
}

void UpdateSeekBar() {
  ItemState& s = Item();
  if (!s.seekBar || !s.link) return;
  const LRESULT length = s.link->GetLength();
  const LRESULT position = s.link->GetPosition();
  // The player gives milliseconds and the bar works in seconds: a length of 245300 gives the range
  // 0..245. MAKELONG keeps only 16 bits of the maximum.
  const int maximum = length > 0 ? static_cast<int>(length / 1000) : 0;
  SendMessageW(s.seekBar, TBM_SETRANGE, TRUE, MAKELONG(0, static_cast<WORD>(maximum)));
  // A zero or negative position puts the thumb at 0.
  SendMessageW(s.seekBar, TBM_SETPOS, TRUE, position > 0 ? static_cast<LPARAM>(position / 1000) : 0);
}

void QueryTitle() {
  ItemState& s = Item();
  // The buffer is emptied first, so with no link, or no answer, the title stays empty.
  s.title[0] = 0;
  // The size passed is in bytes (sizeof, 8192), not in characters.
  if (s.link) s.link->SendQuery(ZB_COPYDATA_QUERY, s.title, sizeof s.title);
  s.title[kTitleChars - 1] = 0;  // whatever came, it ends in the buffer
  // The hidden static stands where the title is drawn; it carries the title's text as well.
  if (s.titleStatic) SetWindowTextW(s.titleStatic, s.title);
}

void ResetTitle() {
  ItemState& s = Item();
  // ResetTitleScroll clears only the width and the offset. The direction and rest count carry over
  // to the next title.
  ResetTitleScroll(s.scroll);
  Place(s.titleStatic, s.layout.title);
  // Nothing is erased here: WM_ERASEBKGND does nothing, and the paint covers the item.
  InvalidateRect(s.item, nullptr, FALSE);
}

void TickTitle() {
  ItemState& s = Item();
  const RECT& line = s.layout.title;
  int width = 0;
  // The title is measured only while the scroll has no width yet. Otherwise 0 is passed, and
  // AdvanceTitleScroll works from its stored scrollWidth.
  if (s.scroll.scrollWidth == 0) width = TitleTextWidth(s.item, s.title, s.metrics.lineHeight);
  const int lineHeight = line.bottom - line.top;
  // False means the title fits its line. The scroll is then reset and the static goes back onto
  // the line.
  if (!AdvanceTitleScroll(s.scroll, width, line.right - line.left, lineHeight)) {
    ResetTitle();
    return;
  }
  // The static is moved left by the offset and is as wide as the whole title. With the line's left
  // at 4 and an offset of 30, it stands at x -26.
  SetWindowPos(s.titleStatic, nullptr, line.left - s.scroll.offset, line.top, s.scroll.scrollWidth, lineHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(s.item, nullptr, FALSE);
}

int FocusCount() {
  ItemState& s = Item();
  // While the player is stopped, only the item itself takes focus. When running with the seek bar
  // and buttons shown, there are 1+1+5 = 7 stops, 0..6.
  if (!s.running) return 1;
  const ShownParts shown = ReadShownParts();
  return 1 + (shown.buttons ? kButtonCount : 0) + (shown.seek ? 1 : 0);
}

HWND FocusedControl() {
  ItemState& s = Item();
  // Index 0 is the item itself and gives null, as does any index past the count.
  if (s.focus <= 0 || s.focus >= FocusCount()) return nullptr;
  const bool seek = ReadShownParts().seek;
  if (seek && s.focus == 1) return s.seekBar;
  // With the seek bar shown, focus 2..6 maps to buttons 0..4; without it, focus 1..5 does.
  const int button = s.focus - (seek ? 2 : 1);
  return button >= 0 && button < kButtonCount ? s.buttons[button] : nullptr;
}

int FocusIndexOf(HWND child) {
  ItemState& s = Item();
  if (child && child == s.seekBar) return 1;
  for (int i = 0; i < kButtonCount; ++i) {
    if (child && child == s.buttons[i]) {
      // The index comes from the button's control id, not its slot. Id 2350 gives 1, or 2 with the
      // seek bar shown, which is the inverse of FocusedControl.
      const int id = static_cast<int>(GetWindowLongW(child, GWL_ID));
      return id - (kFirstButtonId - 1) + (ReadShownParts().seek ? 1 : 0);
    }
  }
  return 0;
}

void RepaintFocused() {
  if (HWND control = FocusedControl()) InvalidateRect(control, nullptr, TRUE);
}

COLORREF TodayColour(DWORD id) {
  ItemState& s = Item();
  // With no Today window known, the colour is black.
  return s.today ? static_cast<COLORREF>(SendMessageW(s.today, TODAYM_GETCOLOR, id, 0)) : RGB(0, 0, 0);
}

void DrawTodayBackground(HDC dc, const RECT& rect) {
  ItemState& s = Item();
  // On a smartphone, or without the Today window, the background is plain white.
  if (IsSmartphone() || !s.today) {
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return;
  }
  // The Today window draws its watermark into the given dc over rect, for this item's window.
  TODAYDRAWWATERMARKINFO info{dc, rect, s.item};
  SendMessageW(s.today, TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&info));
}

void DrawFocusFrame(HDC dc, const RECT& rect) {
  const int border = GetSystemMetrics(SM_CXBORDER);
  // The inset is half the pen width, so the frame's line lies inside rect. A 1-pixel border gives
  // an inset of 0.
  const int inset = border / 2;
  // The system's border pen: the frame colour at the border's width.
  HPEN borderPen = CreatePen(PS_SOLID, border, GetSysColor(COLOR_WINDOWFRAME));
  // If the pen can't be made, the stock black pen is used.
  HGDIOBJ pen = SelectObject(dc, borderPen ? static_cast<HGDIOBJ>(borderPen) : GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset);
  // The old objects are selected back first, so the pen is no longer in the dc when it is deleted.
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  if (borderPen) DeleteObject(borderPen);
}

void FreeBackgroundCache() {
  ItemState& s = Item();
  if (s.cacheBrush) DeleteObject(s.cacheBrush);
  if (s.cacheBitmap) DeleteObject(s.cacheBitmap);
  // Both handles are nulled, so a second call and the checks in BackgroundCache see no cache.
  s.cacheBrush = nullptr;
  s.cacheBitmap = nullptr;
}

HBRUSH BackgroundCache() {
  ItemState& s = Item();
  const int width = MeasureItem(s.today).width;
  // layoutWidth is -1 before the first call, so the first call never resizes. Later, a change of
  // the measured width resizes the item.
  if (s.layoutWidth >= 0 && width != s.layoutWidth) {
    // The screen turned: the item takes the screen's new width before the cache is made.
    RECT r;
    GetWindowRect(s.item, &r);
    // Only the width changes, to the screen's. The height and position stay (SWP_NOMOVE).
    SetWindowPos(s.item, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  s.layoutWidth = width;
  RECT screen;
  GetWindowRect(s.item, &screen);
  // The cache is reused only while the item's screen rectangle equals the one it was made for. A
  // move or a resize makes it again.
  if (s.cacheBrush && EqualRect(&screen, &s.cacheFor)) return s.cacheBrush;
  FreeBackgroundCache();
  RECT client;
  GetClientRect(s.item, &client);
  // With an empty client area there is no cache. Callers get null and fall back to their own fill.
  if (client.right <= 0 || client.bottom <= 0) return nullptr;
  HDC dc = GetDC(s.item);
  s.cacheBitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  if (s.cacheBitmap) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, s.cacheBitmap);
    // The background is drawn at client coordinates, so the pattern lines up with the item's
    // origin. The seek bar shifts the brush origin by its own offset.
    DrawTodayBackground(memory, client);
    SelectObject(memory, old);
    DeleteDC(memory);
    // The bitmap stays in the state next to the brush, and FreeBackgroundCache deletes both.
    s.cacheBrush = CreatePatternBrush(s.cacheBitmap);
    s.cacheFor = screen;
  }
  ReleaseDC(s.item, dc);
  // If the brush could not be made, the bitmap is freed too, so cacheBitmap never outlives a
  // missing brush.
  if (!s.cacheBrush) FreeBackgroundCache();
  return s.cacheBrush;
}
