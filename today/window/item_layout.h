// Where the Today item puts its parts: sizes in 96-dpi units scaled to the display, the title
// and time line on top, the seek bar below it, the row of five buttons below that, and the height
// the item tells the Today screen. Computed from the display and the options alone, so that the
// window and its tests share one reckoning.
#pragma once
#include <windows.h>

struct ItemMetrics {
  int dpiX = 96, dpiY = 96;
  int width = 240;            // W: the screen, less the Today window's scroll bar
  int lineHeight = 12;        // L: the user's font size in pixels
  bool newerSystem = false;   // version 4.21 and later
};

struct ItemLayout {
  RECT icon{}, title{}, time{};
  RECT seek{-1, -1, 0, 0};     // (-1, -1, 0, 0) when switched off
  RECT buttons{-1, -1, 0, 0};  // the row of five
  int line = 0;                // max(L, Y(13))
  int gap = 0;                 // between two buttons
  int height = 0;              // what the item reports
};

inline int ScaleX(const ItemMetrics& m, int v) { return (v * m.dpiX + 48) / 96; }
inline int ScaleY(const ItemMetrics& m, int v) { return (v * m.dpiY + 48) / 96; }

// The display as the item window sees it: its dpi, the screen's width less a scroll bar of the
// Today window, and the line height (the shell's font size, else from the dpi).
ItemMetrics MeasureItem(HWND today);

ItemLayout ComputeLayout(const ItemMetrics& m, bool showTitle, bool showSeek, bool showButtons, bool running);

// Button `index` (0 back .. 4 next) of the row: a fifth of it, less the gap.
RECT ButtonRect(const ItemLayout& layout, int index);
