// Finding the screen's changed rectangles by comparing its rows with the ones kept.
#include "gwes/screen/screen_changes.h"

#include <algorithm>
#include <cstring>

namespace zb::screen {
namespace {

// Bands closer than this many unchanged rows are sent as one: fewer, larger updates.
constexpr int kJoinGap = 8;

// The first and one past the last byte in which `a` and `b` (n bytes) differ; false when they
// do not. The screen is drawn on while it is read, so a row found to differ a moment ago may
// not any more: the walks stay inside the row either way.
bool Differing(const uint8_t* a, const uint8_t* b, size_t n, size_t& first, size_t& end) {
  first = 0;
  while (first + 8 <= n && std::memcmp(a + first, b + first, 8) == 0) first += 8;
  while (first < n && a[first] == b[first]) ++first;
  if (first == n) return false;
  end = n;
  while (end >= first + 8 && std::memcmp(a + end - 8, b + end - 8, 8) == 0) end -= 8;
  while (end > first && a[end - 1] == b[end - 1]) --end;
  end = std::max(end, first + 1);  // the byte at `first` differed when it was read
  return true;
}

}  // namespace

std::vector<RECT> ChangeFinder::Changed(const gdi::Surface& s) {
  const size_t rowBytes = (static_cast<size_t>(s.width) * s.bpp + 7) / 8;
  std::vector<RECT> out;
  if (s.width <= 0 || s.height <= 0) return out;
  const std::vector<RGBQUAD>& colours = s.Colours();
  const bool recoloured = colours.size() != colours_.size() ||
                          (!colours.empty() &&
                           std::memcmp(colours.data(), colours_.data(), colours.size() * sizeof(RGBQUAD)) != 0);
  const bool fresh = kept_.empty() || s.width != width_ || s.height != height_ || s.bpp != bpp_ || recoloured;
  if (fresh) {
    colours_ = colours;
    width_ = s.width;
    height_ = s.height;
    bpp_ = s.bpp;
    rowBytes_ = rowBytes;
    kept_.resize(rowBytes_ * height_);
    for (int y = 0; y < height_; ++y) std::memcpy(&kept_[y * rowBytes_], s.Row(y), rowBytes_);
    out.push_back(RECT{0, 0, width_, height_});
    return out;
  }
  RECT band{};
  bool open = false;
  auto close = [&] {
    if (open) out.push_back(band);
    open = false;
  };
  for (int y = 0; y < height_; ++y) {
    uint8_t* kept = &kept_[y * rowBytes_];
    const uint8_t* now = s.Row(y);
    if (std::memcmp(kept, now, rowBytes_) == 0) {
      if (open && y - band.bottom >= kJoinGap) close();
      continue;
    }
    size_t first, end;
    if (!Differing(kept, now, rowBytes_, first, end)) {
      if (open && y - band.bottom >= kJoinGap) close();
      continue;
    }
    std::memcpy(kept + first, now + first, end - first);
    const LONG left = static_cast<LONG>(first * 8 / s.bpp);
    const LONG right = static_cast<LONG>(std::min<size_t>(width_, (end * 8 + s.bpp - 1) / s.bpp));
    if (open) {
      band.left = std::min(band.left, left);
      band.right = std::max(band.right, right);
      band.bottom = y + 1;
    } else {
      band = RECT{left, y, right, y + 1};
      open = true;
    }
  }
  close();
  return out;
}

}  // namespace zb::screen
