// The vector rows (see gdi_blit_vector.h). The kernels are built for AVX-512 VBMI on their own
// and chosen when the processor has it, so the rest of the engine keeps the common instruction
// set. Masked loads and stores keep every block inside its row: nothing past a span is read or
// written.
#include "gwes/bitmaps/gdi_blit_vector.h"

#include <algorithm>
#include <bit>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZB_VECTOR_ROWS 1
#include <immintrin.h>
#define ZB_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace zb::gdi {

#if ZB_VECTOR_ROWS
namespace {

using Block = VectorCopy::Block;

ZB_VBMI inline __mmask64 Bytes(int n) { return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1; }

// Pixel i of a block of up to 64 takes its low byte from `low` and its high byte from `high`:
// byte 2i of the first 64 is i, byte 2i + 1 is 64 + i; the second 64 go on from pixel 32.
struct Interleave {
  alignas(64) uint8_t first[64], second[64];
  constexpr Interleave() : first(), second() {
    for (int i = 0; i < 32; ++i) {
      first[2 * i] = static_cast<uint8_t>(i);
      first[2 * i + 1] = static_cast<uint8_t>(64 + i);
      second[2 * i] = static_cast<uint8_t>(32 + i);
      second[2 * i + 1] = static_cast<uint8_t>(96 + i);
    }
  }
};
constexpr Interleave kInterleave;

// The 256 destination values, each as its low and its high byte, looked up for 64 pixels
// at a time and stored interleaved: pixel i's two bytes at 2i.
struct Table16 {
  __m512i low[4], high[4], first, second;

  ZB_VBMI Table16(const uint8_t* lowBytes, const uint8_t* highBytes) {
    for (int q = 0; q < 4; ++q) {
      low[q] = _mm512_load_si512(lowBytes + 64 * q);
      high[q] = _mm512_load_si512(highBytes + 64 * q);
    }
    first = _mm512_load_si512(kInterleave.first);
    second = _mm512_load_si512(kInterleave.second);
  }
  // Each permute looks up 128 entries by the value's low seven bits; the top bit picks the half.
  ZB_VBMI void Store(uint8_t* out, __m512i v, int count) const {
    const __mmask64 upper = _mm512_movepi8_mask(v);
    const __m512i lo = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(low[0], v, low[1]),
                                              _mm512_permutex2var_epi8(low[2], v, low[3]));
    const __m512i hi = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(high[0], v, high[1]),
                                              _mm512_permutex2var_epi8(high[2], v, high[3]));
    _mm512_mask_storeu_epi8(out, Bytes(2 * count), _mm512_permutex2var_epi8(lo, first, hi));
    if (count > 32) _mm512_mask_storeu_epi8(out + 64, Bytes(2 * count - 64), _mm512_permutex2var_epi8(lo, second, hi));
  }
};

ZB_VBMI void TableBlocks(const std::vector<Block>& blocks, const uint8_t* index, const uint8_t* low,
                         const uint8_t* high, uint8_t* d, const uint8_t* s) {
  const Table16 table(low, high);
  for (const Block& b : blocks) {
    const __m512i raw = _mm512_maskz_loadu_epi8(Bytes(b.span), s + b.from);
    const __m512i v = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_loadu_si512(index), raw);
    index += 64;
    table.Store(d + 2 * b.first, v, b.count);
  }
}

// An unstretched row: 64 source pixels a step as they lie, no indexes to plan or permute by.
ZB_VBMI void TableRow(uint8_t* d, const uint8_t* s, int n, const uint8_t* low, const uint8_t* high) {
  const Table16 table(low, high);
  for (int i = 0; i < n; i += 64) {
    const int k = std::min(64, n - i);
    table.Store(d + 2 * i, _mm512_maskz_loadu_epi8(Bytes(k), s + i), k);
  }
}

ZB_VBMI void PickBlocks(const std::vector<Block>& blocks, const uint8_t* index, int bytes, uint8_t* d, const uint8_t* s) {
  for (const Block& b : blocks) {
    const __m512i raw = _mm512_maskz_loadu_epi8(Bytes(b.span), s + b.from);
    const __m512i v = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_loadu_si512(index), raw);
    index += 64;
    _mm512_mask_storeu_epi8(d + bytes * b.first, Bytes(bytes * b.count), v);
  }
}

