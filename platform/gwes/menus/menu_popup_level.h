// One level of a showing popup menu (the menu itself or an open submenu) and its scrolling: a
// level taller than the screen is cut to the screen's height, with an arrow strip at its top and
// bottom that moves its items by one row at a time, so that every item can be reached.
#pragma once
#include <windows.h>

#include <vector>

#include "gwes/menus/menu_store.h"

namespace zb::wm::popup {

struct Level {
  HMENU menu = nullptr;
  std::vector<MenuItem> items;
  std::vector<RECT> content;  // each item's row as if the whole level were shown
  std::vector<RECT> rows;     // where it shows in the window; empty while scrolled out of sight
  HWND window = nullptr;
  int hot = -1;
  int height = 0;  // the window's height
  int band = 0;    // the height of each arrow strip; 0 for a level that fits
  int first = 0;   // the first item shown
};

// Fits the measured level into `room` pixels of height: a level that does not fit scrolls.
void FitLevel(Level& level, int room);
// Moves the items by `rows` (up for negative); false when the level cannot move that way.
bool ScrollLevel(Level& level, int rows);
// Scrolls until `item` shows whole.
void ShowItem(Level& level, int item);
// The arrow strip under a point of the level's client area: -1 the top one, 1 the bottom one, 0
// none.
int ArrowAt(const Level& level, POINT client);
// Paints the arrow strips of a level that scrolls, each greyed when its way is at the end.
void PaintArrows(HDC dc, const Level& level, const RECT& client, COLORREF ink, COLORREF greyed);

}  // namespace zb::wm::popup
