// Test images made by the image libraries themselves (and BMP by hand), in memory: the decoders
// are checked against pixels the test chose.
#pragma once
#include <gif_lib.h>
#include <cstdio>
#define XMD_H  // the platform headers already define INT32
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zb::testing {

// Holds a picture as four bytes per pixel (red, green, blue, alpha) with no row padding. The
// encoders below read this layout directly, so rgba must hold exactly width * height * 4 bytes.
struct Pixels {
  int width, height;
  std::vector<uint8_t> rgba;  // straight alpha, rows top-down
  // Finds a pixel by offset (y * width + x) * 4. The cast to size_t happens before the multiply so
  // that large pictures do not overflow int. For example, in a 10-wide picture, pixel (3, 2)
  // starts at byte 92. No bounds are checked.
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A picture with four coloured quarters; the bottom right quarter is transparent when alpha.
inline Pixels Quarters(int width, int height, bool alpha) {
  Pixels p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Numbers the quarter 0 to 3: bit 1 is set for the lower half, bit 0 for the right half. In
      // a 4x4 picture, (3, 1) gives 1 and (1, 3) gives 2. With an odd size, the extra middle row
      // or column goes to the lower or right half.
      const int q = (y >= height / 2) * 2 + (x >= width / 2);
      const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
      std::memcpy(p.at(x, y), colours[q], 4);
      // Only the alpha byte of quarter 3 is cleared, so its RGB stays yellow beneath the
      // transparency.
      if (alpha && q == 3) p.at(x, y)[3] = 0;
    }
  return p;
}

// Writes the picture as a PNG in memory, with alpha or with RGB only.
inline std::vector<uint8_t> EncodePng(const Pixels& p, bool alpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = p.width;
  image.height = p.height;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb;
  const void* source = p.rgba.data();
  if (!alpha) {
    // Without alpha, the fourth byte of each pixel is dropped, because PNG_FORMAT_RGB expects
    // three bytes per pixel.
    for (size_t i = 0; i < p.rgba.size(); i += 4) rgb.insert(rgb.end(), {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]});
    source = rgb.data();
  }
  png_alloc_size_t size = 0;
  // The first call, with a null buffer, only stores the needed size in size. The second call
  // writes into a buffer of that size, and the resize keeps just the bytes actually written.
  png_image_write_to_memory(&image, nullptr, &size, 0, source, 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr);
  out.resize(size);
  return out;
}

// A picture whose every pixel differs from its neighbours: red across, green down, blue from
// both; with alpha, pixels take turns at clear, half and whole.
inline Pixels Pattern(int width, int height, bool alpha) {
  Pixels p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t turns[3] = {0, 128, 255};
      uint8_t* at = p.at(x, y);
      // Red and green rise from 0 toward 255 across and down. With width 10, x = 9 gives 9 * 255 /
      // 10 = 229. Blue wraps modulo 256, so x = 20, y = 0 gives 140.
      at[0] = static_cast<uint8_t>(x * 255 / width);
      at[1] = static_cast<uint8_t>(y * 255 / height);
      at[2] = static_cast<uint8_t>(x * 7 + y * 13);
      // Alpha cycles 0, 128, 255 along each diagonal. Pixel (1, 1) gets 255 and (2, 0) gets 0, so
      // neighbours never share alpha.
      at[3] = alpha ? turns[(x + y) % 3] : 255;
    }
  return p;
}

// A JPEG of the pixels' RGB, or of their four bytes as CMYK.
inline std::vector<uint8_t> EncodeJpeg(const Pixels& p, int quality = 95, bool cmyk = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // With the library's standard error manager, an encoding error ends the program instead of
  // returning here.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates the output itself and sets buffer and size when compression finishes.
  // That is why the buffer is copied out and then freed with std::free after the destroy call.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = p.width;
  info.image_height = p.height;
  const int components = cmyk ? 4 : 3;
  info.input_components = components;
  info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // jpeg_set_defaults depends on in_color_space, so the colour space has to be set first, and the
  // quality has to be set after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // Each row copies the first components bytes of every four-byte pixel. In CMYK mode the alpha
  // byte is taken as K.
  std::vector<uint8_t> row(static_cast<size_t>(p.width) * components);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x)
      std::memcpy(&row[x * components], &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4], components);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// The library's own decode of a JPEG into `space` (JCS_RGB or JCS_CMYK), rows one after another.
