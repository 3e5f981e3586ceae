// The album-art view's layout (see album_art_layout.h): the image fills its area in its own
// aspect; with the panel, a wide area puts the text beside the image and a tall one under it,
// with the reflection strip below the image or, when there is too little room, over its bottom.
#include "plugins/vis/albumart/album_art_layout.h"

#include <algorithm>

namespace {

// Without the panel the image gets the whole area; a wide area gives it the left half, a tall one
// a top square as high as the area is wide, and a square area is not split.
RECT ImageArea(const RECT& draw, bool panel) {
  if (!panel) return draw;
  const int w = RectWidth(draw), h = RectHeight(draw);
  RECT area = draw;
  if (w > h) area.right = draw.left + w / 2;
  else if (h > w) area.bottom = draw.top + w;
  return area;
}

RECT Fitted(const RECT& area, int imageWidth, int imageHeight) {
  const long long aw = RectWidth(area), ah = RectHeight(area);
  if (imageWidth <= 0 || imageHeight <= 0) return area;
  long long w = aw, h = ah;
  // Aspects are compared by cross-multiplying in 64 bits: area 400x300 with image 1000x500 has
  // 300*1000 not below 500*400, so the width stays 400, h = 200 and the image is centred 50 down.
  if (ah * imageWidth < static_cast<long long>(imageHeight) * aw) {
    w = ah * imageWidth / imageHeight;
  } else {
    h = static_cast<long long>(imageHeight) * aw / imageWidth;
  }
  // At least one pixel each way, so even a very thin image has a non-empty rectangle.
  w = std::max<long long>(w, 1);
  h = std::max<long long>(h, 1);
  const LONG left = area.left + static_cast<LONG>((aw - w) / 2), top = area.top + static_cast<LONG>((ah - h) / 2);
  return RECT{left, top, left + static_cast<LONG>(w), top + static_cast<LONG>(h)};
}

}  // namespace

AlbumArtLayout LayOutAlbumArt(const RECT& draw, int imageWidth, int imageHeight, bool panel, int e) {
  AlbumArtLayout l;
  l.imageArea = ImageArea(draw, panel);
  l.image = Fitted(l.imageArea, imageWidth, imageHeight);
  if (!panel) return l;
  const RECT& image = l.image;
  // The strip is at most half the image's height and never runs past the area's bottom; negative
  // room becomes 0.
  const int stripHeight = std::min<int>(RectHeight(image) / 2, draw.bottom - image.bottom);
  l.strip = RECT{image.left, image.bottom, image.right, image.bottom + std::max(stripHeight, 0)};
  if (RectWidth(draw) > RectHeight(draw)) {
    // In a wide area a strip shorter than a line is moved to cover the last line's height,
    // overlapping the image when the image reaches that low.
    if (RectHeight(l.strip) < e) {
      l.strip.top = image.bottom < draw.bottom - e ? image.bottom : draw.bottom - e;
      l.strip.bottom = draw.bottom;
    }
    l.text = RECT{image.right, image.top, draw.right, image.bottom};
    // The line sits on the bottom row when the image reaches into it; otherwise it is centred in
    // the gap under the image.
    if (image.bottom > draw.bottom - e) {
      l.line = RECT{draw.left, draw.bottom - e, draw.right, draw.bottom};
    } else {
      const LONG top = image.bottom + (draw.bottom - e - image.bottom) / 2;
      l.line = RECT{draw.left, top, draw.right, top + e};
    }
  } else {
    // In a tall area the text needs room: with less than five lines below the image, the strip
    // starts five lines above the bottom, over the image if need be.
    if (RectHeight(l.strip) < 5 * e) {
      l.strip.top = std::min<LONG>(draw.bottom - 5 * e, image.bottom);
      l.strip.bottom = draw.bottom;
    }
    // When the strip overlaps the image, text and line fill the space from the strip's top down
    // and the strip stops at the image's bottom; otherwise the line comes first, then the text,
    // and the strip is at most the image's height.
    if (l.strip.top < image.bottom) {
      l.line = RECT{draw.left, l.strip.bottom - e, draw.right, l.strip.bottom};
      l.text = RECT{draw.left, l.strip.top, draw.right, l.strip.bottom - e};
      l.strip.bottom = image.bottom;
    } else {
      l.line = RECT{draw.left, l.strip.top, draw.right, l.strip.top + e};
      l.text = RECT{draw.left, l.strip.top + e, draw.right, l.strip.bottom};
      l.strip.bottom = std::min<LONG>(l.strip.bottom, l.strip.top + RectHeight(image));
    }
  }
  // The text is inset by half a line on every side.
  InflateRect(&l.text, -(e / 2), -(e / 2));
  return l;
}
