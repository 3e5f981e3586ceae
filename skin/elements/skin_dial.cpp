// Dials. Angles come from CORDIC in 16.16 degrees; every division by the script's angle range,
// value range and step count is guarded, so a degenerate dial stays at frame 0.
#include "skin_dial.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cordic.h"
#include "ui_cache.h"

using zb::skin::CordicRotate;
using zb::skin::CordicVector;

CSkinDial::~CSkinDial() { ReleasePens(); }

// Handles are nulled after deletion, so a second call, including the one from the destructor,
// deletes nothing twice.
void CSkinDial::ReleasePens() {
  for (int i = 0; i < kMaxHands; ++i) {
    if (pens_[i]) DeleteObject(pens_[i]);
    if (brushes_[i]) DeleteObject(brushes_[i]);
    pens_[i] = nullptr;
    brushes_[i] = nullptr;
  }
}

void CSkinDial::SetBitmaps(int picture, int pressedPicture) {
  picture_ = picture;
  pressedPicture_ = pressedPicture;
}

void CSkinDial::SetHands(int count, const SkinRegionDesc* regions, const COLORREF* penColours, const int* penWidths,
                         const COLORREF* brushColours) {
  // Each array is read for hands_ entries. A colour of -1 gives an invisible outline pen, or no
  // brush, so the hand is drawn unfilled. The step count resets to 1800 until SetGeometry sets it.
  ReleasePens();
  hands_ = std::clamp(count, 0, kMaxHands);
  steps_ = 1800;
  for (int i = 0; i < hands_; ++i) {
    handRegions_[i].Set(regions[i]);
    penColours_[i] = penColours[i];
    penWidths_[i] = penWidths[i];
    pens_[i] = penColours[i] == static_cast<COLORREF>(-1) ? CreatePen(PS_NULL, 1, 0) : CreatePen(PS_SOLID, penWidths[i], penColours[i]);
    brushes_[i] = brushColours[i] == static_cast<COLORREF>(-1) ? nullptr : CreateSolidBrush(brushColours[i]);
  }
}

void CSkinDial::SetGeometry(int angleMin, int angleMax, int valueMin, int valueMax, int steps, int r1, int r2, int r3,
                            int r4) {
  angleMin_ = angleMin;
  angleMax_ = angleMax;
  valueMin_ = valueMin;
  valueMax_ = valueMax;
  steps_ = steps;
  radii_[0] = r1, radii_[1] = r2, radii_[2] = r3, radii_[3] = r4;
  // Setting the geometry zeroes the committed and the tentative state, without a repaint.
  frame_ = value_ = tentativeFrame_ = tentativeValue_ = 0;
}

// The result packs the radius in x and the angle in y, in whole degrees from 0 to 359. The angle
// is rounded by adding half a unit (32768) before the 16 fraction bits are shifted out.
POINT CSkinDial::PointToPolar(int x, int y) {
  RECT r;
  GetRect(&r);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // atan2(dx, dy): measured from the top, clockwise.
  const zb::skin::Polar p = CordicVector(int64_t{cy} - y, int64_t{x} - cx);
  int angle = static_cast<int>((p.angle + 32768) >> 16);
  // Only one correction is made in each direction, so the raw angle must lie within one turn of
  // 0..359.
  if (angle < 0) angle += 360;
  if (angle >= 360) angle -= 360;
  return POINT{static_cast<LONG>(p.radius), angle};
}

POINT CSkinDial::PolarToPoint(int radius, int angle) {
  RECT r;
  GetRect(&r);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Radius 0 returns the centre directly, without going through CORDIC.
  if (radius == 0) return POINT{cx, cy};
  int64_t x = 0, y = 0;
  // Subtracting 90 makes angle 0 point up, matching PointToPolar.
  CordicRotate(radius, int64_t{angle - 90} << 16, &x, &y);
  return POINT{static_cast<LONG>(cx + x), static_cast<LONG>(cy + y)};
}