// 32 pixels a step: each channel's bytes gathered into the low bytes of 16-bit lanes (byte
// indexes `at`, one row of 64 a channel), shifted into place and combined.
ZB_VBMI void NarrowRow(uint8_t* d, const uint8_t* s, int n, int bytes, const uint8_t (*at)[64], const int* drop,
                       const int* shift) {
  const __mmask64 even = 0x5555555555555555ull;
  __m512i index[3];
  __m128i down[3], up[3];
  for (int c = 0; c < 3; ++c) {
    index[c] = _mm512_load_si512(at[c]);
    down[c] = _mm_cvtsi32_si128(drop[c]);
    up[c] = _mm_cvtsi32_si128(shift[c]);
  }
  for (int i = 0; i < n; i += 32) {
    const int k = std::min(32, n - i), total = k * bytes;
    const uint8_t* p = s + static_cast<ptrdiff_t>(bytes) * i;
    const __m512i a = _mm512_maskz_loadu_epi8(Bytes(total), p);
    const __m512i b = _mm512_maskz_loadu_epi8(total > 64 ? Bytes(total - 64) : 0, p + 64);
    __m512i out = _mm512_setzero_si512();
    for (int c = 0; c < 3; ++c) {
      const __m512i channel = _mm512_maskz_permutex2var_epi8(even, a, index[c], b);
      out = _mm512_or_si512(out, _mm512_sll_epi16(_mm512_srl_epi16(channel, down[c]), up[c]));
    }
    _mm512_mask_storeu_epi16(d + 2 * i, k >= 32 ? ~__mmask32{0} : (__mmask32{1} << k) - 1, out);
  }
}

// The same onto 5-6-5, the screen's layout: blue and red gathered into the low and high bytes
// of one lane (byte indexes `blueRed`) and masked in place, green (`green`) shifted up,
// everything merged by two bitwise selects.
ZB_VBMI void NarrowRow565(uint8_t* d, const uint8_t* s, int n, int bytes, const uint8_t* blueRedAt,
                          const uint8_t* greenAt) {
  const __m512i blueRed = _mm512_load_si512(blueRedAt), green = _mm512_load_si512(greenAt);
  const __m512i redBits = _mm512_set1_epi16(static_cast<short>(0xF800)), blueBits = _mm512_set1_epi16(0x00F8);
  const __m512i greenBits = _mm512_set1_epi16(0x07E0);
  const __mmask64 even = 0x5555555555555555ull;
  for (int i = 0; i < n; i += 32) {
    const int k = std::min(32, n - i), total = k * bytes;
    const uint8_t* p = s + static_cast<ptrdiff_t>(bytes) * i;
    const __m512i a = _mm512_maskz_loadu_epi8(Bytes(total), p);
    const __m512i b = _mm512_maskz_loadu_epi8(total > 64 ? Bytes(total - 64) : 0, p + 64);
    const __m512i rb = _mm512_permutex2var_epi8(a, blueRed, b);
    const __m512i g = _mm512_slli_epi16(_mm512_maskz_permutex2var_epi8(even, a, green, b), 3);
    const __m512i blue = _mm512_srli_epi16(_mm512_and_si512(rb, blueBits), 3);
    // (rb & red) | blue, then that | (g & green).
    const __m512i out = _mm512_ternarylogic_epi32(_mm512_ternarylogic_epi32(rb, redBits, blue, 0xEA), g, greenBits, 0xF8);
    _mm512_mask_storeu_epi16(d + 2 * i, k >= 32 ? ~__mmask32{0} : (__mmask32{1} << k) - 1, out);
  }
}

// A channel table of the form (value >> drop) << shift, as 8-8-8 to 5-6-5 is.
bool ShiftForm(const uint32_t* table, int& drop, int& shift) {
  const uint32_t top = table[255];
  shift = top ? std::countr_zero(top) : 0;
  const int width = std::popcount(top);
  if ((top >> shift) != (uint32_t{1} << width) - 1 || width > 8) return false;
  drop = 8 - width;
  for (uint32_t i = 0; i < 256; ++i)
    if (table[i] != (i >> drop) << shift) return false;
  return true;
}

}  // namespace

bool VectorRowsAvailable() {
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
  return available;
}

VectorCopy::VectorCopy(const Surface& dst, const Surface& src, const uint32_t* table, const ChannelTables* channels) {
  if (!VectorRowsAvailable()) return;
  srcBytes_ = src.bpp / 8;
  if (table) {
    if (src.bpp != 8 || dst.bpp != 16) return;
    for (int i = 0; i < 256; ++i) {
      low_[i] = static_cast<uint8_t>(table[i]);
      high_[i] = static_cast<uint8_t>(table[i] >> 8);
    }
    kind_ = Kind::kTable16;
  } else if (channels) {
    if (dst.bpp != 16 || (src.bpp != 24 && src.bpp != 32)) return;
    for (int c = 0; c < 3; ++c) {
      const Channel& channel = channels->channel[c];
      if (channel.bits != 8 || channel.shift % 8 != 0 || channel.shift / 8 >= srcBytes_) return;
      if (!ShiftForm(channels->table[c], drop_[c], shift_[c])) return;
      byteAt_[c] = channel.shift / 8;
    }
    // Each row gathers with the same byte indexes: made once for the copy. For 5-6-5, blue's and
    // red's bytes go to the low and high bytes of a lane together, green's alone.
    is565_ = drop_[0] == 3 && shift_[0] == 11 && drop_[1] == 2 && shift_[1] == 5 && drop_[2] == 3 && shift_[2] == 0;
    std::fill(&narrowAt_[0][0], &narrowAt_[0][0] + sizeof narrowAt_, uint8_t{0});
    for (int i = 0; i < 32; ++i) {
      if (is565_) {
        narrowAt_[0][2 * i] = static_cast<uint8_t>(srcBytes_ * i + byteAt_[2]);
        narrowAt_[0][2 * i + 1] = static_cast<uint8_t>(srcBytes_ * i + byteAt_[0]);
        narrowAt_[1][2 * i] = static_cast<uint8_t>(srcBytes_ * i + byteAt_[1]);
      } else {
        for (int c = 0; c < 3; ++c) narrowAt_[c][2 * i] = static_cast<uint8_t>(srcBytes_ * i + byteAt_[c]);
      }
    }
    kind_ = Kind::kNarrow16;
  } else if (src.bpp == dst.bpp && WholeBytes(src)) {
    kind_ = Kind::kPick;
  }
}

