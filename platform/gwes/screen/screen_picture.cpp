// Turning a surface of any layout into a picture, and a picture into a PNG file.
#include "gwes/screen/screen_picture.h"

#include <png.h>

namespace zb::screen {

// Fills the flat vector one row at a time through PictureRow, row y starting at y * width; a
// surface with no rows or no columns gives an empty picture.
Picture PictureOf(const gdi::Surface& s) {
  Picture p{s.width, s.height, std::vector<uint32_t>(static_cast<size_t>(s.width) * s.height)};
  for (int y = 0; y < s.height; ++y) PictureRow(s, y, 0, s.width, p.pixels.data() + static_cast<size_t>(y) * s.width);
  return p;
}

// ReadRow first puts the surface's raw pixel values into `out`; each one is then turned into a
// COLORREF by the surface's own layout and repacked in place, with red in bits 16 to 23, green in
// 8 to 15 and blue in 0 to 7.
void PictureRow(const gdi::Surface& s, int y, int x, int n, uint32_t* out) {
  s.ReadRow(y, x, n, out);
  for (int i = 0; i < n; ++i) {
    const COLORREF c = s.ToRgb(out[i]);
    out[i] = (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
  }
}

bool WritePng(const Picture& picture, const std::filesystem::path& path) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  // Three bytes per pixel in red, green, blue order, as PNG_FORMAT_RGB expects; the unused top
  // byte of each pixel is dropped.
  std::vector<uint8_t> rgb(picture.pixels.size() * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    rgb[3 * i] = static_cast<uint8_t>(picture.pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(picture.pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(picture.pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 has libpng take the rows as packed, width * 3 bytes each.
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace zb::screen
