// Painting of an UBERLIST: rows are composed in a back buffer and copied to the screen, with the
// parent's custom draw around each row, the selection bar under the text, and the scroll bar or
// jump bar at the right edge. Scrolling moves the pixels and repaints only the uncovered band;
// an animation frame queues its copies and makes them once at its end.
#include <algorithm>
#include <optional>
#include <utility>

#include "text_ellipsis.h"
#include "uberlist_state.h"

namespace uberlist {
namespace {

COLORREF Blend(COLORREF c0, COLORREF c1, int a) {
  auto mix = [a](int v0, int v1) { return (v1 * a + v0 * (256 - a)) / 256; };
  return RGB(mix(GetRValue(c0), GetRValue(c1)), mix(GetGValue(c0), GetGValue(c1)), mix(GetBValue(c0), GetBValue(c1)));
}

// A kept solid brush, or pen of a width, of that colour: made again when either changed.
HGDIOBJ SolidOf(State::Solid& solid, COLORREF colour, std::optional<int> penWidth = std::nullopt) {
  const int width = penWidth.value_or(-1);
  if (!solid.object || solid.colour != colour || solid.width != width) {
    if (solid.object) DeleteObject(solid.object);
    solid.object = penWidth ? static_cast<HGDIOBJ>(CreatePen(PS_SOLID, width, colour)) : CreateSolidBrush(colour);
    solid.colour = colour;
    solid.width = width;
  }
  return solid.object;
}

RECT WholeClient(const State& s) { return RECT{s.client.left, s.client.top, s.bar.right, s.client.bottom}; }

LRESULT SendDraw(State& s, DWORD stage) {
  s.draw.nmcd.dwDrawStage = stage;
  return Notify(s, &s.draw.nmcd.hdr, static_cast<UINT>(NM_CUSTOMDRAW));
}

void DrawRow(State& s, HDC dc, int item, const RECT& row) {
  s.draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
  s.draw.iSubItem = 0;
  s.draw.nmcd.hdc = dc;
  s.draw.nmcd.rc = row;
  s.draw.nmcd.lItemlParam = s.items[item].data;
  s.draw.nmcd.uItemState = item == s.selected && !(s.style & UBERLIST_MOVINGBAR) ? CDIS_SELECTED : 0;
  LRESULT answer = s.prepaint;
  if (answer == CDRF_NOTIFYITEMDRAW) {
    answer = SendDraw(s, CDDS_ITEMPREPAINT);
    if (answer == CDRF_NOTIFYSUBITEMDRAW) answer = SendDraw(s, CDDS_SUBITEM | CDDS_ITEMPREPAINT);
  }
  // The parent may have changed the items while it answered.
  if (!(answer & CDRF_SKIPDEFAULT) && s.Valid(item)) {
    if (!(s.style & UBERLIST_MOVINGBAR)) {
      SetTextColor(dc, s.draw.clrText);
      SetBkColor(dc, s.draw.clrTextBk);
    }
    if (s.images) {
      const int image = ImageOf(s, item);
      if (image != I_IMAGENONE && s.Valid(item)) {
        UINT flags = (s.items[item].state & 0x0F00) | ILD_TRANSPARENT;
        if (s.draw.nmcd.uItemState & CDIS_SELECTED) flags |= ILD_SELECTED;
        ImageList_Draw(s.images, image, dc, s.margins.left, s.margins.top + row.top, flags);
      }
    }
    if (s.Valid(item)) {
      const RECT text = TextRect(s, row.top);
      const std::u16string& label = s.items[item].text;
      DrawTextEllipsis(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_NOPREFIX);
    }
  }
  if (answer == CDRF_NOTIFYPOSTPAINT) SendDraw(s, CDDS_ITEMPOSTPAINT);
}

void DrawLetters(State& s, HDC dc, COLORREF ink) {
  // Transparent letters: the background colour plays no part.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, ink);
  HGDIOBJ oldFont = s.letterFont ? SelectObject(dc, s.letterFont) : nullptr;
  RECT letter{s.bar.left, s.bar.top + (s.thumb - s.letterHeight) / 2, s.bar.right, 0};
  letter.bottom = letter.top + s.letterHeight;
  // A letter draws inside its own rectangle: a thumb move redraws a band of the bar, and the
  // letters outside it need no call.
  RECT clip{};
  const bool clipped = GetClipBox(dc, &clip) != ERROR;
  for (const auto& entry : s.letters) {
    RECT meet{};
    if (!clipped || IntersectRect(&meet, &letter, &clip)) {
      WCHAR c = entry.first;
      DrawTextW(dc, &c, 1, &letter, DT_CENTER);
    }
    OffsetRect(&letter, 0, s.letterHeight);
  }
  if (oldFont) SelectObject(dc, oldFont);
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
}

State::BarLook LookOf(const State& s) {
  return State::BarLook{s.bar,   s.background,   s.draw.clrText,         s.draw.clrTextBk,
                        s.thumb, s.letterHeight, s.letters.size(), s.letterFont};
}

int ThumbTop(const State& s) {
  const int r = s.bar.bottom - s.thumb;
  int top = s.minOffset < 0 ? (r * (0 - s.offset)) / (0 - s.minOffset) : 0;
  // A bounce past either end keeps the thumb inside the bar.
  top = std::clamp(top, 0, std::max(0, r));
  if (s.style & UBERLIST_JUMPBAR) top = ScrollToBar(s, top, r);
  return top;
}

// The rows [first, end) that the thumb whose box starts at `top` draws on: the jump bar's circle
// sits in the middle of its square.
std::pair<int, int> ThumbRows(const State& s, int top) {
  if (!(s.style & UBERLIST_JUMPBAR)) return {top, top + s.thumb};
  const int d = (s.bar.right - s.bar.left) / 2;
  const int y = top + (s.thumb - d) / 2;
  return {y, y + d};
}

void DrawBar(State& s, HDC dc) {
  if (IsRectEmpty(&s.bar) || !s.CanScroll()) return;
  FillRect(dc, &s.bar, static_cast<HBRUSH>(SolidOf(s.backBrush, s.background)));
  const int top = ThumbTop(s);
  s.drawnBar = LookOf(s);
  s.drawnThumb = top;
  const COLORREF ink = Blend(s.draw.clrTextBk, s.draw.clrText, 192);
  const COLORREF fill = Blend(s.draw.clrTextBk, s.draw.clrText, 64);
  const int w = (DpiX() + 48) / 96;
  HGDIOBJ oldPen = SelectObject(dc, SolidOf(s.thumbPen, ink, w));
  HGDIOBJ oldBrush = SelectObject(dc, SolidOf(s.thumbBrush, fill));
  if (s.style & UBERLIST_JUMPBAR) {
    const auto [y, end] = ThumbRows(s, top);
    const int d = end - y;
    const int x = s.bar.left + (s.bar.right - s.bar.left - d) / 2;
    Ellipse(dc, x, y, x + d, y + d);
    DrawLetters(s, dc, ink);
  } else {
    Rectangle(dc, s.bar.left + w / 2, top + w / 2, s.bar.right + w, top + s.thumb - w / 2);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

// A bar whose thumb moved: only the rows the thumb drew on and the rows it draws on now are drawn
// again, as the whole bar would draw them (the fill and the letters around them stay as they are).
// Sets the part of the bar that changed.
void DrawThumbMove(State& s, HDC dc) {
  s.barChange = s.bar;
  if (IsRectEmpty(&s.bar) || !s.CanScroll() || s.drawnThumb < 0 || !(s.drawnBar == LookOf(s))) {
    DrawBar(s, dc);
    return;
  }
  const int top = ThumbTop(s);
  if (top == s.drawnThumb) {
    SetRectEmpty(&s.barChange);
    return;
  }
  // The pen's width on either side, for an outline drawn across the thumb's edge.
  const int pen = (DpiX() + 48) / 96;
  const auto [left, leftEnd] = ThumbRows(s, s.drawnThumb);
  const auto [taken, takenEnd] = ThumbRows(s, top);
  const int from = std::max<int>(s.bar.top, std::min(left, taken) - pen);
  const int to = std::min<int>(s.bar.bottom, std::max(leftEnd, takenEnd) + pen);
  const RECT band{s.bar.left, from, s.bar.right, to};
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
  DrawBar(s, dc);
  RestoreDC(dc, saved);
  s.barChange = band;
}

void DrawSelectionBar(State& s, HDC dc, const RECT& paint, RECT* bar) {
  SetRectEmpty(bar);
  if (!s.Valid(s.selected)) return;
  const int top = (s.animation.running ? s.animation.bar : s.selected * s.rowHeight) + s.offset;
  *bar = RECT{s.client.left, top, s.client.right, top + s.rowHeight};
  RECT part{};
  if (!IntersectRect(&part, bar, &paint)) return;
  if (s.selectionBitmap) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, s.selectionBitmap);
    BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, source, part.left - bar->left,
           part.top - bar->top, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  } else if (s.selectionBrush) {
    FillRect(dc, &part, s.selectionBrush);
  }
}

}  // namespace

RECT TextRect(const State& s, int rowTop) {
  RECT text{};
  text.left = s.iconWidth + s.margins.right + s.margins.left;
  text.top = rowTop + (s.rowHeight - s.textHeight) / 2;
  text.bottom = text.top + s.textHeight;
  text.right = s.client.right;
  return text;
}

void DeleteBackBuffer(State& s) {
  if (s.backDc) DeleteDC(s.backDc);  // first, so that the bitmap is no longer selected
  if (s.back) DeleteObject(s.back);
  s.backDc = nullptr;
  s.back = nullptr;
}

void CreateBackBuffer(State& s) {
  DeleteBackBuffer(s);
  RECT whole{};
  GetClientRect(s.hwnd, &whole);
  if (whole.right <= 0 || whole.bottom <= 0) return;
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  s.back = CreateCompatibleBitmap(screen, whole.right, whole.bottom);
  s.backDc = s.back ? CreateCompatibleDC(screen) : nullptr;
  ReleaseDC(nullptr, screen);
  if (!s.backDc || !SelectObject(s.backDc, s.back)) DeleteBackBuffer(s);
}

void DeleteSolids(State& s) {
  for (State::Solid* solid : {&s.backBrush, &s.thumbBrush, &s.thumbPen}) {
    if (solid->object) DeleteObject(solid->object);
    *solid = State::Solid{};
  }
}

void EraseStep(State& s, HDC dc, const RECT& rect) {
  FillRect(dc, &rect, static_cast<HBRUSH>(SolidOf(s.backBrush, s.background)));
  s.draw.nmcd.rc = rect;
  s.draw.nmcd.dwItemSpec = 0;
  s.draw.iSubItem = 0;
  s.draw.nmcd.hdc = dc;
  s.prepaint = SendDraw(s, CDDS_PREPAINT);
}

LRESULT OnEraseBackground(State& s, HDC dc) {
  if (!s.back) EraseStep(s, dc, WholeClient(s));
  return 1;
}

void PaintPass(State& s, HDC dc, const RECT* update, bool clipRows) {
  if (s.rowHeight <= 0 || s.items.empty()) return;
  s.draw.nmcd.dwItemSpec = 0;
  s.draw.nmcd.lItemlParam = 0;
  s.draw.nmcd.uItemState = 0;
  s.draw.nmcd.hdc = dc;
  SendDraw(s, CDDS_ITEMPREPAINT);
  if (s.items.empty()) return;
  const RECT paint = update ? *update : WholeClient(s);
  const int count = s.Count();
  const int first = std::clamp((static_cast<int>(paint.top) - s.offset) / s.rowHeight, 0, count - 1);
  const int last = std::clamp((static_cast<int>(paint.bottom) - s.offset - 1) / s.rowHeight, 0, count - 1);
  RECT row{s.client.left + s.iconWidth + s.margins.right + s.margins.left, s.rowHeight * first + s.offset, s.client.right, 0};
  row.bottom = row.top + s.rowHeight;
  RECT bar{};
  DrawSelectionBar(s, dc, paint, &bar);
  // Rows are drawn only inside the band being painted: the back buffer outside it is not shown,
  // and rows drawn whole would cost a scroll step twice the text it uncovers.
  if (clipRows) IntersectClipRect(dc, paint.left, paint.top, paint.right, paint.bottom);
  // Each row starts from the DC's own mode and the list's colours, whatever the row before (or
  // the parent drawing it) left; the DC gets its own back after the last.
  const int oldMode = GetBkMode(dc);
  COLORREF oldText = 0, oldBack = 0;
  bool drew = false;
  for (int item = first; item <= last && item < s.Count(); ++item) {
    const COLORREF text = SetTextColor(dc, s.draw.clrText);
    const COLORREF back = SetBkColor(dc, s.draw.clrTextBk);
    if (!drew) {
      oldText = text;
      oldBack = back;
      drew = true;
    } else {
      SetBkMode(dc, oldMode);
    }
    RECT meet{};
    if (IntersectRect(&meet, &row, &bar)) {
      SetBkColor(dc, s.barColour);
      SetTextColor(dc, s.selectionText);
      SetBkMode(dc, TRANSPARENT);
    }
    DrawRow(s, dc, item, row);
    OffsetRect(&row, 0, s.rowHeight);
  }
  if (drew) {
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
  }
  if (clipRows) SelectClipRgn(dc, nullptr);
  RECT meet{};
  if (IntersectRect(&meet, &paint, &s.bar)) {
    DrawBar(s, dc);
    s.barChange = s.bar;
  } else if (s.barDirty) {
    DrawThumbMove(s, dc);
  }
}

void OnPaint(State& s, HDC given) {
  if (given) {
    if (s.back) EraseStep(s, given, WholeClient(s));
    PaintPass(s, given, nullptr, false);
    return;
  }
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(s.hwnd, &ps);
  const RECT update = ps.rcPaint;
  if (s.backDc) {
    HDC memory = s.backDc;
    // Each paint starts from the DC's first state, which has no clip, whatever the parent's custom
    // draw left in it.
    const int saved = SaveDC(memory);
    EraseStep(s, memory, update);
    s.barChange = s.bar;  // unless the pass finds less to copy
    PaintPass(s, memory, &update, true);
    if (s.deferred) {
      s.pending.push_back(update);
    } else {
      BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, memory, update.left,
             update.top, SRCCOPY);
    }
    if (s.barDirty) {
      const RECT& change = s.barChange;
      if (IsRectEmpty(&change)) {
        // The thumb stayed where it was.
      } else if (s.deferred) {
        s.pending.push_back(change);
      } else if (HDC window = GetDC(s.hwnd)) {
        BitBlt(window, change.left, change.top, change.right - change.left, change.bottom - change.top, memory,
               change.left, change.top, SRCCOPY);
        ReleaseDC(s.hwnd, window);
      }
      s.barDirty = false;
    }
    RestoreDC(memory, saved);
  } else {
    PaintPass(s, dc, &update, false);  // the paint DC clips to the update region itself
  }
  EndPaint(s.hwnd, &ps);
}

