// The three button kinds. The stylus rules are shared: the press posts 1238 once, sliding out
// and back in only changes the look, and the release inside the region is the click.
#include "skin_button.h"

#include <algorithm>

#include "skin.h"
#include "ui_cache.h"

void CSkinButton::SetBitmaps(int releasedId, int pressedId) {
  releasedId_ = releasedId;
  pressedId_ = pressedId;
}

void CSkinButton::SetGeometry(int destX, int destY, int width, int height, int releasedSrcX, int releasedSrcY,
                              int pressedSrcX, int pressedSrcY) {
  dest_ = CoordinatePoint(destX, destY);
  size_ = CoordinateSize(width, height);
  releasedSrc_ = CoordinatePoint(releasedSrcX, releasedSrcY);
  pressedSrc_ = CoordinatePoint(pressedSrcX, pressedSrcY);
}

// The rect is built from the destination and size, with right and bottom one past the last pixel.
void CSkinButton::GetRect(RECT* rect) { *rect = RECT{dest_.x, dest_.y, dest_.x + size_.cx, dest_.y + size_.cy}; }

// Nothing draws for an element with no owner or one that is hidden. The source is the picture's
// offset inside the cached bitmap.
void CSkinButton::DrawPicture(HDC dc, int id, POINT source) {
  if (GetOwner() && IsVisible()) DrawBitmap(dc, id, dest_.x, dest_.y, size_.cx, size_.cy, source.x, source.y);
}

void CSkinButton::Draw(HWND, HDC dc) {
  if (LooksPressed()) {
    DrawPicture(dc, pressedId_, pressedSrc_);
  } else {
    DrawPicture(dc, releasedId_, releasedSrc_);
  }
}

// Each axis has its own numerator over a shared denominator.
void CSkinButton::ScalePoint(POINT& p, int numX, int numY, int den) {
  p = POINT{ScaleBy(p.x, numX, den), ScaleBy(p.y, numY, den)};
}

void CSkinButton::Scale(int numX, int numY, int den) {
  ScalePoint(dest_, numX, numY, den);
  size_ = SIZE{ScaleBy(size_.cx, numX, den), ScaleBy(size_.cy, numY, den)};
  ScalePoint(releasedSrc_, numX, numY, den);
  ScalePoint(pressedSrc_, numX, numY, den);
  // The hit region is scaled along with the picture, so stylus hits keep matching what is drawn.
  region_.Scale(numX, numY, den);
}

LRESULT CSkinButton::SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == SKM_GETKIND) {
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(Kind());
    return 1;
  }
  // Any stylus message other than the move and the release is handled as the press in the final
  // branch below.
  if (msg < SKM_MOUSEMOVE || msg > SKM_RELEASE) return RootMessage(window, msg, wParam, lParam);
  const POINT at = SkinPointOf(lParam);
  const bool inside = HitTest(at.x, at.y);
  const bool before = pressed_;
  if (msg == SKM_RELEASE) {
    held_ = false;
    pressed_ = false;
    if (inside) {
      Activate();
    } else {
      Cancel(FALSE);
    }
  } else if (msg == SKM_MOUSEMOVE) {
    // Sliding only flips the look: leaving the region unpresses it, and returning presses it
    // again, with no notification.
    pressed_ = inside;
  } else {
    held_ = true;
    pressed_ = true;
    // A second press while already pressed posts nothing more.
    if (!before) Notify(SKN_PRESSED, 0);
  }
  // A change of look is handled here: the button repaints and returns 1 without calling
  // RootMessage. A release inside after a press, for example, returns 1 right after Activate.
  if (pressed_ != before) {
    Invalidate();
    return 1;
  }
  return RootMessage(window, msg, wParam, lParam);
}

void CSkinButton::Activate() { Notify(SKN_CLICKED, 0); }

// The button counts as masked when either of its pictures has a mask in UICache.
BOOL CSkinButton::ComputeValue() {
  UICache* cache = UICache::Get();
  return cache->GetMask(releasedId_) || cache->GetMask(pressedId_);
}

void CSkinOnOffButton::SetBitmaps4(int offReleased, int offPressed, int onReleased, int onPressed) {
  ids_[kOffReleased] = offReleased;
  ids_[kOffPressed] = offPressed;
  ids_[kOnReleased] = onReleased;
  ids_[kOnPressed] = onPressed;
}