inline std::vector<uint8_t> DecodeJpegPlainly(const std::vector<uint8_t>& bytes, J_COLOR_SPACE space) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // The output colour space takes effect only between reading the header and starting
  // decompression, and this code sets it there.
  info.out_color_space = space;
  jpeg_start_decompress(&info);
  const size_t stride = static_cast<size_t>(info.output_width) * info.output_components;
  std::vector<uint8_t> out(stride * info.output_height);
  // jpeg_read_scanlines advances output_scanline, so each pass writes the next row at its own
  // offset in out.
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {out.data() + stride * info.output_scanline};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

// A GIF of the given palette indices, with an optional transparent index, optionally interlaced.
inline std::vector<uint8_t> EncodeGif(int width, int height, const std::vector<uint8_t>& indices,
                                      const std::vector<GifColorType>& colours, int transparent, bool interlace) {
  std::vector<uint8_t> out;
  // The lambda captures nothing, so it converts to the plain function pointer that EGifOpen takes.
  // The vector comes back through UserData, which is set to &out.
  auto write = [](GifFileType* gif, const GifByteType* data, int length) {
    auto* o = static_cast<std::vector<uint8_t>*>(gif->UserData);
    o->insert(o->end(), data, data + length);
    return length;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  // The graphics control extension below needs the GIF89 version flag in the header.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  if (transparent >= 0) {
    GraphicsControlBlock gcb{0, false, 0, transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  }
  EGifPutImageDesc(gif, 0, 0, width, height, interlace, nullptr);
  // The four interlaced passes write rows in order. For height 10: pass 1 writes 0 and 8, pass 2
  // writes 4, pass 3 writes 2 and 6, and pass 4 writes 1, 3, 5, 7 and 9. Without interlacing, rows
  // are written 0 to height-1.
  const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlace ? 4 : 1); ++pass)
    for (int y = interlace ? starts[pass] : 0; y < height; y += interlace ? steps[pass] : 1)
      EGifPutLine(gif, const_cast<GifPixelType*>(&indices[static_cast<size_t>(y) * width]), width);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A 24-bit (or 8-bit, grey palette) BMP, bottom-up unless topDown.
inline std::vector<uint8_t> EncodeBmp(const Pixels& p, int bpp, bool topDown) {
  // Each row is rounded up to a whole number of 32-bit words. For width 5 at 24 bpp, (120 + 31) /
  // 32 = 4 words, or 16 bytes: 15 bytes of pixels and 1 byte of padding.
  const int stride = ((p.width * bpp + 31) / 32) * 4;
  const int paletteBytes = bpp == 8 ? 256 * 4 : 0;
  // The pixels start after the 14-byte file header, the 40-byte info header, and the 1024-byte
  // grey palette when bpp is 8.
  const uint32_t offset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> out(offset + static_cast<size_t>(stride) * p.height, 0);
  // Header fields are little-endian. They are written byte by byte so that the result does not
  // depend on the host's byte order.
  auto put16 = [&](size_t at, uint32_t v) { out[at] = v & 255, out[at + 1] = (v >> 8) & 255; };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  out[0] = 'B', out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(p.width));
  // A negative height marks top-down rows. The cast gives its two's-complement bit pattern.
  put32(22, static_cast<uint32_t>(topDown ? -p.height : p.height));
  put16(26, 1);
  put16(28, static_cast<uint32_t>(bpp));
  // Palette entry i is blue = green = red = i, with the fourth byte left at zero.
  for (int i = 0; bpp == 8 && i < 256; ++i) out[54 + 4 * i] = out[55 + 4 * i] = out[56 + 4 * i] = static_cast<uint8_t>(i);
  for (int y = 0; y < p.height; ++y) {
    uint8_t* row = &out[offset + static_cast<size_t>(stride) * (topDown ? y : p.height - 1 - y)];
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      if (bpp == 8) {
        // At 8 bpp the red byte alone becomes the grey index. Green and blue are ignored.
        row[x] = c[0];
      } else {
        // At 24 bpp BMP stores each pixel as blue, green, red, and alpha is dropped.
        row[3 * x] = c[2], row[3 * x + 1] = c[1], row[3 * x + 2] = c[0];
      }
    }
  }
  return out;
}

}  // namespace zb::testing