void ScrollPixels(State& s, int change) {
  RECT area = s.client;
  RECT uncovered{};
  HDC window = GetDC(s.hwnd);
  if (!window) return;
  if (s.backDc && s.deferred) {
    ScrollDC(s.backDc, 0, change, &area, &area, nullptr, &uncovered);
    s.wholeBuffer = true;
  } else {
    ScrollDC(window, 0, change, &area, &area, nullptr, &uncovered);
  }
  ReleaseDC(s.hwnd, window);
  if (!IsRectEmpty(&uncovered)) InvalidateRect(s.hwnd, &uncovered, TRUE);
  s.barDirty = true;
}

void FlushDeferred(State& s) {
  if (s.backDc) {
    HDC window = GetDC(s.hwnd);
    if (window) {
      auto copy = [&](const RECT& r) {
        BitBlt(window, r.left, r.top, r.right - r.left, r.bottom - r.top, s.backDc, r.left, r.top, SRCCOPY);
      };
      if (s.wholeBuffer) {
        copy(WholeClient(s));
      } else {
        for (const RECT& r : s.pending) copy(r);
      }
      ReleaseDC(s.hwnd, window);
    }
  }
  s.pending.clear();
  s.deferred = false;
  s.wholeBuffer = false;
}

void RedrawRows(State& s, int first, int last) {
  if (!s.Valid(first) || !s.Valid(last)) return;
  RECT band{s.client.left, first * s.rowHeight + s.offset, s.client.right, (last + 1) * s.rowHeight + s.offset};
  InvalidateRect(s.hwnd, &band, TRUE);
}

}  // namespace uberlist
