// The album-art view's colours: the player's visualisation colours, and the colour its text and
// marks take. A skin's colour 1 can lie close to its background (the built-in skin's is a shade
// of the card), so text that would not stand out takes white or black instead.
#include <algorithm>
#include <cmath>

#include "plugins/vis/albumart/album_art_view.h"

namespace {

// Relative luminance, as readability guidelines measure it.
double Luminance(COLORREF c) {
  auto channel = [](BYTE v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

double Contrast(COLORREF a, COLORREF b) {
  const double x = Luminance(a) + 0.05, y = Luminance(b) + 0.05;
  return std::max(x, y) / std::min(x, y);
}

constexpr double kReadableContrast = 4.5;
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

}  // namespace

COLORREF AlbumArtColour(const VisModule* module, int index) { return module->colours ? module->colours[index] : 0; }

COLORREF AlbumArtTextColour(const VisModule* module) {
  const COLORREF background = AlbumArtColour(module, 0), text = AlbumArtColour(module, 1);
  if (Contrast(text, background) >= kReadableContrast) return text;
  return Contrast(kWhite, background) >= Contrast(kBlack, background) ? kWhite : kBlack;
}
