// Where the album-art view puts things: the image area and the image within it, and with the
// metadata panel the reflection strip, the text and the position line. Worked out for every frame
// from the drawing area, the image's size and the line height.
#pragma once
#include <windows.h>

struct AlbumArtLayout {
  RECT imageArea = {};
  RECT image = {};  // the image reduced to its aspect and centred in the area
  RECT strip = {};  // where the reflection goes; empty without the panel
  RECT text = {};
  RECT line = {};   // the position line
};

// `imageWidth` and `imageHeight` are the image's pixels (0 when there is none yet); `lineHeight`
// the drawing font's height.
AlbumArtLayout LayOutAlbumArt(const RECT& draw, int imageWidth, int imageHeight, bool panel, int lineHeight);

inline int RectWidth(const RECT& r) { return r.right - r.left; }
inline int RectHeight(const RECT& r) { return r.bottom - r.top; }
inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
