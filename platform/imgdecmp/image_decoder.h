// The decoders behind DecompressImageIndirect: PNG (libpng), JPEG (libjpeg-turbo), GIF (giflib)
// and uncompressed BMP, each turning a whole file in memory into straight-alpha RGBA. Images
// whose size would not fit the limits below are refused before anything large is allocated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace zb::imgdecmp {

inline constexpr int kMaxSide = 16384;
inline constexpr int64_t kMaxPixels = int64_t{32} << 20;

// Bytes that are not cleared when a buffer is made: a decoder that lays every byte of its image
// itself would otherwise go over a picture's worth of memory twice.
template <class T>
struct UnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnclearedAllocator<U>;
  };
  UnclearedAllocator() = default;
  template <class U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using ImageBytes = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

struct RgbaImage {
  int width = 0;
  int height = 0;
  ImageBytes rgba;            // rows top-down, 4 bytes a pixel; resize leaves new bytes as they are
  bool transparent = false;   // some pixel is not fully opaque
};

inline bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Whether any pixel of an RGBA buffer is less than fully opaque.
inline bool AnyTransparent(const ImageBytes& rgba) {
  for (size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return true;
  }
  return false;
}

// Each returns false for data it cannot decode completely; out is then unspecified.
bool DecodePng(std::span<const uint8_t> data, RgbaImage& out);
bool DecodeJpeg(std::span<const uint8_t> data, RgbaImage& out);
bool DecodeGif(std::span<const uint8_t> data, RgbaImage& out);
bool DecodeBmp(std::span<const uint8_t> data, RgbaImage& out);

// Picks the decoder by the file's signature.
bool DecodeImage(std::span<const uint8_t> data, RgbaImage& out);

bool IsJpeg(std::span<const uint8_t> data);
// The size of a colour (not CMYK) JPEG, from its header alone; false for any other.
bool JpegColourSize(std::span<const uint8_t> data, int& width, int& height);
// A colour JPEG of width x height into the rows of a 24-bit bitmap (blue, green, red), the top
// row at `bits`, `stride` bytes from one to the next.
bool DecodeJpegBgr(std::span<const uint8_t> data, uint8_t* bits, ptrdiff_t stride, int width, int height);

// Area-averaged resize (premultiplied, so transparent pixels do not bleed their colour).
RgbaImage Resample(const RgbaImage& image, int width, int height);

}  // namespace zb::imgdecmp
