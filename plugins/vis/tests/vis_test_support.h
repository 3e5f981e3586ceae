// Test support for vis_omnia's modules: a device of a given screen size, a 24-bit drawing surface
// that stands for the host's device context, records filled as the host fills them, and pixel
// and colour helpers.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/interface/vis_module.h"
#include "product_device.h"

namespace zb::testing {

inline std::string ScreenProfile(int width, int height) {
  return "[screen]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) + "\n";
}

// The header of a 24-bit top-down DIB section.
inline BITMAPINFO Dib24(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Within 8 in every channel: the same colour after a 16-bit screen format.
inline bool Near(COLORREF a, COLORREF b) {
  auto close = [](int x, int y) { return x - y <= 8 && y - x <= 8; };
  return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

// A 24-bit top-down surface selected into a memory DC, read back pixel by pixel.
class Surface {
 public:
  Surface(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = Dib24(width, height);
    HDC screen = GetDC(nullptr);
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    DIBSECTION section = {};
    GetObjectW(bitmap_, sizeof section, &section);
    stride_ = section.dsBm.bmWidthBytes;
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  COLORREF At(int x, int y) const {
    const BYTE* p = bits_ + static_cast<ptrdiff_t>(y) * stride_ + 3 * x;
    return RGB(p[2], p[1], p[0]);
  }
  void Fill(COLORREF colour) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        BYTE* p = bits_ + static_cast<ptrdiff_t>(y) * stride_ + 3 * x;
        p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
      }
  }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> all;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) all.push_back(At(x, y));
    return all;
  }
  // Pixels within 8 of `colour` in every channel: what a 16-bit screen leaves of it.
  int CountNear(COLORREF colour, const RECT& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Near(At(x, y), colour);
    return n;
  }
  int Count(COLORREF colour, const RECT& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == colour;
    return n;
  }

 private:
  int width_, height_;
  HBITMAP bitmap_ = nullptr;
  BYTE* bits_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int stride_ = 0;
};

// 24 colours easy to tell apart: entry i is (10 i, 255 - 10 i, 7 i).
inline const COLORREF* DistinctColours() {
  static COLORREF colours[VIS_COLOURS];
  for (int i = 0; i < VIS_COLOURS; ++i) colours[i] = RGB(10 * i, 255 - 10 * i, 7 * i);
  return colours;
}

// Records a test filled as a host does, each put back as it was before when the test ends: the
// records are the library's own and outlive the test, and what a host writes in them (the
// channels, a window, a callback) would otherwise reach the next test of the process.
class KeptRecords {
 public:
  KeptRecords() = default;
  KeptRecords(const KeptRecords&) = delete;
  KeptRecords& operator=(const KeptRecords&) = delete;
  ~KeptRecords() {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) *it->first = it->second;
  }
  void Keep(VisModule& m) {
    for (const auto& k : kept_)
      if (k.first == &m) return;
    kept_.emplace_back(&m, m);
  }

 private:
  std::vector<std::pair<VisModule*, VisModule>> kept_;
};

// The record as the host hands it to Init and Render: the surface's DC and the area; `kept`
// puts it back when the test ends.
inline void HostFill(KeptRecords& kept, VisModule& m, HDC dc, const RECT& area, int channels = 2) {
  kept.Keep(m);
  m.hdc = dc;
  m.drawRect = area;
  m.channels = static_cast<WORD>(channels);
  m.spectrumChannels = m.waveformChannels = channels;
  m.colours = DistinctColours();
}

inline void Silence(VisModule& m) {
  std::memset(m.waveformData, 0, sizeof m.waveformData);
  std::memset(m.spectrumData, 0, sizeof m.spectrumData);
}

}  // namespace zb::testing
