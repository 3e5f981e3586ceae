// The stock objects: GetStockObject's brushes, pens (the border pen among them), font and
// palette, and the 1x1 monochrome bitmap that new memory DCs hold. They live for the whole process and ignore DeleteObject.
#include "gwes/bitmaps/gdi_bitmap.h"
#include "gwes/drawing/gdi_brush.h"
#include "gwes/text/gdi_font.h"
#include "gwes/drawing/gdi_palette.h"

using namespace zb::gdi;

namespace {

// Listed pens and brushes get only a style and a colour, with everything else at their defaults.
// BORDERX_PEN gets a default pen whose width GetStockObject sets. Other indices give null.
std::shared_ptr<GdiObject> MakeStock(int index) {
  struct Stock {
    int index;
    bool pen;
    UINT style;
    COLORREF colour;
  };
  constexpr Stock kStock[] = {
      {WHITE_BRUSH, false, BS_SOLID, RGB(255, 255, 255)}, {LTGRAY_BRUSH, false, BS_SOLID, RGB(192, 192, 192)},
      {GRAY_BRUSH, false, BS_SOLID, RGB(128, 128, 128)},  {DKGRAY_BRUSH, false, BS_SOLID, RGB(64, 64, 64)},
      {BLACK_BRUSH, false, BS_SOLID, RGB(0, 0, 0)},       {NULL_BRUSH, false, BS_NULL, 0},
      {WHITE_PEN, true, PS_SOLID, RGB(255, 255, 255)},    {BLACK_PEN, true, PS_SOLID, RGB(0, 0, 0)},
      {NULL_PEN, true, PS_NULL, 0},
  };
  for (const Stock& k : kStock) {
    if (k.index != index) continue;
    if (k.pen) {
      auto pen = std::make_shared<Pen>();
      pen->style = k.style;
      pen->colour = k.colour;
      return pen;
    }
    auto brush = std::make_shared<Brush>();
    brush->style = k.style;
    brush->colour = k.colour;
    return brush;
  }
  if (index == BORDERX_PEN) return std::make_shared<Pen>();
  if (index == SYSTEM_FONT) return MakeSystemFont();
  if (index == DEFAULT_PALETTE) return MakeDefaultPalette();
  return nullptr;
}

}  // namespace

extern "C" HGDIOBJ GetStockObject(int index) {
  // Valid indices are 0 to BORDERX_PEN. Each object is made once under the lock, and its handle is
  // cached.
  constexpr int kCount = BORDERX_PEN + 1;
  static HGDIOBJ handles[kCount] = {};
  if (index < 0 || index >= kCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The border pen follows the screen the device has now.
  const int borderWidth = index == BORDERX_PEN ? GetSystemMetrics(SM_CXBORDER) : 0;
  ZB_GDI_LOCK;
  if (!handles[index]) {
    auto object = MakeStock(index);
    // An index in range but unknown is refused on every call, and no handle is cached.
    if (!object) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    object->stock = true;
    handles[index] = AddObject(object);
  }
  // The width is rewritten on each call, so every holder of this one pen sees the change.
  if (index == BORDERX_PEN) Find<Pen>(handles[index])->width = borderWidth;
  return handles[index];
}


namespace zb::gdi {

// Goes through GetStockObject, so the stock font is created on first use.
std::shared_ptr<Font> SystemFont() { return Find<Font>(GetStockObject(SYSTEM_FONT)); }

std::shared_ptr<Palette> DefaultPalette() { return Find<Palette>(GetStockObject(DEFAULT_PALETTE)); }

// One 1x1 bitmap is created, registered and marked stock on the first call, and the same pointer
// is returned after that.
std::shared_ptr<Bitmap> DefaultMemoryBitmap() {
  ZB_GDI_LOCK;
  static std::shared_ptr<Bitmap> bitmap = [] {
    auto b = std::make_shared<Bitmap>(Surface::Create(1, 1, 1, true, nullptr, {}, true), false);
    b->stock = true;
    AddObject(b);
    return b;
  }();
  return bitmap;
}

}  // namespace zb::gdi
