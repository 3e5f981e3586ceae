// Row kernels over a surface's own bytes, for the layouts of whole bytes a pixel (8, 16, 24 and
// 32 bits): a solid fill, a copy that picks source columns, and a copy from an 8-bit source
// through a colour table. Each stores exactly what reading, converting and writing the row
// value by value would; the engine uses them for the plain fills and copies that make most of a
// frame.
#pragma once
#include <cstdint>

#include "gwes/bitmaps/gdi_surface.h"

namespace zb::gdi {

inline bool WholeBytes(const Surface& s) { return s.bpp == 8 || s.bpp == 16 || s.bpp == 24 || s.bpp == 32; }

// n pixels of row y from column x on set to `value`.
void FillRow(Surface& s, int y, int x, int n, uint32_t value);
// n pixels of row y from column x on: pixel i is column cols[i] of row srcY of `src`, a surface
// of the same depth.
void PickRow(Surface& dst, int y, int x, int n, const Surface& src, int srcY, const int* cols);
// The same from an 8-bit source, each value through `table` (256 destination values).
void TableRow(Surface& dst, int y, int x, int n, const Surface& src, int srcY, const int* cols,
              const uint32_t* table);

// A conversion between channel layouts: the destination bits of each channel value.
struct ChannelTables {
  const uint32_t* table[3];  // red, green, blue, by the channel's value
  Channel channel[3];        // of the source
};
// The same from a 16, 24 or 32-bit source of channels, each channel through its table.
void ChannelRow(Surface& dst, int y, int x, int n, const Surface& src, int srcY, const int* cols,
                const ChannelTables& tables);

}  // namespace zb::gdi