bool VectorCopy::Plan(const int* cols, int n, int srcWidth) {
  blocks_.clear();
  const int b = srcBytes_, most = 64 / b;
  for (int i = 0; i < n;) {
    int lo = cols[i], hi = cols[i], k = 0;
    while (i + k < n && k < most) {
      const int c = cols[i + k];
      if (c < 0 || c >= srcWidth) return false;
      const int l = std::min(lo, c), h = std::max(hi, c);
      if ((h - l + 1) * b > 64) break;
      lo = l, hi = h, ++k;
    }
    blocks_.push_back(Block{i, k, lo * b, (hi - lo + 1) * b});
    i += k;
  }
  index_.resize(64 * blocks_.size());
  uint8_t* at = index_.data();
  for (const Block& block : blocks_) {
    const int lo = block.from / b;
    // Byte j of the block is byte j % b of its pixel j / b, counted up instead of divided.
    for (int j = 0, pixel = 0, byte = 0; j < 64; ++j) {
      *at++ = static_cast<uint8_t>(b * (cols[block.first + std::min(pixel, block.count - 1)] - lo) + byte);
      if (++byte == b) byte = 0, ++pixel;
    }
  }
  return true;
}

bool VectorCopy::Row(Surface& dst, int y, int x, int n, const Surface& src, int srcY, const int* cols) {
  if (kind_ == Kind::kNone || n <= 0) return false;
  const bool contiguous = cols[n - 1] - cols[0] == n - 1;
  uint8_t* d = dst.Row(y) + static_cast<size_t>(x) * (dst.bpp / 8);
  const uint8_t* s = src.Row(srcY);
  if (kind_ == Kind::kNarrow16) {
    if (!contiguous || cols[0] < 0 || cols[n - 1] >= src.width) return false;
    const uint8_t* from = s + static_cast<size_t>(cols[0]) * srcBytes_;
    if (is565_) {
      NarrowRow565(d, from, n, srcBytes_, narrowAt_[0], narrowAt_[1]);
    } else {
      NarrowRow(d, from, n, srcBytes_, narrowAt_, drop_, shift_);
    }
    return true;
  }
  if (kind_ == Kind::kPick && contiguous) return false;  // a plain move
  if (kind_ == Kind::kTable16 && contiguous) {
    if (cols[0] < 0 || cols[n - 1] >= src.width) return false;
    TableRow(d, s + cols[0], n, low_, high_);
    return true;
  }
  if (cols != plannedCols_ || n != plannedN_) {
    planned_ = Plan(cols, n, src.width);
    plannedCols_ = cols;
    plannedN_ = n;
  }
  if (!planned_) return false;
  if (kind_ == Kind::kTable16) {
    TableBlocks(blocks_, index_.data(), low_, high_, d, s);
  } else {
    PickBlocks(blocks_, index_.data(), srcBytes_, d, s);
  }
  return true;
}

bool VectorCopy::Rect(Surface& dst, const RECT& r, const Surface& src, int srcX, int srcY) {
  const int n = r.right - r.left;
  if ((kind_ != Kind::kTable16 && kind_ != Kind::kNarrow16) || n <= 0 || srcX < 0 || srcY < 0 ||
      srcX + n > src.width || srcY + (r.bottom - r.top) > src.height) {
    return false;
  }
  const size_t dstBytes = dst.bpp / 8, at = static_cast<size_t>(srcX) * srcBytes_;
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* d = dst.Row(y) + static_cast<size_t>(r.left) * dstBytes;
    const uint8_t* s = src.Row(srcY + (y - r.top)) + at;
    if (kind_ == Kind::kTable16) {
      TableRow(d, s, n, low_, high_);
    } else if (is565_) {
      NarrowRow565(d, s, n, srcBytes_, narrowAt_[0], narrowAt_[1]);
    } else {
      NarrowRow(d, s, n, srcBytes_, narrowAt_, drop_, shift_);
    }
  }
  return true;
}

#else

bool VectorRowsAvailable() { return false; }
VectorCopy::VectorCopy(const Surface&, const Surface&, const uint32_t*, const ChannelTables*) {}
bool VectorCopy::Plan(const int*, int, int) { return false; }
bool VectorCopy::Row(Surface&, int, int, int, const Surface&, int, const int*) { return false; }
bool VectorCopy::Rect(Surface&, const RECT&, const Surface&, int, int) { return false; }

#endif

}  // namespace zb::gdi
