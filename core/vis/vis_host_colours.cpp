// The slow turn of the 24 colours while a module is shown: a quarter of two minutes each for
// turning through the hue circle, fading to grey and back in one hue, sweeping that hue, and
// fading back to the colours' own hues.
#include <cstring>

#include "core/vis/vis_host.h"
#include "skin/images/bitmap_helpers.h"

namespace {

constexpr int kQuarterMs = 30000;
constexpr int kHalfQuarterMs = 15000;

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

COLORREF ShiftColorHls(COLORREF colour, int hueDegrees, int saturationDelta, int lightnessDelta, BOOL absoluteHue) {
  const DWORD hls = RgbToHls(colour);
  int hue = static_cast<int>(hls >> 16);
  int saturation = static_cast<int>((hls >> 8) & 0xFF);
  int lightness = static_cast<int>(hls & 0xFF);
  if (saturation != 0 || absoluteHue) {
    const int shift = (hueDegrees * 65535) / 360;
    hue = absoluteHue ? shift : hue + shift;
    if (hue > 65534) hue -= 65535;
    else if (hue < 0) hue += 65535;
    saturation = Clamp255(saturation + saturationDelta);
  }
  lightness = Clamp255(lightness + lightnessDelta);
  return HlsToRgb(static_cast<DWORD>(lightness) | static_cast<DWORD>(saturation) << 8 | static_cast<DWORD>(hue) << 16);
}

void CVisHost::CycleColors() {
  if (!visCycle_ || visSpeed_ <= 0) return;
  // Only the clock's place within the four quarters counts, so it wraps there and never overflows.
  cycleClock_ = (cycleClock_ + ((1000 / visSpeed_) * visCycle_) / 10) % (4 * kQuarterMs);
  if (cycleClock_ < 0) cycleClock_ += 4 * kQuarterMs;
  const int quarter = cycleClock_ / kQuarterMs, r = cycleClock_ % kQuarterMs;
  while (cyclePhase_ != quarter) {
    if (cyclePhase_ == 3) {
      cyclePhase_ = 0;
      return;
    }
    ++cyclePhase_;
  }
  int hue = 0, saturation = 0;
  BOOL absolute = FALSE;
  const int fade = r < kHalfQuarterMs ? (r * -255) / kHalfQuarterMs : ((r - kQuarterMs) * 255) / kHalfQuarterMs;
  switch (cyclePhase_) {
    case 0: hue = (r * 360) / kQuarterMs; break;
    case 1: saturation = fade; absolute = r >= kHalfQuarterMs; break;
    case 2: hue = (r * 360) / kQuarterMs; saturation = 128; absolute = TRUE; break;
    default: saturation = fade; absolute = r < kHalfQuarterMs; break;
  }
  for (int i = 0; i < VIS_COLOURS; ++i) colours_[i] = ShiftColorHls(savedColours_[i], hue, saturation, 0, absolute);
}

void CVisHost::RestoreColors() {
  std::memcpy(colours_, savedColours_, sizeof colours_);
  cycleClock_ = 0;
  cyclePhase_ = 0;
}
