// Memory DCs and the state every DC keeps: CreateCompatibleDC, DeleteDC, SaveDC, RestoreDC,
// SelectObject and GetCurrentObject.
#include "gwes/drawing/gdi_dc.h"

#include "gwes/screen/gdi_screen.h"

namespace zb::gdi {
namespace {

// Every fresh state holds the given bitmap, the white stock brush, the black stock pen, the system
// font and the default palette.
DcState DefaultState(std::shared_ptr<Bitmap> bitmap) {
  DcState s;
  s.bitmap = std::move(bitmap);
  // Stock objects live as long as the process: found once for all the DCs made.
  static const std::shared_ptr<Brush> white = Find<Brush>(GetStockObject(WHITE_BRUSH));
  static const std::shared_ptr<Pen> black = Find<Pen>(GetStockObject(BLACK_PEN));
  s.brush = white;
  s.pen = black;
  s.font = SystemFont();
  s.palette = DefaultPalette();
  return s;
}

// RestoreDC selects the saved bitmap again, unless another DC has taken it meanwhile.
void RestoreBitmap(HDC hdc, DcState& restored, const std::shared_ptr<Bitmap>& current) {
  // If another DC has taken the saved bitmap since SaveDC, the restored state keeps the current
  // bitmap instead. Otherwise the current bitmap is released if it is marked as this DC's, and the
  // saved one is marked as this DC's. Stock bitmaps are never marked, so any number of DCs may
  // share them.
  auto& saved = restored.bitmap;
  if (saved == current) return;
  if (saved->selectedInto && saved->selectedInto != hdc) {
    saved = current;
    return;
  }
  if (current->selectedInto == hdc) current->selectedInto = nullptr;
  if (!saved->stock) saved->selectedInto = hdc;
}

}  // namespace

// Both corners go through the point mapping, so right and bottom move exactly as left and top do.
RECT DeviceContext::ToTarget(const RECT& r) const {
  POINT a = ToTarget(r.left, r.top);
  POINT b = ToTarget(r.right, r.bottom);
  return RECT{a.x, a.y, b.x, b.y};
}

// A memory DC spans its whole bitmap. A window DC spans its system clip moved into DC-origin
// coordinates: systemClip {10,20,110,220} with origin (10,20) gives {0,0,100,200}.
RECT DeviceContext::Extent() const {
  if (memory) return RECT{0, 0, Target().width, Target().height};
  return RECT{systemClip.left - origin.x, systemClip.top - origin.y, systemClip.right - origin.x,
              systemClip.bottom - origin.y};
}

// The result is in target coordinates. The user clip is kept relative to the DC origin, so it is
// shifted by origin before it is intersected.
Region DeviceContext::VisibleRegion() const {
  const Surface& s = Target();
  Region r(memory ? RECT{0, 0, s.width, s.height} : systemClip);
  if (state.clip) {
    Region user = *state.clip;
    user.Offset(origin.x, origin.y);
    r.Intersect(user);
  }
  return r;
}

COLORREF DeviceContext::Resolve(COLORREF colour) const {
  // A high byte of 0x01 marks a palette index in the low 16 bits: 0x01000005 gives entry 5, and an
  // index past the end falls back to entry 0. Any other high byte is dropped.
  if ((colour & 0xFF000000) == 0x01000000) {
    const auto& entries = state.palette->entries;
    size_t index = colour & 0xFFFF;
    if (index >= entries.size()) index = 0;
    const PALETTEENTRY& e = entries[index];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return colour & 0x00FFFFFF;
}

std::shared_ptr<DeviceContext> FindDc(HDC hdc) {
  auto dc = Find<DeviceContext>(hdc);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

// Like FindDc, but it returns a plain pointer, not shared ownership; both set ERROR_INVALID_HANDLE
// on failure.
DeviceContext* HeldDc(HDC hdc) {
  DeviceContext* dc = Held<DeviceContext>(hdc);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

// A DC that has no brush yet gets the default state, keeping its own bitmap. The bitmap is marked
// only once the handle exists, since that handle is what selectedInto stores.
HDC AddDc(std::shared_ptr<DeviceContext> dc) {
  if (!dc->state.brush) {
    auto bitmap = dc->state.bitmap;
    dc->state = DefaultState(bitmap);
  }
  HDC hdc = As<HDC>(AddObject(dc));
  if (!dc->state.bitmap->stock) dc->state.bitmap->selectedInto = hdc;
  return hdc;
}

void DropDc(HDC hdc) {
  auto dc = Find<DeviceContext>(hdc);
  if (!dc) return;
  // The bitmap is unmarked only if it is marked as this DC's, so a bitmap another DC holds keeps
  // its mark.
  if (dc->state.bitmap && dc->state.bitmap->selectedInto == hdc) dc->state.bitmap->selectedInto = nullptr;
  RemoveObject(hdc);
}

}  // namespace zb::gdi

using namespace zb::gdi;

// A non-null hdc must name a live DC, or the call returns null. The new DC always starts on the
// default memory bitmap.
extern "C" HDC CreateCompatibleDC(HDC hdc) {
  ZB_GDI_LOCK;
  std::shared_ptr<DeviceContext> model;
  if (hdc && !(model = FindDc(hdc))) return nullptr;
  auto dc = std::make_shared<DeviceContext>();
  dc->memory = true;
  dc->state = DefaultState(DefaultMemoryBitmap());
  return AddDc(dc);
}

extern "C" BOOL DeleteDC(HDC hdc) {
  ZB_GDI_LOCK;
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  DropDc(hdc);
  return TRUE;
}

extern "C" int SaveDC(HDC hdc) {
  ZB_GDI_LOCK;
  DeviceContext* dc = HeldDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

extern "C" BOOL RestoreDC(HDC hdc, int savedDc) {
  ZB_GDI_LOCK;
  DeviceContext* dc = HeldDc(hdc);
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // Positive: that saved state; negative: relative to the latest.
  int index = savedDc > 0 ? savedDc : depth + savedDc + 1;
  if (savedDc == 0 || index < 1 || index > depth) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Moved out, not copied: this state and every one saved after it are dropped.
  DcState restored = std::move(dc->saved[index - 1]);
  dc->saved.resize(index - 1);
  RestoreBitmap(hdc, restored, dc->state.bitmap);
  dc->state = std::move(restored);
  return TRUE;
}

// The handle of what was selected before is returned. A bitmap goes only into a memory DC, never
// into one while another DC holds it, and never as the screen bitmap. A region selects a copy as
// the clip, and the complexity is returned in place of a handle.
extern "C" HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  ZB_GDI_LOCK;
  DeviceContext* dc = HeldDc(hdc);
  auto found = FindObject(object);
  if (!dc || !found) {
    if (dc) SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& s = dc->state;
  switch (found->Type()) {
    case OBJ_BRUSH: {
      HGDIOBJ old = s.brush->handle;
      s.brush = std::static_pointer_cast<Brush>(std::move(found));
      return old;
    }
    case OBJ_PEN: {
      HGDIOBJ old = s.pen->handle;
      s.pen = std::static_pointer_cast<Pen>(std::move(found));
      return old;
    }
    case OBJ_FONT: {
      HGDIOBJ old = s.font->handle;
      s.font = std::static_pointer_cast<Font>(std::move(found));
      return old;
    }
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<Bitmap>(found);
      if (!dc->memory || (bitmap->selectedInto && bitmap->selectedInto != hdc) || bitmap == ScreenBitmap()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      HGDIOBJ old = s.bitmap->handle;
      if (s.bitmap->selectedInto == hdc) s.bitmap->selectedInto = nullptr;
      s.bitmap = bitmap;
      if (!bitmap->stock) bitmap->selectedInto = hdc;
      return old;
    }
    case OBJ_REGION:
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, As<HRGN>(object))));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

// Each kind returns the handle of the object in the current state; unlike SelectObject, a palette
// can be asked for here.
extern "C" HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  ZB_GDI_LOCK;
  DeviceContext* dc = HeldDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BRUSH:
      return dc->state.brush->handle;
    case OBJ_PEN:
      return dc->state.pen->handle;
    case OBJ_FONT:
      return dc->state.font->handle;
    case OBJ_BITMAP:
      return dc->state.bitmap->handle;
    case OBJ_PAL:
      return dc->state.palette->handle;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}
