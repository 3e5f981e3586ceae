// Fonts: the LOGFONTW a font was made from, and its realization at a pixel size. Device faces
// are stood in for by DejaVu through FreeType; the face kTestFontFace is a fixed-metric font
// whose glyphs are plain boxes, for tests of layout that must not depend on glyph shapes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gwes/drawing/gdi_object.h"

namespace zb::gdi {

inline constexpr char16_t kTestFontFace[] = u"Zonbrel Test Fixed";

// One glyph's coverage (0..255), placed relative to the pen position on the baseline. Rows are
// `pitch` bytes apart, a whole number of 16-byte blocks padded with zeros, so that text drawing
// lays a row in whole blocks.
struct Glyph {
  int advance = 0;
  int left = 0;  // columns right of the pen position
  int top = 0;   // rows above the baseline
  int width = 0;
  int rows = 0;
  int pitch = 0;
  std::vector<uint8_t> coverage;

  static constexpr int kBlock = 16;
  // Sizes the coverage for width x rows, all zero.
  void Shape(int columns, int lines) {
    width = columns;
    rows = lines;
    pitch = (columns + kBlock - 1) / kBlock * kBlock;
    coverage.assign(static_cast<size_t>(pitch) * lines, 0);
  }
};

class FontFace {
 public:
  virtual ~FontFace() = default;
  // The first page's glyphs are found without a call: every row of every list asks for them.
  const Glyph& GlyphOf(char16_t c) {
    if (c < kLatin && latin_[c]) return *latin_[c];
    const Glyph& g = Load(c);
    if (c < kLatin) latin_[c] = &g;
    return g;
  }
  int Advance(char16_t c) { return GlyphOf(c).advance; }

  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  bool fixedPitch = false;
  bool trueType = false;

 protected:
  // The glyph of c, made once; it stays where it is for the face's life.
  virtual const Glyph& Load(char16_t c) = 0;

 private:
  static constexpr char16_t kLatin = 256;
  std::array<const Glyph*, kLatin> latin_{};
};

// The face that draws a font; never null (an unusable font file falls back to the test face).
std::shared_ptr<FontFace> Realize(const LOGFONTW& font);

class Font : public GdiObject {
 public:
  DWORD Type() const override { return OBJ_FONT; }
  int Describe(int size, void* buffer) const override;
  FontFace& Face();

  LOGFONTW log{};

 private:
  std::shared_ptr<FontFace> face_;
  // A font of the default height follows the screen's dpi, which a device of another profile
  // changes; a face it wore before stays alive for a draw that still holds it.
  int realizedHeight_ = 0;
  std::vector<std::shared_ptr<FontFace>> worn_;
};

// The stock SYSTEM_FONT, and the maker GetStockObject uses for it.
std::shared_ptr<Font> SystemFont();
std::shared_ptr<Font> MakeSystemFont();

}  // namespace zb::gdi
