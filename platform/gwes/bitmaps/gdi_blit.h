// The blit engine under BitBlt, StretchBlt, PatBlt, MaskBlt, TransparentImage and every fill:
// source pixels are sampled, converted into the destination's layout, combined with the pattern
// and the destination by a ROP3 (or a ROP4 through a mask), and written inside the DC's clip.
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gwes/drawing/gdi_dc.h"
#include "gwes/bitmaps/gdi_rows.h"

namespace zb::gdi {

class Converter;

// The pattern of a fill, in the destination's layout, anchored at a point of the target. A
// pattern's rows are converted as a fill first reaches them: a fill of a few rows (a list's row
// over a gradient) reads no more of the pattern than it shows. Lives no longer than its call.
class Paint {
 public:
  static Paint FromBrush(const DeviceContext& dc, const Brush& brush);
  static Paint Solid(const DeviceContext& dc, COLORREF colour);
  bool None() const { return none_; }
  // A paint of one value everywhere (a solid brush or pen).
  bool Solid() const { return !none_ && !source_; }
  uint32_t SolidValue() const { return solid_; }
  void Row(int x, int y, int n, uint32_t* out) const;

 private:
  bool none_ = false;
  uint32_t solid_ = 0;
  std::shared_ptr<const Surface> source_;
  std::shared_ptr<const Converter> convert_;
  mutable std::vector<uint32_t> pattern_;
  mutable std::vector<uint8_t> converted_;  // per pattern row
  int width_ = 0, height_ = 0, orgX_ = 0, orgY_ = 0;
};

// Turns source pixel values into destination values: monochrome into the destination DC's text
// and background colours, colour into monochrome by the source DC's background colour, and
// colour into colour through RGB. Conversions that go value by value through RGB are tables
// made once: by source value for a palettised source, by channel value between channel layouts.
class Converter {
 public:
  Converter(const Surface& src, const Surface& dst, COLORREF srcBk, COLORREF dstText, COLORREF dstBk);
  bool Identity() const { return kind_ == Kind::kSame; }
  void Row(const uint32_t* in, uint32_t* out, int n) const;
  // The destination value of each source value, for a source of 2^bits values; else null.
  const uint32_t* Table(int bits) const {
    return kind_ == Kind::kTable && table_.size() == (size_t{1} << bits) ? table_.data() : nullptr;
  }
  // Between channel layouts, the tables of each channel; false for other conversions.
  bool Channels(ChannelTables& out) const;

 private:
  enum class Kind { kSame, kTable, kToMono, kChannels, kRgb } kind_;
  const Surface& src_;
  const Surface& dst_;
  std::vector<uint32_t> table_;  // kChannels: red, green and blue tables one after another
  uint32_t key_ = 0;
  size_t greenAt_ = 0, blueAt_ = 0;
};

struct BlitSource {
  const Surface* surface = nullptr;
  int x = 0, y = 0, width = 0, height = 0;  // target coordinates of the source; negative sizes mirror
  COLORREF bkColour = RGB(255, 255, 255);     // of the source DC
  std::optional<COLORREF> transparent;        // source pixels of this colour are not drawn
};

struct BlitMask {
  const Surface* surface = nullptr;  // one bit per pixel: 1 takes the foreground ROP
  int x = 0, y = 0;
  uint8_t backRop = 0xAA;
};

// Draws into (x, y, width, height) of dc's target (target coordinates; negative sizes extend
// left or up from x, y). Without a source the ROP must not use one.
void Blit(DeviceContext& dc, int x, int y, int width, int height, const BlitSource* source, const Paint* paint,
          uint8_t rop, const BlitMask* mask = nullptr);

// Fills target rectangles (or one) with a paint through a ROP, inside the DC's clip.
void FillTargetRects(DeviceContext& dc, std::span<const RECT> rects, const Paint& paint, uint8_t rop);
void FillTargetRect(DeviceContext& dc, const RECT& rect, const Paint& paint, uint8_t rop);

}  // namespace zb::gdi
