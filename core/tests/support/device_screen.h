// The device's screen as last drawn, read from another process as zbdev screenshot reads it.
#pragma once
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "device/device.h"
#include "gwes/screen/screen_picture.h"
#include "gwes/screen/shared_screen.h"
#include "testing/deadline.h"

namespace zb::testing {

// Paints a window and everything in it now, as the loop would have before the next tap.
inline void PaintNow(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) PaintNow(child);
}

inline zb::screen::Picture DeviceScreen() {
  std::string why;
  auto shared = zb::screen::SharedScreen::Open(zb::device::StateFolder(), why);
  auto pixels = shared ? shared->Pixels() : nullptr;
  return pixels ? zb::screen::PictureOf(*pixels) : zb::screen::Picture{};
}

// Whether any pixel inside r differs between the two screens (or they are not alike in size).
inline bool RegionDiffers(const zb::screen::Picture& a, const zb::screen::Picture& b, RECT r) {
  if (a.width != b.width || a.height != b.height || a.width < r.right || a.height < r.bottom) return true;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (a.pixels[static_cast<size_t>(y) * a.width + x] != b.pixels[static_cast<size_t>(y) * b.width + x]) return true;
  return false;
}

inline uint32_t At(const zb::screen::Picture& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; }

// Whether every pixel of the region is the colour of its first one: nothing written there.
inline bool NothingWrittenIn(const zb::screen::Picture& p, RECT r) {
  if (p.width < r.right || p.height < r.bottom) return false;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (At(p, x, y) != At(p, r.left, r.top)) return false;
  return true;
}

// Whether each pixel column of `strip` is of one colour from its top to its bottom: no glyph
// crosses it (where a text cut at an edge would show).
inline bool NoTextIn(const zb::screen::Picture& p, RECT strip) {
  for (int x = strip.left; x < strip.right; ++x)
    for (int y = strip.top + 1; y < strip.bottom; ++y)
      if (At(p, x, y) != At(p, x, strip.top)) return false;
  return true;
}

// Whether a 0x00RRGGBB pixel of the screen is within 24 of the colour in each channel (named
// apart from the tests' 8-wide Near over a bitmap: one binary may hold both).
inline bool NearOnScreen(uint32_t pixel, uint32_t colour) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 24) return false;
  return true;
}

// The screen once `probe` shows at (x, y) and two grabs in a row agree, as long as a loaded
// machine needs: a busy machine can catch the display between the first paint and the rest of it.
inline zb::screen::Picture ShownScreen(uint32_t probe, int x, int y) {
  zb::screen::Picture p, last;
  for (const Deadline deadline; !deadline.Passed();) {
    p = DeviceScreen();
    if (p.width > x && p.height > y && NearOnScreen(At(p, x, y), probe) && p.pixels == last.pixels) break;
    last = p;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return p;
}

// The screen once `holds` is true of it, as long as a loaded machine needs; the last one looked
// at else.
template <class Holds>
zb::screen::Picture ScreenWhere(Holds holds) {
  zb::screen::Picture p = DeviceScreen();
  for (const Deadline deadline; !deadline.Passed() && !holds(p);) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p = DeviceScreen();
  }
  return p;
}

}  // namespace zb::testing
