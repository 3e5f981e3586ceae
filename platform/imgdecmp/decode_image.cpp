// Choosing a decoder by signature, and the area-averaging resize used for scaled output.
#include <algorithm>
#include <cstring>

#include "imgdecmp/image_decoder.h"

namespace zb::imgdecmp {

// True only when at least three bytes are present and they match the JPEG start bytes; shorter
// data is false unread.
bool IsJpeg(std::span<const uint8_t> data) { return data.size() >= 3 && std::memcmp(data.data(), "\xFF\xD8\xFF", 3) == 0; }

bool DecodeImage(std::span<const uint8_t> data, RgbaImage& out) {
  struct Format {
    const char* signature;
    size_t length;
    bool (*decode)(std::span<const uint8_t>, RgbaImage&);
  };
  // Tried in table order, so the first signature that matches the data's start picks the decoder
  // and its result is returned; unmatched or too-short data gives false.
  static constexpr Format kFormats[] = {
      {"\x89PNG\r\n\x1a\n", 8, DecodePng},
      {"\xFF\xD8\xFF", 3, DecodeJpeg},
      {"GIF8", 4, DecodeGif},
      {"BM", 2, DecodeBmp},
  };
  for (const Format& f : kFormats) {
    if (data.size() >= f.length && std::memcmp(data.data(), f.signature, f.length) == 0) return f.decode(data, out);
  }
  return false;
}

RgbaImage Resample(const RgbaImage& image, int width, int height) {
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.transparent = image.transparent;
  // Zeroed, so a pixel whose footprint has no alpha at all keeps colour 0.
  out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  // Each output pixel averages the source pixels of its footprint (at least one of them).
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * image.height / height);
    // Each footprint spans at least one row, and the 64-bit products do not overflow. Shrinking 5
    // rows to 2 gives rows 0-1, then 2-4; growing 2 rows to 5 repeats row 0 for outputs 0-2 and
    // row 1 for 3-4.
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * image.height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * image.width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * image.width / width));
      uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = image.rgba.data() + (static_cast<size_t>(sy) * image.width + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, p += 4) {
          r += p[0] * p[3];
          g += p[1] * p[3];
          b += p[2] * p[3];
          a += p[3];
          ++n;
        }
      }
      uint8_t* q = out.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
      if (a) {
        // Dividing by the alpha sum undoes the weighting, rounded to nearest: opaque red beside a
        // clear pixel gives r 65025, a 255, so red 255.
        q[0] = static_cast<uint8_t>((r + a / 2) / a);
        q[1] = static_cast<uint8_t>((g + a / 2) / a);
        q[2] = static_cast<uint8_t>((b + a / 2) / a);
      }
      // n is never zero; in that example alpha is (255 + 1) / 2 = 128.
      q[3] = static_cast<uint8_t>((a + n / 2) / n);
    }
  }
  return out;
}

}  // namespace zb::imgdecmp
