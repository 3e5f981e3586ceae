// The thumbnail cache's header blob: the 84-byte DIBSECTION record of the device (BITMAP,
// BITMAPINFOHEADER, three colour masks, section handle, offset), written field by field,
// little-endian, with pointers and handles as 0 and the height negative (top-down).
#pragma once
#include <windows.h>

#include <array>
#include <cstddef>

constexpr size_t kThumbnailHeaderSize = 84;

struct ThumbnailFormat {
  BITMAPINFOHEADER header;  // biHeight negative: the bits run top-down
  DWORD masks[3];
};

std::array<BYTE, kThumbnailHeaderSize> EncodeThumbnailHeader(const DIBSECTION& section);
// False for a record that does not describe a screen-format picture the decoder could have
// made, or whose sizes disagree: such an entry is never drawn.
bool DecodeThumbnailHeader(const BYTE* record, size_t size, ThumbnailFormat* format);