int CSkinDial::AngleToValue(int angle) const {
  if (angleMax_ == angleMin_) return valueMin_;
  // The product is taken in 64 bits. With angles 0..270 and a ValueRange() of 100, angle 135 maps
  // to valueMin_ + 100 × 135 / 270 = valueMin_ + 50.
  return valueMin_ + static_cast<int>(int64_t{ValueRange()} * (angle - angleMin_) / (angleMax_ - angleMin_));
}

int CSkinDial::ValueToAngle(int value) const {
  if (valueMax_ == valueMin_) return angleMin_;
  return angleMin_ + static_cast<int>(int64_t{angleMax_ - angleMin_} * (value - valueMin_) / ValueRange());
}

bool CSkinDial::SetValueByAngle(int angle, bool tentative) {
  int value = 0, frame = 0;
  // Stored values are offsets from valueMin_. An angle past the maximum takes the full range and
  // the last frame, and one below the minimum keeps 0 and frame 0. With 10 steps and a range of
  // 100, value 55 gives frame 5. The return value tells whether the value changed, not the frame.
  if (angle > angleMax_) {
    value = ValueRange();
    frame = std::max(0, steps_ - 1);
  } else if (angle >= angleMin_) {
    value = AngleToValue(angle) - valueMin_;
    frame = steps_ > 0 && ValueRange() != 0
                ? std::clamp(static_cast<int>(int64_t{steps_} * value / ValueRange()), 0, steps_ - 1)
                : 0;
  }
  // Tentative updates write only the drag state and leave the committed value alone.
  int& keptValue = tentative ? tentativeValue_ : value_;
  int& keptFrame = tentative ? tentativeFrame_ : frame_;
  const bool changed = keptValue != value;
  keptValue = value;
  keptFrame = frame;
  return changed;
}

void CSkinDial::SetValue(int v) {
  // The clamp works whichever of min and max is larger. Both the committed and the tentative state
  // take the new value.
  v = std::clamp(v, std::min(valueMin_, valueMax_), std::max(valueMin_, valueMax_));
  const int before = frame_;
  value_ = tentativeValue_ = v - valueMin_;
  frame_ = tentativeFrame_ =
      steps_ > 0 && ValueRange() != 0 ? std::clamp(static_cast<int>(int64_t{steps_} * value_ / ValueRange()), 0, steps_ - 1) : 0;
  if (frame_ != before) Invalidate();
}

LRESULT CSkinDial::Stylus(UINT msg, LPARAM lParam) {
  const POINT at = SkinPointOf(lParam);
  const bool twoPictures = picture_ != pressedPicture_;
  if (msg == SKM_RELEASE) {
    if (!dragging_) return 0;
    dragging_ = false;
    // kSkinNoValue is set by a SKM_SETPOSITION with lParam 0. Until a position is set again, the
    // stylus changes nothing.
    if (value_ == kSkinNoValue) return 0;
    const int before = frame_;
    // The drag result is committed through ValueToAngle and SetValueByAngle, so it lands on the
    // same frame the angle path would give.
    SetValueByAngle(ValueToAngle(valueMin_ + tentativeValue_), false);
    tentativeValue_ = 0;
    Notify(SKN_RELEASED, Packed(value_), false);
    // With two pictures, the release always repaints so the released picture comes back.
    if (frame_ == before && !twoPictures) return 0;
    Invalidate();
    return 1;
  }
  // The press starts the drag. Moves then update the tentative state, and the release above
  // commits it.
  if (msg == SKM_PRESS) dragging_ = true;
  if (!dragging_ || value_ == kSkinNoValue) return 0;
  const POINT polar = PointToPolar(at.x, at.y);
  if (polar.x == 0) return 0;  // the very centre has no angle
  const int before = tentativeFrame_;
  SetValueByAngle(polar.y, true);
  if (tentativeFrame_ == before) {
    // A press repaints even when the frame stays the same, if the dial has a separate pressed
    // picture.
    if (msg != SKM_PRESS || !twoPictures) return 0;
    Invalidate();
    return 1;
  }
  Notify(SKN_DRAGGING, Packed(tentativeValue_), false);
  // A jump from the bottom quarter to above three quarters reports -1, and the opposite jump
  // reports +1. With 100 steps, a move from frame 10 to frame 90 reports -1.
  const int quarter = steps_ / 4, threeQuarters = 3 * steps_ / 4;
  if (before < quarter && tentativeFrame_ > threeQuarters) Notify(SKN_DIALWRAPPED, static_cast<WPARAM>(-1), false);
  if (before > threeQuarters && tentativeFrame_ < quarter) Notify(SKN_DIALWRAPPED, 1, false);
  Invalidate();
  return 1;
}

