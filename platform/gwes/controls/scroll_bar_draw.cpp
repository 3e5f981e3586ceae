// Laying out, painting and hit-testing a scroll bar (see scroll_bar.h).
#include <algorithm>
#include <cstdint>

#include "gwes/controls/ctl_common.h"
#include "gwes/controls/scroll_bar.h"

namespace zb::wm {

// The last position that still shows a full page. Example: nMin 0 and nMax 99 give 90 with nPage
// 10 and 99 with nPage 0; a page larger than the range gives nMin.
int MaxScrollPos(const SCROLLINFO& info) {
  const int64_t last = int64_t{info.nMax} - std::max<int64_t>(int64_t{info.nPage} - 1, 0);
  return static_cast<int>(std::max<int64_t>(info.nMin, last));
}

// Each arrow takes min(breadth, length/2), so a bar too short for square arrows splits its length
// between them. Example: a vertical bar 13 wide and 100 long gets 13-pixel arrows and a 74-pixel
// track. With nPage 10 over 0 to 99 the thumb comes out at 7 and is raised to the 8-pixel minimum
// (13/2 + 2). That leaves room 66 for 90 steps, so position 45 puts the thumb's top 33 pixels into
// the track.
BarGeometry LayBar(const RECT& bar, bool vertical, const SCROLLINFO& info) {
  BarGeometry g;
  g.bar = bar;
  g.vertical = vertical;
  const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  const int breadth = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  const int arrow = std::min(breadth, length / 2);
  auto span = [&](int from, int to) {
    return vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                    : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
  };
  g.before = span(0, arrow);
  g.after = span(length - arrow, length);
  g.track = span(arrow, length - arrow);
  const int trackLength = std::max(length - 2 * arrow, 0);
  // Ranges and positions are counted in 64 bits: a program may use all of int's.
  const int64_t range = int64_t{info.nMax} - info.nMin + 1;
  // There is no thumb when the range is empty, the track has no length, or one page shows the
  // whole range; HitBar then ignores taps on the track.
  if (range <= 0 || trackLength <= 0 || (info.nPage && int64_t{info.nPage} >= range)) {
    g.thumb = RECT{0, 0, 0, 0};
    return g;
  }
  // With no page, the thumb is as long as the bar is broad.
  int thumb = info.nPage ? static_cast<int>(static_cast<int64_t>(trackLength) * info.nPage / range) : breadth;
  thumb = std::clamp(thumb, std::min(breadth / 2 + 2, trackLength), trackLength);
  const int64_t steps = int64_t{MaxScrollPos(info)} - info.nMin;
  const int room = trackLength - thumb;
  const int64_t done = int64_t{std::clamp(info.nPos, info.nMin, MaxScrollPos(info))} - info.nMin;
  const int at = steps > 0 ? static_cast<int>(int64_t{room} * done / steps) : 0;
  g.thumb = span(arrow + at, arrow + at + thumb);
  return g;
}

void PaintBar(HDC dc, const BarGeometry& g, bool enabled) {
  const COLORREF ink = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  Fill(dc, g.bar, GetSysColor(COLOR_SCROLLBAR));
  for (const RECT* r : {&g.before, &g.after}) {
    Fill(dc, *r, GetSysColor(COLOR_WINDOW));
    Frame(dc, *r, ink);
  }
  if (g.vertical) {
    Arrow(dc, g.before, true, ink);
    Arrow(dc, g.after, false, ink);
  } else {
    SideArrow(dc, g.before, false, ink);
    SideArrow(dc, g.after, true, ink);
  }
  if (!IsRectEmpty(&g.thumb)) {
    Fill(dc, g.thumb, GetSysColor(COLOR_WINDOW));
    Frame(dc, g.thumb, ink);
  }
}

int HitBar(const BarGeometry& g, POINT p) {
  if (!PtInRect(&g.bar, p)) return -1;
  if (PtInRect(&g.before, p)) return SB_LINEUP;
  if (PtInRect(&g.after, p)) return SB_LINEDOWN;
  if (IsRectEmpty(&g.thumb)) return -1;
  if (PtInRect(&g.thumb, p)) return SB_THUMBTRACK;
  // A tap on the track between an arrow and the thumb pages toward that arrow's side.
  const bool before = g.vertical ? p.y < g.thumb.top : p.x < g.thumb.left;
  return before ? SB_PAGEUP : SB_PAGEDOWN;
}

// Inverts LayBar's placement, rounding to the nearest position. Example: with room 66 and 90
// steps, an edge 33 pixels into the track gives (33*90 + 33)/66 = 45. Edges past either end of the
// track clamp to nMin or the last position.
int PosFromThumbEdge(const BarGeometry& g, const SCROLLINFO& info, int edge) {
  const int trackStart = g.vertical ? g.track.top : g.track.left;
  const int trackLength = g.vertical ? g.track.bottom - g.track.top : g.track.right - g.track.left;
  const int thumb = g.vertical ? g.thumb.bottom - g.thumb.top : g.thumb.right - g.thumb.left;
  const int room = trackLength - thumb;
  const int steps = MaxScrollPos(info) - info.nMin;
  if (room <= 0 || steps <= 0) return info.nMin;
  const int at = std::clamp(edge - trackStart, 0, room);
  return info.nMin + static_cast<int>((static_cast<int64_t>(at) * steps + room / 2) / room);
}

}  // namespace zb::wm
