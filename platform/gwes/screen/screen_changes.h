// What changed on the screen since the presenter last showed it: the presenter keeps the bytes
// it showed and compares the screen with them, so that it converts, enlarges and sends to the
// host's window only the rectangles that differ.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "gwes/bitmaps/gdi_surface.h"

namespace zb::screen {

class ChangeFinder {
 public:
  // The rectangles of `s` that differ from what the last call kept, each a band of rows from the
  // first to the last column that differs in it; `s`'s pixels are kept for the next call. The
  // first call, one after Forget, or one on a screen of another size, depth or colour table
  // gives the whole screen.
  std::vector<RECT> Changed(const gdi::Surface& s);
  // The next call gives the whole screen (the window lost what it showed).
  void Forget() { kept_.clear(); }

 private:
  std::vector<uint8_t> kept_;  // rows top-down, `rowBytes_` each
  int width_ = 0, height_ = 0, bpp_ = 0;
  size_t rowBytes_ = 0;
  std::vector<RGBQUAD> colours_;
};

}  // namespace zb::screen
