// The artwork imaging service's view of a DIB section's memory: the screen formats it keeps
// (24-bit RGB and 16-bit 565), where each row lies whichever way the section runs, and the test
// that a bitmap's bits really are its memory.
#pragma once
#include <windows.h>

#include <cstddef>

// A row's bytes: ((bits × width + 31) >> 3) rounded down to a multiple of 4.
inline LONG DibStride(int bitCount, LONG width) { return ((bitCount * width + 31) >> 3) & ~3; }

struct DibMemory {
  BYTE* bits = nullptr;
  LONG width = 0;
  LONG height = 0;     // rows, always positive
  LONG stride = 0;
  int bitCount = 0;    // 16 (565) or 24
  bool topDown = false;
  // Row y counted from the top of the picture.
  BYTE* Row(LONG y) const { return bits + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
};

// True for a 24-bit BI_RGB or a 16-bit 565 BI_BITFIELDS section.
bool IsScreenFormat(const DIBSECTION& section);
// The DIB section of the bitmap when it is one whose bits are its memory and in a screen format.
bool WritableDib(HBITMAP bitmap, DIBSECTION* section);
bool DibMemoryOf(HBITMAP bitmap, DibMemory* memory);
// A new top-down DIB section of the screen's format for `dc` (16-bit 565 or 24-bit).
HBITMAP CreateScreenFormatDib(HDC dc, int width, int height);
