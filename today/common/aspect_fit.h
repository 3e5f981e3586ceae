// An image of width x height fitted into an area: as large as fits with its aspect ratio kept,
// centred. The item's buttons and the options' preview draw their images this way.
#pragma once
#include <windows.h>

inline RECT AspectFit(const RECT& area, int width, int height) {
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return RECT{area.left, area.top, area.left, area.top};
  int w = areaWidth, h = static_cast<int>(static_cast<long long>(height) * areaWidth / width);
  if (h > areaHeight) {
    h = areaHeight;
    w = static_cast<int>(static_cast<long long>(width) * areaHeight / height);
  }
  const int x = area.left + (areaWidth - w) / 2, y = area.top + (areaHeight - h) / 2;
  return RECT{x, y, x + w, y + h};
}
