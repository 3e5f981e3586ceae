// The device's screen as last drawn, read from another process as zbdev screenshot reads it.
#pragma once
#include <windows.h>

#include <string>

#include "device/device.h"
#include "gwes/screen_picture.h"
#include "gwes/shared_screen.h"

namespace zb::testing {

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

}  // namespace zb::testing
