// Writing and checking the thumbnail cache's header record. The reader trusts nothing: a record
// cut short, of another layout, or with sizes that do not multiply out is refused, so a damaged
// entry is rebuilt rather than read into a bitmap of the wrong size.
#include "plugins/gen/artwork/thumbnail_record.h"

#include <cstring>

#include "plugins/gen/artwork/dib_memory.h"

namespace {

// The decoder's own limits: nothing larger ever came out of it.
constexpr LONG kMaxSide = 16384;
constexpr LONGLONG kMaxPixels = LONGLONG{32} << 20;

struct Writer {
  BYTE* at;
  void U32(DWORD v) {
    for (int i = 0; i < 4; ++i) *at++ = static_cast<BYTE>(v >> (8 * i));
  }
  void U16(WORD v) {
    *at++ = static_cast<BYTE>(v);
    *at++ = static_cast<BYTE>(v >> 8);
  }
};

struct Reader {
  const BYTE* at;
  DWORD U32() {
    const DWORD v = at[0] | at[1] << 8 | at[2] << 16 | static_cast<DWORD>(at[3]) << 24;
    at += 4;
    return v;
  }
  WORD U16() {
    const WORD v = static_cast<WORD>(at[0] | at[1] << 8);
    at += 2;
    return v;
  }
};

}  // namespace

std::array<BYTE, kThumbnailHeaderSize> EncodeThumbnailHeader(const DIBSECTION& s) {
  std::array<BYTE, kThumbnailHeaderSize> record{};
  Writer w{record.data()};
  const LONG rows = s.dsBmih.biHeight < 0 ? -s.dsBmih.biHeight : s.dsBmih.biHeight;
  const LONG stride = DibStride(s.dsBmih.biBitCount, s.dsBmih.biWidth);
  // BITMAP: type, width, height, bytes per row, planes, bits per pixel, bits (no pointer kept).
  w.U32(0);
  w.U32(static_cast<DWORD>(s.dsBm.bmWidth));
  w.U32(static_cast<DWORD>(rows));
  w.U32(static_cast<DWORD>(stride));
  w.U16(1);
  w.U16(s.dsBmih.biBitCount);
  w.U32(0);
  // BITMAPINFOHEADER, top-down.
  w.U32(40);
  w.U32(static_cast<DWORD>(s.dsBmih.biWidth));
  w.U32(static_cast<DWORD>(-rows));
  w.U16(1);
  w.U16(s.dsBmih.biBitCount);
  w.U32(s.dsBmih.biCompression);
  w.U32(static_cast<DWORD>(stride) * static_cast<DWORD>(rows));
  w.U32(static_cast<DWORD>(s.dsBmih.biXPelsPerMeter));
  w.U32(static_cast<DWORD>(s.dsBmih.biYPelsPerMeter));
  w.U32(0);
  w.U32(0);
  for (DWORD mask : s.dsBitfields) w.U32(s.dsBmih.biCompression == BI_BITFIELDS ? mask : 0);
  w.U32(0);  // section handle
  w.U32(0);  // offset
  return record;
}

bool DecodeThumbnailHeader(const BYTE* record, size_t size, ThumbnailFormat* format) {
  if (!record || size != kThumbnailHeaderSize) return false;
  Reader r{record};
  r.U32();
  const LONG bmWidth = static_cast<LONG>(r.U32()), bmHeight = static_cast<LONG>(r.U32());
  r.U32();
  r.U16();
  const WORD bmBits = r.U16();
  r.U32();
  BITMAPINFOHEADER& h = format->header;
  h.biSize = r.U32();
  h.biWidth = static_cast<LONG>(r.U32());
  h.biHeight = static_cast<LONG>(r.U32());
  h.biPlanes = r.U16();
  h.biBitCount = r.U16();
  h.biCompression = r.U32();
  h.biSizeImage = r.U32();
  h.biXPelsPerMeter = static_cast<LONG>(r.U32());
  h.biYPelsPerMeter = static_cast<LONG>(r.U32());
  r.U32();
  r.U32();
  h.biClrUsed = h.biClrImportant = 0;
  for (DWORD& mask : format->masks) mask = r.U32();
  if (h.biSize != 40 || h.biPlanes != 1 || h.biWidth < 1 || h.biWidth > kMaxSide || h.biHeight >= 0 ||
      h.biHeight < -kMaxSide || static_cast<LONGLONG>(h.biWidth) * -h.biHeight > kMaxPixels)
    return false;
  if (bmWidth != h.biWidth || bmHeight != -h.biHeight || bmBits != h.biBitCount) return false;
  DIBSECTION probe{};
  probe.dsBmih = h;
  std::memcpy(probe.dsBitfields, format->masks, sizeof format->masks);
  if (!IsScreenFormat(probe)) return false;
  return h.biSizeImage == static_cast<DWORD>(DibStride(h.biBitCount, h.biWidth)) * static_cast<DWORD>(-h.biHeight);
}
