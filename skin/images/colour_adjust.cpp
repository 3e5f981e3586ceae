// The user's skin tint: colours go to hue, lightness and saturation in 14-bit steps (a full
// turn of hue is 16384, one sixth 2730), the hue turns and the saturation moves, and they come
// back to RGB with rounding. Greys have no hue to turn and are left exactly as they are.
#include <algorithm>

#include "bitmap_helpers.h"
#include "dib_pixels.h"

using namespace zb::skin;

namespace {

// Hue, saturation and lightness run on a 14-bit scale; kSixth is 16384 / 6 rounded down, so the
// three hue sectors start at 0, kThird and kTwoThirds.
constexpr int kFull = 16383, kHalf = 8191, kSixth = 2730, kThird = 5461, kTwoThirds = 10922, kTurn = 16384;

struct Hls {
  int lightness, saturation, hue;  // 0 ... 16383 each
};

Hls ToHls(int r, int g, int b) {
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  const int sum = hi + lo, diff = hi - lo;
  // Lightness is (max + min) / 510 on the 14-bit scale, rounded: pure red 255, 0, 0 gives (255 ×
  // 16383 + 255) / 510 = 8192.
  Hls out{(sum * kFull + 255) / 510, 0, 0};
  if (diff == 0) return out;
  // Above half lightness the divisor is 510 minus the sum, so pure red (lightness 8192) divides by
  // 255 and gets saturation 16383.
  const int base = out.lightness <= kHalf ? sum : 510 - sum;
  out.saturation = std::min(kFull, (diff * kFull + base / 2) / base);
  int hue;
  if (r == hi) {
    hue = (g - b) * kSixth / diff;
  } else if (g == hi) {
    hue = kThird + (b - r) * kSixth / diff;
  } else {
    hue = kTwoThirds + (r - g) * kSixth / diff;
  }
  // A red-led colour with blue above green gives a negative hue; this wraps it into 0 ... 16383.
  out.hue = (hue % kTurn + kTurn) % kTurn;
  return out;
}

int HueToValue(int m1, int m2, int hue) {
  hue = (hue % kTurn + kTurn) % kTurn;
  if (hue < kSixth) return m1 + (m2 - m1) * hue / kSixth;
  if (hue < kTurn / 2) return m2;
  if (hue < kTwoThirds) return m1 + (m2 - m1) * (kTwoThirds - hue) / kSixth;
  return m1;
}

int ToByte(int v) { return (v * 255 + kHalf) / kFull; }

COLORREF FromHls(const Hls& c) {
  if (c.saturation == 0) {
    const int v = ToByte(c.lightness);
    return RGB(v, v, v);
  }
  const int l = c.lightness, s = c.saturation;
  const int m2 = l <= kHalf ? l * (kFull + s) / kFull : l + s - l * s / kFull;
  const int m1 = 2 * l - m2;
  // Red samples a third of a turn ahead of the hue and blue a third behind it.
  return RGB(ToByte(HueToValue(m1, m2, c.hue + kThird)), ToByte(HueToValue(m1, m2, c.hue)),
             ToByte(HueToValue(m1, m2, c.hue - kThird)));
}

}  // namespace

DWORD RgbToHls(COLORREF colour) {
  const Hls hls = ToHls(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  const DWORD lightness = ToByte(hls.lightness), saturation = ToByte(hls.saturation);
  return static_cast<DWORD>(hls.hue) << 18 | saturation << 8 | lightness;
}

COLORREF HlsToRgb(DWORD packed) {
  // The two bytes widen back by × 16383 / 255; the hue is taken from the top 14 bits as they
  // stand.
  const Hls hls{static_cast<int>(packed & 0xFF) * kFull / 255, static_cast<int>((packed >> 8) & 0xFF) * kFull / 255,
                static_cast<int>(packed >> 18)};
  return FromHls(hls);
}

COLORREF AdjustColour(COLORREF colour, int hueDegrees, int saturationDelta) {
  Hls hls = ToHls(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  // The 14-bit saturation shifted down six bits is its byte, 0 ... 255, the same scale
  // saturationDelta moves.
  const int saturationByte = hls.saturation >> 6;
  if (saturationByte < 12) return colour;
  // The packed form keeps the hue in 16 bits; the turn is added there and wraps within it.
  const int64_t hue16 = (int64_t{hls.hue} << 2) + int64_t{hueDegrees} * 65535 / 360;
  hls.hue = static_cast<int>(((hue16 % 65536) + 65536) % 65536) >> 2;
  const int moved = std::clamp(saturationByte + saturationDelta, 0, 255);
  hls.saturation = moved * kFull / 255;
  return FromHls(hls);
}

HBITMAP AdjustBitmapColours(HBITMAP bitmap, int hueDegrees, int saturationDelta) {
  std::optional<DibPixels> p = DibPixels::Of(bitmap);
  if (!p) return bitmap;
  uint32_t lastIn = 0, lastOut = 0;
  bool cached = false;
  for (int y = 0; y < p->height; ++y) {
    uint8_t* row = p->Row(y);
    for (int x = 0; x < p->width; ++x) {
      const uint32_t pixel = p->Get(row, x);
      // Equal neighbouring pixels reuse the last result, so a run of one colour is tinted once.
      if (!cached || pixel != lastIn) {
        const COLORREF in = RGB(p->channel[0].ToByte(p->channel[0].Get(pixel)), p->channel[1].ToByte(p->channel[1].Get(pixel)),
                                p->channel[2].ToByte(p->channel[2].Get(pixel)));
        const COLORREF out = AdjustColour(in, hueDegrees, saturationDelta);
        // Bits outside the three channel masks, such as a 32-bit section's fourth byte, are
        // carried over unchanged.
        const uint32_t others = pixel & ~(p->channel[0].mask | p->channel[1].mask | p->channel[2].mask);
        // Rebuilding through bytes drops the low bits of any channel wider than 8, which is why a
        // colour the tint leaves alone is restored below.
        lastOut = others | p->channel[0].Put(p->channel[0].FromByte(GetRValue(out))) |
                  p->channel[1].Put(p->channel[1].FromByte(GetGValue(out))) | p->channel[2].Put(p->channel[2].FromByte(GetBValue(out)));
        if (in == out) lastOut = pixel;  // untouched pixels keep their exact bits
        lastIn = pixel;
        cached = true;
      }
      p->Put(row, x, lastOut);
    }
  }
  return bitmap;
}