void CSkinOnOffButton::SetGeometry12(int destX, int destY, int width, int height, int offReleasedX, int offReleasedY,
                                     int offPressedX, int offPressedY, int onReleasedX, int onReleasedY,
                                     int onPressedX, int onPressedY) {
  dest_ = CoordinatePoint(destX, destY);
  size_ = CoordinateSize(width, height);
  sources_[kOffReleased] = CoordinatePoint(offReleasedX, offReleasedY);
  sources_[kOffPressed] = CoordinatePoint(offPressedX, offPressedY);
  sources_[kOnReleased] = CoordinatePoint(onReleasedX, onReleasedY);
  sources_[kOnPressed] = CoordinatePoint(onPressedX, onPressedY);
}

void CSkinOnOffButton::Draw(HWND, HDC dc) {
  // Once the player has set the state under a held stylus, the pressed look is dropped.
  const bool pressedLook = !setWhileHeld_ && LooksPressed();
  const int which = on_ ? (pressedLook ? kOnPressed : kOnReleased) : (pressedLook ? kOffPressed : kOffReleased);
  DrawPicture(dc, ids_[which], sources_[which]);
}

void CSkinOnOffButton::Scale(int numX, int numY, int den) {
  CSkinButton::Scale(numX, numY, den);
  for (POINT& p : sources_) ScalePoint(p, numX, numY, den);
}

void CSkinOnOffButton::Activate() {
  // A state set while the stylus was held is reported as it stands, not toggled again.
  if (!setWhileHeld_) on_ = !on_;
  Notify(SKN_TOGGLED, on_ ? 1 : 0);
}

void CSkinOnOffButton::SetOn(BOOL flag) {
  // The player changed the state under a held stylus: the click that follows reports it as is.
  if (held_) {
    Invalidate();
    Sleep(17);
    setWhileHeld_ = true;
  }
  // The flag is normalised to a bool, and the button repaints only when its state actually
  // changes.
  if (on_ != (flag != 0)) {
    on_ = flag != 0;
    Invalidate();
  }
}

BOOL CSkinOnOffButton::ComputeValue() {
  UICache* cache = UICache::Get();
  return std::any_of(std::begin(ids_), std::end(ids_), [cache](int id) { return cache->GetMask(id) != nullptr; });
}

CSkinCountButton::CSkinCountButton(CSkin* owner, int states)
    : CSkinButton(owner), states_(std::clamp(states, 0, kMaxStates)) {}

void CSkinCountButton::SetBitmaps(const int* ids) {
  // Exactly 2 × states_ ids are read, so the caller must supply that many.
  if (ids) std::copy(ids, ids + 2 * states_, ids_);
}

void CSkinCountButton::SetGeometry4(int destX, int destY, int width, int height) {
  dest_ = CoordinatePoint(destX, destY);
  size_ = CoordinateSize(width, height);
}

void CSkinCountButton::SetSourcePoints(const POINT* points) {
  if (points)
    std::transform(points, points + 2 * states_, sources_, [](POINT p) { return CoordinatePoint(p.x, p.y); });
}

BOOL CSkinCountButton::SetIndex(int index) {
  // An index out of range is refused and leaves the button as it was.
  if (index < 0 || index >= states_) return FALSE;
  if (index != index_) {
    index_ = index;
    Invalidate();
  }
  return TRUE;
}

void CSkinCountButton::Draw(HWND, HDC dc) {
  if (states_ == 0) return;
  // State n keeps its released picture at entry 2n and its pressed picture at 2n + 1. Index 3
  // pressed, for example, uses entry 7.
  const int entry = 2 * index_ + (LooksPressed() ? 1 : 0);
  DrawPicture(dc, ids_[entry], sources_[entry]);
}

void CSkinCountButton::Scale(int numX, int numY, int den) {
  CSkinButton::Scale(numX, numY, den);
  for (POINT& p : sources_) ScalePoint(p, numX, numY, den);
}

BOOL CSkinCountButton::ComputeValue() {
  UICache* cache = UICache::Get();
  return std::any_of(ids_, ids_ + 2 * states_, [cache](int id) { return cache->GetMask(id) != nullptr; });
}

int RatingFrame(int rating, int frames) {
  // Rating 60 gives 60 / 25 + 1 = 3, and any negative rating gives 0. With 4 frames, rating 99 is
  // clamped from 5 to 3. With 0 frames every rating gives 0.
  const int frame = rating == 99 ? 5 : rating <= 0 ? 0 : rating / 25 + 1;
  return std::clamp(frame, 0, std::max(frames - 1, 0));
}
