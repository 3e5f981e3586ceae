// A popup menu level that does not fit the screen: cut to the room there is, its items moved by
// the arrow strips at its top and bottom, as a device's menus scroll.
#include "gwes/menus/menu_popup_level.h"

#include <algorithm>

#include "gwes/controls/ctl_common.h"

namespace zb::wm::popup {
namespace {

int Count(const Level& level) { return static_cast<int>(level.content.size()); }

// The first item from which the rest of the level fills the room between the strips.
int LastFirst(const Level& level) {
  const int room = level.height - 2 * level.band;
  int f = 0;
  while (f < Count(level) - 1 && level.content.back().bottom - level.content[f].top > room) ++f;
  return f;
}

void Place(Level& level) {
  level.rows = level.content;
  if (!level.band) return;
  // Scrolled to the end, the last item sits on the bottom strip and the room left over is at the
  // top.
  const bool end = level.first > 0 && level.first == LastFirst(level);
  const int shift = end ? level.height - level.band - level.content.back().bottom
                        : level.band - level.content[level.first].top;
  for (RECT& r : level.rows) {
    OffsetRect(&r, 0, shift);
    if (r.top < level.band || r.bottom > level.height - level.band) SetRectEmpty(&r);
  }
}

}  // namespace

void FitLevel(Level& level, int room) {
  level.first = 0;
  level.band = 0;
  // A level that does not fit even two rows between its strips is left whole.
  const int band = Scaled(16);
  if (level.height > room && !level.content.empty() && room >= 2 * band + 2 * Scaled(22)) {
    level.height = room;
    level.band = band;
  }
  Place(level);
}

bool ScrollLevel(Level& level, int rows) {
  if (!level.band) return false;
  const int first = std::clamp(level.first + rows, 0, LastFirst(level));
  if (first == level.first) return false;
  level.first = first;
  Place(level);
  return true;
}

void ShowItem(Level& level, int item) {
  if (!level.band || item < 0 || item >= Count(level)) return;
  if (item < level.first) level.first = item;
  Place(level);
  while (IsRectEmpty(&level.rows[item]) && level.first < LastFirst(level)) {
    ++level.first;
    Place(level);
  }
}

int ArrowAt(const Level& level, POINT client) {
  if (!level.band) return 0;
  if (client.y < level.band) return -1;
  if (client.y >= level.height - level.band) return 1;
  return 0;
}

void PaintArrows(HDC dc, const Level& level, const RECT& client, COLORREF ink, COLORREF greyed) {
  if (!level.band) return;
  const RECT up{client.left + 1, client.top + 1, client.right - 1, client.top + level.band};
  const RECT down{client.left + 1, client.bottom - level.band, client.right - 1, client.bottom - 1};
  Arrow(dc, up, true, level.first > 0 ? ink : greyed);
  Arrow(dc, down, false, level.first < LastFirst(level) ? ink : greyed);
}

}  // namespace zb::wm::popup
