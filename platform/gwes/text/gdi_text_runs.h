// Upright text on a 5-6-5 surface, drawn straight from the glyph cache: the glyphs' rows are laid
// in whole blocks over only the part of the line that shows, and each row's inked stretch is
// blended into the surface's own words, with the pixels the general path gives.
#pragma once
#include <algorithm>
#include <span>
#include <utility>

#include "gwes/text/gdi_font.h"
#include "gwes/bitmaps/gdi_surface.h"

namespace zb::gdi {

bool Is565(const Surface& s);

// A line laid out: glyph i at pen[i] along it, and up to two underlined [from, to) stretches.
struct LaidLine {
  const Glyph* const* glyphs = nullptr;
  const int* pen = nullptr;
  int count = 0;
  int ascent = 0, height = 0;
  std::pair<int, int> underlines[2];
  int underlineCount = 0;
  int UnderlineRow() const { return std::min(ascent + 1, height - 1); }
};

// `visible` is in target pixels, inside the line's box whose top-left corner is `origin`, and
// `shown` bounds it.
void DrawRuns565(Surface& dst, std::span<const RECT> visible, const RECT& shown, POINT origin, const LaidLine& line,
                 COLORREF text);

}  // namespace zb::gdi
