// Rectangles and polylines whose pen width is accounted for: a wide pen is centred on the line
// it draws, so the kit moves the line by half the width to keep the ink inside the given bounds
// (rectangles) or on the asked side (polylines, segment by segment).
#include "plugins/uikit/scaled_images.h"

#include <cstdlib>

namespace {

int CurrentPenWidth(HDC dc) {
  LOGPEN pen{};
  return GetObjectW(GetCurrentObject(dc, OBJ_PEN), sizeof pen, &pen) ? pen.lopnWidth.x : 1;
}

}  // namespace

BOOL RectangleInset(HDC dc, int left, int top, int right, int bottom, int penWidth) {
  const int half = penWidth / 2;
  return Rectangle(dc, left + half, top + half, right - half, bottom - half);
}

BOOL RectangleBorder(HDC dc, int left, int top, int right, int bottom) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(BORDERX_PEN));
  const BOOL drawn = RectangleInset(dc, left, top, right, bottom, GetSystemMetrics(SM_CXBORDER));
  SelectObject(dc, old);
  return drawn;
}

BOOL RectanglePen(HDC dc, int left, int top, int right, int bottom) {
  return RectangleInset(dc, left, top, right, bottom, CurrentPenWidth(dc));
}

BOOL PolylineAligned(HDC dc, const POINT* points, int count, DWORD alignment, int penWidth) {
  if (!(alignment & 0xF0)) return Polyline(dc, points, count);
  if (count < 2) return TRUE;
  int dx = 0, dy = 0;
  if (alignment & KIT_LINE_LEFT) dx = -(penWidth - 1) / 2;
  if (alignment & KIT_LINE_RIGHT) dx = penWidth / 2;
  if (alignment & KIT_LINE_ABOVE) dy = -(penWidth - 1) / 2;
  if (alignment & KIT_LINE_BELOW) dy = penWidth / 2;
  for (int i = 0; i + 1 < count; ++i) {
    const POINT a = points[i], b = points[i + 1];
    const bool horizontal = std::abs(b.x - a.x) > std::abs(b.y - a.y);
    const int mx = horizontal ? 0 : dx, my = horizontal ? dy : 0;
    const POINT segment[2] = {{a.x + mx, a.y + my}, {b.x + mx, b.y + my}};
    if (!Polyline(dc, segment, 2)) return FALSE;
  }
  return TRUE;
}

BOOL PolylineBorder(HDC dc, const POINT* points, int count, DWORD alignment) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(BORDERX_PEN));
  const BOOL drawn = PolylineAligned(dc, points, count, alignment, GetSystemMetrics(SM_CXBORDER));
  SelectObject(dc, old);
  return drawn;
}

BOOL PolylinePen(HDC dc, const POINT* points, int count, DWORD alignment) {
  return PolylineAligned(dc, points, count, alignment, CurrentPenWidth(dc));
}
