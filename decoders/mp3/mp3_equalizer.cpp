// The MP3 module's own equaliser: ten bands and a preamp turned into 32 subband gains by the
// area under a line through twelve points, applied to libmad's subband samples.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mp3_play_state.h"

namespace {

// The last settings are kept so that RecomputeEqGains can rebuild the gain table without its
// caller passing them again.
signed char g_bands[10];
signed char g_preamp;
bool g_enabled;
LONG g_gains[32];

// The twelve x-positions in Hz are the interpolation points. The first and last points reuse band
// 0 and band 9.
constexpr int kPointHz[12] = {0, 300, 750, 1350, 2100, 3000, 4050, 6000, 12000, 14000, 16000, 22050};

}  // namespace

const LONG* EqualizerGains() { return g_gains; }
bool EqualizerOn() { return g_enabled; }

// Bands and preamp are scaled from 0..63 to 0..255 before the trapezoid average over each 689 Hz
// subband. For example, bands and preamp of 31 each give b = p = 125 and a value of 4. An average
// of 127 gives q = 18, a gain of 10^0.5 ≈ 3.16; 0 gives 1.0, written 1<<28.
void ComputeEqGains(bool enable, const signed char* bands, signed char preamp) {
  std::memcpy(g_bands, bands, sizeof g_bands);
  g_preamp = preamp;
  g_enabled = enable;
  const int p = preamp * 255 / 63;
  int value[12];
  for (int k = 0; k < 12; ++k) {
    const int band = k == 0 ? 0 : k == 11 ? 9 : k - 1;
    const int b = bands[band] * 255 / 63;
    value[k] = std::clamp(254 - b - p, -127, 127);
  }
  for (int j = 0; j < 32; ++j) {
    const long long lo = j * 22050ll / 32, hi = (j + 1) * 22050ll / 32;
    long long area = 0, width = 0;
    for (int s = 0; s < 11; ++s) {
      const long long x0 = kPointHz[s], x1 = kPointHz[s + 1];
      const long long a = std::max(lo, x0), b = std::min(hi, x1);
      if (b <= a) continue;
      const long long ya = value[s] + (value[s + 1] - value[s]) * (a - x0) / (x1 - x0);
      const long long yb = value[s] + (value[s + 1] - value[s]) * (b - x0) / (x1 - x0);
      area += (ya + yb) * (b - a) / 2;
      width += b - a;
    }
    if (width == 0) {
      g_gains[j] = 1 << 28;
      continue;
    }
    const long long q = area * 18 / (width * 127);
    g_gains[j] = static_cast<LONG>(std::pow(10.0, static_cast<double>(q) / 36.0) * 268435456.0 + 0.5);
  }
}

void RecomputeEqGains() { ComputeEqGains(g_enabled, g_bands, g_preamp); }
