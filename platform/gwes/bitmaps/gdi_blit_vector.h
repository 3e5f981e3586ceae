// Copies of whole rows in 64-byte vectors, for the blits a frame is made of: an 8-bit picture
// through its colour table onto a 16-bit screen, a stretch that picks source pixels, and 8-8-8
// pixels narrowed to 16 bits. Each block of a row is a few byte permutes where the row kernels
// take a load and a store a pixel. Only processors with byte permutes across a whole vector
// (AVX-512 VBMI) run them; elsewhere, and for what a block cannot hold, the row kernels do.
#pragma once
#include <cstdint>
#include <vector>

#include "gwes/bitmaps/gdi_rows.h"
#include "gwes/bitmaps/gdi_surface.h"

namespace zb::gdi {

bool VectorRowsAvailable();

// The vector rows of one copy from `src` to `dst`: through `table` (an 8-bit source onto 16
// bits), through `channels` (8-8-8 channels onto 16 bits, unstretched), or neither (a pick
// between surfaces of one layout). The blocks a row is cut into are made for the first row
// and kept while the rows take the same columns.
class VectorCopy {
 public:
  VectorCopy(const Surface& dst, const Surface& src, const uint32_t* table, const ChannelTables* channels);

  // Stores n pixels of row y from column x, pixel i from column cols[i] of row srcY, as the row
  // kernels would. False, having drawn nothing, when it has no vector path for them.
  bool Row(Surface& dst, int y, int x, int n, const Surface& src, int srcY, const int* cols);
  // An unstretched copy of the rectangle `r` of dst from (srcX, srcY) of src on, through a
  // table or narrowed, row after row without a row's checks. False, having drawn nothing, for
  // a pick, or when the source does not hold the whole rectangle.
  bool Rect(Surface& dst, const RECT& r, const Surface& src, int srcX, int srcY);

  // Up to 64 bytes of source a block: pixels [first, first + count) of the row come from the
  // source's bytes [from, from + span) through the 64 byte indexes at index[64 x block].
  struct Block {
    int first, count, from, span;
  };

 private:
  enum class Kind { kNone, kTable16, kPick, kNarrow16 };
  bool Plan(const int* cols, int n, int srcWidth);

  Kind kind_ = Kind::kNone;
  int srcBytes_ = 0;
  // kTable16: the low and the high bytes of the 256 destination values.
  alignas(64) uint8_t low_[256];
  alignas(64) uint8_t high_[256];
  // kNarrow16: each channel's byte in the source pixel, and its bits as (byte >> drop) << shift;
  // the byte indexes a row's gathers take, a row of 64 a channel (blue and red, then green,
  // for the screen's 5-6-5).
  int byteAt_[3] = {}, drop_[3] = {}, shift_[3] = {};
  bool is565_ = false;
  alignas(64) uint8_t narrowAt_[3][64];
  const int* plannedCols_ = nullptr;
  int plannedN_ = -1;
  bool planned_ = false;
  std::vector<Block> blocks_;
  std::vector<uint8_t> index_;
};

}  // namespace zb::gdi
