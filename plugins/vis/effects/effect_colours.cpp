// Fixed-point colour conversion for the effects' palette: integer only, so that the palette of a
// frame is the same on every device.
#include "plugins/vis/effects/effect_colours.h"

namespace {

// Fixed point with 1.0 = 16383. The four below are its third, sixth, half and two thirds, rounded
// down.
constexpr int kOne = 16383;
constexpr int kThird = 5461;
constexpr int kSixth = 2730;
constexpr int kHalf = 8191;
constexpr int kTwoThirds = 10922;

int HueToChannel(int p, int q, int h) {
  // Wraps into 0..16383, including the negative hue that h - kThird gives.
  h %= kOne + 1;
  if (h < 0) h += kOne + 1;
  // Rising edge from p to q across the first sixth. Adding 1365, half of kSixth, rounds the
  // division to nearest.
  if (h < kSixth) return p + ((q - p) * h + 1365) / kSixth;
  if (h < kHalf) return q;
  if (h < kTwoThirds) return p + ((q - p) * (kTwoThirds - h) + 1365) / kSixth;
  return p;
}

// Scales 0..16383 to a byte, rounded: 16383 gives 255 and 8191 gives 127.
int ToByte(int v) { return (v * 255 + kHalf) / kOne; }

}  // namespace

COLORREF HslToRgb(DWORD hsl) {
  const int lightness = static_cast<int>(hsl & 0xFF);
  const int saturation = static_cast<int>((hsl >> 8) & 0xFF);
  // Grey: the lightness byte repeated in all three channels.
  if (saturation == 0) return static_cast<COLORREF>(lightness) * 0x010101u;
  const int h = static_cast<int>(hsl >> 16) >> 2;  // a full turn of 65536 onto the 16383-unit circle
  const int l = lightness << 6, s = saturation << 6;
  // Fixed-point q of HSL: l + s - l*s from half lightness up, l*(1 + s) below. p is then mirrored
  // about l.
  const int q = lightness >= 128 ? l + s - (l * s + kHalf) / kOne : ((s + kOne) * l + kHalf) / kOne;
  const int p = 2 * l - q;
  return RGB(ToByte(HueToChannel(p, q, h + kThird)), ToByte(HueToChannel(p, q, h)),
             ToByte(HueToChannel(p, q, h - kThird)));
}

COLORREF BlendColour(COLORREF a, COLORREF b, int weight) {
  auto channel = [weight](int x, int y) { return (weight * y - (weight - 256) * x) >> 8; };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

void EffectPaletteEntries(unsigned frame, PALETTEENTRY (&entries)[256]) {
  // The hue moves 30 of 65536 per frame, at full saturation and mid lightness.
  const DWORD hue = (frame * 30u) % 65536u;
  const COLORREF base = HslToRgb(hue << 16 | 255u << 8 | 128u);
  for (int i = 0; i < 256; ++i) {
    // Weights run 0..254 then 0..249. For example, i = 108 gives weight 128, half the base colour,
    // and i = 236 gives 128, halfway from base to white.
    const COLORREF c = i < 216 ? BlendColour(RGB(0, 0, 0), base, i * 256 / 216)
                               : BlendColour(base, RGB(255, 255, 255), (i - 216) * 256 / 40);
    entries[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  }
}