LRESULT CSkinDial::SendMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case SKM_MOUSEMOVE:
    case SKM_PRESS:
    case SKM_RELEASE:
      return Stylus(msg, lParam);
    case SKM_GETKIND:
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = SKIN_KIND_DIAL;
      return 1;
    case SKM_SETPOSITION: {
      const int shownBefore = dragging_ ? tentativeFrame_ : frame_;
      if (lParam != 0) {
        // wParam is a position out of a total in lParam, scaled to the value range and truncated.
        // With a range of 100, wParam 30 and lParam 60 give valueMin_ + 50.
        scale_ = static_cast<float>(ValueRange()) / static_cast<float>(static_cast<int>(lParam));
        const int v = valueMin_ + static_cast<int>(std::trunc(static_cast<int>(wParam) * scale_));
        SetValueByAngle(ValueToAngle(v), false);
      } else {
        value_ = kSkinNoValue;
        frame_ = 0;
      }
      // During a drag the tentative frame is shown, and SKM_SETPOSITION changes only the committed
      // one. So mid-drag the dial repaints only if the shown frame moves.
      if ((dragging_ ? tentativeFrame_ : frame_) == shownBefore) return 0;
      Invalidate();
      return 1;
    }
    case SKM_GETPOSITION:
      return static_cast<LRESULT>(Packed(value_));
    default:
      return 0;
  }
}

void CSkinDial::DrawHands(HDC dc, int frame) {
  RECT r;
  GetRect(&r);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The hand turns by the frame's share of a full circle. With 12 steps, frame 3 turns it 90
  // degrees.
  const int turn = steps_ > 0 ? frame * 360 / steps_ : 0;
  for (int i = 0; i < hands_; ++i) {
    std::vector<POINT> corners;
    const CSkinRegion& hand = handRegions_[i];
    if (hand.Kind() == SKIN_REGION_POLYGON) {
      corners = hand.Points();
    } else {
      const RECT& b = hand.Bounds();
      // The rectangle is closed by repeating its first corner.
      corners = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}, {b.left, b.top}};
    }
    // Hand coordinates are offsets from the centre. Each corner is rotated about the centre by a
    // round trip through polar form.
    for (POINT& p : corners) {
      const POINT polar = PointToPolar(centre.x + p.x, centre.y + p.y);
      p = PolarToPoint(polar.x, polar.y + turn);
    }
    HGDIOBJ oldPen = SelectObject(dc, pens_[i]);
    // Without a fill brush, the stock null brush is used, so only the outline is drawn.
    HGDIOBJ oldBrush = SelectObject(dc, brushes_[i] ? brushes_[i] : GetStockObject(NULL_BRUSH));
    Polygon(dc, corners.data(), static_cast<int>(corners.size()));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
}

