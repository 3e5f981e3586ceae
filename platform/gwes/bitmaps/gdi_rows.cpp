// The row kernels, one loop per pixel size so that each compiles to plain loads and stores.
#include "gwes/bitmaps/gdi_rows.h"

#include <cstring>

namespace zb::gdi {
namespace {

// A pixel's value from its bytes and back, little-endian. Three bytes go one by one: through a
// word in memory the processor would wait for the word's stores.
template <int B>
inline void Put(uint8_t* p, uint32_t v) {
  // Three-byte pixels keep the low 24 bits of v, low byte first: v = 0x00AABBCC stores CC, BB, AA.
  if constexpr (B == 3) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  } else if constexpr (B == 2) {
    // Only the low 16 bits of v are kept; memcpy stores them without needing the pixel's address
    // to be aligned.
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else if constexpr (B == 1) {
    *p = static_cast<uint8_t>(v);
  } else {
    std::memcpy(p, &v, 4);
  }
}

// Get has no one-byte case, so a one-byte pixel would read four bytes; it is only called with SB
// of 2, 3 or 4, the source depths ChannelRow dispatches to.
template <int B>
inline uint32_t Get(const uint8_t* p) {
  if constexpr (B == 3) {
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
  } else if constexpr (B == 2) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
  } else {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

// One-byte pixels fill with a memset of the value's low byte; wider pixels repeat the low B bytes
// of the value n times.
template <int B>
void Fill(uint8_t* __restrict d, int n, uint32_t value) {
  if constexpr (B == 1) {
    std::memset(d, static_cast<int>(value & 0xFF), static_cast<size_t>(n));
  } else if constexpr (B == 2) {
    const uint16_t v = static_cast<uint16_t>(value);
    for (int i = 0; i < n; ++i) std::memcpy(d + 2 * i, &v, 2);
  } else if constexpr (B == 3) {
    for (int i = 0; i < n; ++i) Put<3>(d + 3 * i, value);
  } else {
    for (int i = 0; i < n; ++i) std::memcpy(d + 4 * i, &value, 4);
  }
}

// Each destination pixel copies B bytes from source column cols[i], so repeated or skipped columns
// in cols repeat or skip source pixels.
template <int B>
void Pick(uint8_t* __restrict d, const uint8_t* __restrict s, const int* cols, int n) {
  for (int i = 0; i < n; ++i) std::memcpy(d + B * i, s + static_cast<ptrdiff_t>(B) * cols[i], B);
}

template <int B>
void Table(uint8_t* __restrict d, const uint8_t* __restrict s, const int* cols, int n, const uint32_t* table) {
  // cols = {4, 5, 6, 7} gives 7 - 4 == 3 == n - 1, so s[4..7] is read straight; cols = {4, 4, 5,
  // 6} gives 2 and takes the indexed loop.
  const bool contiguous = cols[n - 1] - cols[0] == n - 1;  // the map is monotonic: no gaps, no repeats
  if (contiguous) {
    s += cols[0];
    for (int i = 0; i < n; ++i) Put<B>(d + B * i, table[s[i]]);
  } else {
    for (int i = 0; i < n; ++i) Put<B>(d + B * i, table[s[cols[i]]]);
  }
}

// Each channel is masked and shifted down to its value, which indexes that channel's table; the
// three entries are ORed into the destination value. A green mask 0x07E0 with shift 5 turns 0x07E0
// into index 63.
template <int SB, int DB>
void Channels(uint8_t* __restrict d, const uint8_t* __restrict s, const int* cols, int n, const ChannelTables& t) {
  const uint32_t *red = t.table[0], *green = t.table[1], *blue = t.table[2];
  const Channel &r = t.channel[0], &g = t.channel[1], &b = t.channel[2];
  for (int i = 0; i < n; ++i) {
    const uint32_t v = Get<SB>(s + static_cast<ptrdiff_t>(SB) * cols[i]);
    Put<DB>(d + DB * i, red[(v & r.mask) >> r.shift] | green[(v & g.mask) >> g.shift] | blue[(v & b.mask) >> b.shift]);
  }
}

// Channels that are whole bytes of the pixel (8-8-8) index their tables by those bytes.
template <int SB, int DB>
void ByteChannels(uint8_t* __restrict d, const uint8_t* __restrict s, const int* cols, int n, const ChannelTables& t) {
  const uint32_t *red = t.table[0], *green = t.table[1], *blue = t.table[2];
  // A whole-byte channel's shift over 8 is its byte within the little-endian pixel: a red mask
  // 0xFF0000, shift 16, reads byte 2.
  const int r = t.channel[0].shift / 8, g = t.channel[1].shift / 8, b = t.channel[2].shift / 8;
  if (cols[n - 1] - cols[0] == n - 1) {  // unstretched: the source pixels one after another
    const uint8_t* p = s + static_cast<ptrdiff_t>(SB) * cols[0];
    for (int i = 0; i < n; ++i, p += SB) Put<DB>(d + DB * i, red[p[r]] | green[p[g]] | blue[p[b]]);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const uint8_t* p = s + static_cast<ptrdiff_t>(SB) * cols[i];
    Put<DB>(d + DB * i, red[p[r]] | green[p[g]] | blue[p[b]]);
  }
}

// Eight bits starting on a byte boundary make the channel value one byte of the pixel, read
// without mask or shift.
bool WholeByte(const Channel& c) { return c.bits == 8 && c.shift % 8 == 0; }

template <int SB>
void ChannelsFrom(int dstBytes, uint8_t* d, const uint8_t* s, const int* cols, int n, const ChannelTables& t) {
  // Only 24 and 32-bit sources can hold three whole-byte channels; the constexpr test keeps
  // ByteChannels from being instantiated for a 16-bit source.
  if constexpr (SB > 2) {
    if (WholeByte(t.channel[0]) && WholeByte(t.channel[1]) && WholeByte(t.channel[2])) {
      switch (dstBytes) {
        case 1:
          return ByteChannels<SB, 1>(d, s, cols, n, t);
        case 2:
          return ByteChannels<SB, 2>(d, s, cols, n, t);
        case 3:
          return ByteChannels<SB, 3>(d, s, cols, n, t);
        default:
          return ByteChannels<SB, 4>(d, s, cols, n, t);
      }
    }
  }
  // Destination sizes other than 1, 2 or 3 bytes are written as 4-byte pixels, as in the other
  // dispatches.
  switch (dstBytes) {
    case 1:
      return Channels<SB, 1>(d, s, cols, n, t);
    case 2:
      return Channels<SB, 2>(d, s, cols, n, t);
    case 3:
      return Channels<SB, 3>(d, s, cols, n, t);
    default:
      return Channels<SB, 4>(d, s, cols, n, t);
  }
}

}  // namespace

// x times bytes per pixel locates the first pixel within Row(y); for the whole-byte layouts bpp /
// 8 is 1 to 4, and 32 bits take the default case.
void FillRow(Surface& s, int y, int x, int n, uint32_t value) {
  if (n <= 0) return;
  const int bytes = s.bpp / 8;
  uint8_t* d = s.Row(y) + static_cast<size_t>(x) * bytes;
  switch (bytes) {
    case 1:
      return Fill<1>(d, n, value);
    case 2:
      return Fill<2>(d, n, value);
    case 3:
      return Fill<3>(d, n, value);
    default:
      return Fill<4>(d, n, value);
  }
}

void PickRow(Surface& dst, int y, int x, int n, const Surface& src, int srcY, const int* cols) {
  if (n <= 0) return;
  const int bytes = dst.bpp / 8;
  uint8_t* d = dst.Row(y) + static_cast<size_t>(x) * bytes;
  const uint8_t* s = src.Row(srcY);
  // Consecutive columns copy as one block; memmove keeps that correct when dst and src share
  // bytes, as when a surface is copied onto itself.
  if (cols[n - 1] - cols[0] == n - 1) {
    std::memmove(d, s + static_cast<size_t>(cols[0]) * bytes, static_cast<size_t>(n) * bytes);
    return;
  }
  switch (bytes) {
    case 1:
      return Pick<1>(d, s, cols, n);
    case 2:
      return Pick<2>(d, s, cols, n);
    case 3:
      return Pick<3>(d, s, cols, n);
    default:
      return Pick<4>(d, s, cols, n);
  }
}

// The source is read one byte per pixel whatever the destination depth; each byte indexes table
// and the entry is stored at the destination's pixel size.
void TableRow(Surface& dst, int y, int x, int n, const Surface& src, int srcY, const int* cols,
              const uint32_t* table) {
  if (n <= 0) return;
  const int bytes = dst.bpp / 8;
  uint8_t* d = dst.Row(y) + static_cast<size_t>(x) * bytes;
  const uint8_t* s = src.Row(srcY);
  switch (bytes) {
    case 1:
      return Table<1>(d, s, cols, n, table);
    case 2:
      return Table<2>(d, s, cols, n, table);
    case 3:
      return Table<3>(d, s, cols, n, table);
    default:
      return Table<4>(d, s, cols, n, table);
  }
}

}  // namespace zb::gdi

namespace zb::gdi {

// Dispatch is on the source depth first, then the destination's; source depths other than 16 and
// 24 bits are read as 32-bit pixels.
void ChannelRow(Surface& dst, int y, int x, int n, const Surface& src, int srcY, const int* cols,
                const ChannelTables& tables) {
  if (n <= 0) return;
  const int bytes = dst.bpp / 8;
  uint8_t* d = dst.Row(y) + static_cast<size_t>(x) * bytes;
  const uint8_t* s = src.Row(srcY);
  switch (src.bpp) {
    case 16:
      return ChannelsFrom<2>(bytes, d, s, cols, n, tables);
    case 24:
      return ChannelsFrom<3>(bytes, d, s, cols, n, tables);
    default:
      return ChannelsFrom<4>(bytes, d, s, cols, n, tables);
  }
}

}  // namespace zb::gdi
