// DIB sections as the imaging service writes them directly: which ones qualify and where their
// rows are. A bitmap qualifies only when a pixel set through GDI shows up in its bits pointer.
#include "plugins/gen/artwork/dib_memory.h"

#include <cstring>

namespace {

// The 5-6-5 masks: a 16-bit section qualifies only with exactly these.
constexpr DWORD kMask565[3] = {0xF800, 0x07E0, 0x001F};

// The layout BI_BITFIELDS asks of a BITMAPINFO, a header followed by three masks, cast for
// CreateDIBSection.
struct ScreenDibInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

}  // namespace

// Requires one plane, and then either 24-bit BI_RGB or 16-bit bitfields with the 5-6-5 masks.
bool IsScreenFormat(const DIBSECTION& s) {
  if (s.dsBmih.biPlanes != 1) return false;
  if (s.dsBmih.biBitCount == 24) return s.dsBmih.biCompression == BI_RGB;
  return s.dsBmih.biBitCount == 16 && s.dsBmih.biCompression == BI_BITFIELDS &&
         std::memcmp(s.dsBitfields, kMask565, sizeof kMask565) == 0;
}

bool WritableDib(HBITMAP bitmap, DIBSECTION* section) {
  // For a bitmap that is not a DIB section, GetObjectW fills less than a DIBSECTION, so the size
  // check refuses it.
  if (!bitmap || GetObjectW(bitmap, sizeof *section, section) != sizeof *section || !section->dsBm.bmBits) return false;
  if (section->dsBm.bmWidth < 1 || section->dsBm.bmHeight == 0 || !IsScreenFormat(*section)) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  HGDIOBJ old = SelectObject(dc, bitmap);
  bool writable = false;
  if (old) {
    // Pixel (0, 0) lies in the first row in memory of a top-down section, in the last otherwise.
    const LONG rows = section->dsBmih.biHeight < 0 ? -section->dsBmih.biHeight : section->dsBmih.biHeight;
    const LONG row = section->dsBmih.biHeight < 0 ? 0 : rows - 1;
    BYTE* first = static_cast<BYTE*>(section->dsBm.bmBits) +
                  static_cast<ptrdiff_t>(row) * DibStride(section->dsBmih.biBitCount, section->dsBm.bmWidth);
    // The 2 or 3 bytes of pixel (0, 0) are read, its inverse is written through GDI and the bytes
    // are read again. The colour is then restored, and the bitmap counts as writable only if the
    // bytes changed.
    DWORD before = 0, after = 0;
    const size_t word = section->dsBmih.biBitCount == 16 ? 2 : 3;
    std::memcpy(&before, first, word);
    const COLORREF colour = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, ~colour & 0xFFFFFF);
    std::memcpy(&after, first, word);
    SetPixel(dc, 0, 0, colour);
    writable = before != after;
    SelectObject(dc, old);
  }
  DeleteDC(dc);
  return writable;
}

bool DibMemoryOf(HBITMAP bitmap, DibMemory* memory) {
  DIBSECTION s{};
  if (!WritableDib(bitmap, &s)) return false;
  memory->bits = static_cast<BYTE*>(s.dsBm.bmBits);
  memory->width = s.dsBm.bmWidth;
  memory->topDown = s.dsBmih.biHeight < 0;
  memory->height = memory->topDown ? -s.dsBmih.biHeight : s.dsBmih.biHeight;
  memory->bitCount = s.dsBmih.biBitCount;
  memory->stride = DibStride(memory->bitCount, memory->width);
  return true;
}

// The depth follows the DC: a 1×1 compatible bitmap of 16 bits per pixel gives a 5-6-5 section,
// and anything else gives 24-bit. The negative height makes the section top-down.
HBITMAP CreateScreenFormatDib(HDC dc, int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  int depth = 24;
  if (HBITMAP probe = CreateCompatibleBitmap(dc, 1, 1)) {
    BITMAP bm{};
    if (GetObjectW(probe, sizeof bm, &bm) && bm.bmBitsPixel == 16) depth = 16;
    DeleteObject(probe);
  }
  ScreenDibInfo info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(depth);
  info.header.biCompression = depth == 16 ? BI_BITFIELDS : BI_RGB;
  // The image size is the row stride times the height.
  info.header.biSizeImage = static_cast<DWORD>(DibStride(depth, width)) * static_cast<DWORD>(height);
  if (depth == 16) std::memcpy(info.masks, kMask565, sizeof kMask565);
  void* bits = nullptr;
  return CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
}
