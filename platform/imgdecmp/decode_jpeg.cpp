// JPEG through libjpeg-turbo. Its errors leave by longjmp, so the decode runs in a function
// that holds no objects with destructors; a file that ends early counts as an error here,
// where the library alone would fill the rest with grey and call it done. The library lays its
// rows straight where they are wanted, in the layout wanted: RGBA rows of an image, or the
// blue, green, red rows of a 24-bit bitmap, each written once.
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "imgdecmp/image_decoder.h"

namespace zb::imgdecmp {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf escape;
};

void Fail(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1); }

void Message(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) Fail(info);  // truncated data
}

void Quiet(j_common_ptr) {}

// The library's errors end in a jump back to the caller's setjmp, its messages unsaid.
void Handle(jpeg_decompress_struct& info, ErrorManager& errors) {
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = Fail;
  errors.base.emit_message = Message;
  errors.base.output_message = Quiet;
}

bool IsCmyk(const jpeg_decompress_struct& info) {
  return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Where the rows go: the colour layout of a colour picture, and the rows themselves, asked for
// once the header has told the size (null refuses the picture). CMYK pictures come out as four
// bytes a pixel, which `cmyk` (when there is one) turns into the layout in place.
struct Rows {
  J_COLOR_SPACE colour;
  int components;
  uint8_t* (*at)(void* context, int width, int height, ptrdiff_t* stride);
  void (*cmyk)(uint8_t* row, int width);
  void* context;
};

// Adobe files store CMYK inverted: each byte is already 255 - ink. In place, pixel by pixel.
void CmykToRgba(uint8_t* row, int width) {
  for (int x = 0; x < width; ++x, row += 4) {
    const int k = row[3];
    row[0] = static_cast<uint8_t>(row[0] * k / 255);
    row[1] = static_cast<uint8_t>(row[1] * k / 255);
    row[2] = static_cast<uint8_t>(row[2] * k / 255);
    row[3] = 255;
  }
}

// Returns false on any error, and for a CMYK picture when the rows take none.
bool Start(jpeg_decompress_struct* info, const uint8_t* data, size_t size, const Rows& rows, uint8_t** first,
           ptrdiff_t* stride) {
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  if (!SizeAllowed(info->image_width, info->image_height)) return false;
  const bool cmyk = IsCmyk(*info);
  if (cmyk && !rows.cmyk) return false;
  info->out_color_space = cmyk ? JCS_CMYK : rows.colour;
  jpeg_start_decompress(info);
  if (info->output_components != (cmyk ? 4 : rows.components)) return false;
  *first = rows.at(rows.context, static_cast<int>(info->output_width), static_cast<int>(info->output_height), stride);
  return *first != nullptr;
}

bool DecodeRows(std::span<const uint8_t> data, const Rows& rows) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  Handle(info, errors);
  volatile bool ok = false;
  if (setjmp(errors.escape) == 0) {
    jpeg_create_decompress(&info);
    uint8_t* first = nullptr;
    ptrdiff_t stride = 0;
    if (Start(&info, data.data(), data.size(), rows, &first, &stride)) {
      const bool cmyk = info.out_color_space == JCS_CMYK;
      while (info.output_scanline < info.output_height) {
        JSAMPLE* row[1] = {first + static_cast<ptrdiff_t>(info.output_scanline) * stride};
        if (jpeg_read_scanlines(&info, row, 1) != 1) break;
        if (cmyk) rows.cmyk(row[0], static_cast<int>(info.output_width));
      }
      if (info.output_scanline == info.output_height) {
        jpeg_finish_decompress(&info);
        ok = true;
      }
    }
  }
  jpeg_destroy_decompress(&info);
  return ok;
}

uint8_t* ImageRows(void* context, int width, int height, ptrdiff_t* stride) {
  auto& out = *static_cast<RgbaImage*>(context);
  try {
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the library's own memory is still given back
  }
  out.width = width;
  out.height = height;
  *stride = static_cast<ptrdiff_t>(width) * 4;
  return out.rgba.data();
}

struct BitmapRows {
  uint8_t* bits;
  ptrdiff_t stride;
  int width, height;
};

uint8_t* GivenRows(void* context, int width, int height, ptrdiff_t* stride) {
  const auto& to = *static_cast<const BitmapRows*>(context);
  if (width != to.width || height != to.height) return nullptr;
  *stride = to.stride;
  return to.bits;
}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> data, RgbaImage& out) {
  const bool ok = DecodeRows(data, Rows{JCS_EXT_RGBA, 4, ImageRows, CmykToRgba, &out});
  out.transparent = false;
  return ok;
}

bool JpegColourSize(std::span<const uint8_t> data, int& width, int& height) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  Handle(info, errors);
  volatile bool ok = false;
  if (setjmp(errors.escape) == 0) {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && !IsCmyk(info) &&
        SizeAllowed(info.image_width, info.image_height)) {
      width = static_cast<int>(info.image_width);
      height = static_cast<int>(info.image_height);
      ok = true;
    }
  }
  jpeg_destroy_decompress(&info);
  return ok;
}

bool DecodeJpegBgr(std::span<const uint8_t> data, uint8_t* bits, ptrdiff_t stride, int width, int height) {
  BitmapRows to{bits, stride, width, height};
  return DecodeRows(data, Rows{JCS_EXT_BGR, 3, GivenRows, nullptr, &to});
}

}  // namespace zb::imgdecmp