void CSkinDial::DrawPicture(HDC dc, int frame) {
  UICache* cache = UICache::Get();
  const int id = dragging_ ? pressedPicture_ : picture_;
  HBITMAP picture = cache->GetBitmap(id);
  BITMAP bm{};
  // Nothing is drawn without a bitmap, without any steps, or for an empty rect.
  if (!picture || !GetObjectW(picture, sizeof bm, &bm) || steps_ <= 0) return;
  RECT r;
  GetRect(&r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // The wedge of this step, as a one-bit mask: black inside the wedge (and where the picture
  // itself is opaque), white elsewhere.
  HBITMAP sector = CreateBitmap(w, h, 1, 1, nullptr);
  HDC maskDc = CreateCompatibleDC(dc), pictureDc = CreateCompatibleDC(dc);
  HGDIOBJ oldMask = SelectObject(maskDc, sector), oldPicture = SelectObject(pictureDc, picture);
  const RECT all{0, 0, w, h};
  FillRect(maskDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The wedge is centred on am and reaches about half a step to each side. With 36 steps, frame 2
  // gives am = 20 and edges at 15 and 25. With more than 180 steps, the half-step divides down to
  // 0.
  const int am = frame * 360 / steps_, a0 = am - 180 / steps_, a1 = (frame + 1) * 360 / steps_ - 180 / steps_;
  // The wedge's edges run from radius radii_[0] to radii_[2], its tip sits at radii_[3] on the
  // middle angle, and the outline is closed by repeating the first point.
  const POINT polar[6] = {{radii_[0], a0}, {radii_[2], a0}, {radii_[3], am}, {radii_[2], a1}, {radii_[0], a1}, {radii_[0], a0}};
  const POINT toward = PolarToPoint(radii_[1], am + 180);
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The wedge and the picture's source window are shifted by the offset to a point at radius
  // radii_[1] opposite the wedge: the wedge by +dx, +dy and the source by -dx, -dy.
  const int dx = toward.x - centre.x, dy = toward.y - centre.y;
  POINT corners[6];
  for (int i = 0; i < 6; ++i) {
    const POINT p = PolarToPoint(polar[i].x, polar[i].y);
    corners[i] = POINT{p.x - r.left + dx, p.y - r.top + dy};
  }
  HGDIOBJ oldPen = SelectObject(maskDc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(maskDc, GetStockObject(BLACK_BRUSH));
  Polygon(maskDc, corners, 6);
  SelectObject(maskDc, oldBrush);
  SelectObject(maskDc, oldPen);
  // The source window is centred in the bitmap. A negative start is clipped by moving the
  // destination start to mx, my instead.
  int sx = (bm.bmWidth - w) / 2 - dx, sy = (std::abs(bm.bmHeight) - h) / 2 - dy, mx = 0, my = 0;
  if (sx < 0) mx = -sx, sx = 0;
  if (sy < 0) my = -sy, sy = 0;
  if (HBITMAP own = cache->GetMask(id)) {
    HDC ownDc = CreateCompatibleDC(dc);
    HGDIOBJ oldOwn = SelectObject(ownDc, own);
    // After the OR, the mask stays black only where both the wedge and the picture's own mask are
    // black.
    BitBlt(maskDc, mx, my, w - mx, h - my, ownDc, sx, sy, SRCPAINT);
    SelectObject(ownDc, oldOwn);
    DeleteDC(ownDc);
  }
  // The sector bitmap is deselected from maskDc before MaskBlt uses it as the mask.
  SelectObject(maskDc, oldMask);
  MaskBlt(dc, r.left + mx, r.top + my, w - mx, h - my, pictureDc, sx, sy, sector, mx, my, kSkinMaskRop);
  SelectObject(pictureDc, oldPicture);
  DeleteDC(pictureDc);
  DeleteDC(maskDc);
  DeleteObject(sector);
}

void CSkinDial::Draw(HWND, HDC dc) {
  if (!GetOwner() || !IsVisible()) return;
  // During a drag the tentative frame is shown, unless the dial has no value.
  const int frame = dragging_ && value_ != kSkinNoValue ? tentativeFrame_ : frame_;
  if (hands_ > 0) {
    DrawHands(dc, frame);
  } else {
    DrawPicture(dc, frame);
  }
}

void CSkinDial::Scale(int numX, int numY, int den) {
  region_.Scale(numX, numY, den);
  for (int i = 0; i < hands_; ++i) {
    handRegions_[i].Scale(numX, numY, den);
    // Pen widths and radii scale with the horizontal factor only. Solid pens are recreated at the
    // new width, and invisible pens are kept as they are.
    penWidths_[i] = ScaleBy(penWidths_[i], numX, den);
    if (pens_[i] && penColours_[i] != static_cast<COLORREF>(-1)) {
      DeleteObject(pens_[i]);
      pens_[i] = CreatePen(PS_SOLID, penWidths_[i], penColours_[i]);
    }
  }
  for (int& radius : radii_) radius = ScaleBy(radius, numX, den);
}
