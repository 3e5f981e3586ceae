// Tap-and-hold in the list and tree views: a press held still for a second becomes the shell's
// context-menu gesture. The parent is asked first (NM_RECOGNIZEGESTURE, which it may refuse) and
// then told GN_CONTEXTMENU with the point on the screen; the release after it clicks nothing.
// The second is the stylus's own, from the time the device stamped on the press to the time of
// the release or move that ends it: a view whose thread was busy meanwhile (the press taken late,
// or the release queued before the hold's timer came due) still sees the hold the user made.
#pragma once
#include <aygshell.h>

namespace zb::cc {

class HoldGesture {
 public:
  static constexpr UINT_PTR kTimer = 0x7E11;
  static constexpr UINT kDelay = 1000;

  void Press(HWND hwnd, POINT client);
  // On WM_MOUSEMOVE: a move beyond a finger's drift ends the hold. True when the stylus had
  // already been held for the whole delay before it moved: the hold is recognised (the caller
  // then tells the parent with Notify).
  bool Move(HWND hwnd, POINT client);
  // On WM_LBUTTONUP: true when the stylus was held for the whole delay before it let go and the
  // hold was not recognised yet (the caller tells the parent with Notify); the hold ends anyway.
  bool Release(HWND hwnd);
  void Cancel(HWND hwnd);
  // On WM_TIMER: true when this was the hold's timer and the hold was recognised (the caller
  // then tells the parent with Notify).
  bool Timer(HWND hwnd, UINT_PTR id);
  // The gesture's notifications for `item`; false when the parent refused it.
  bool Notify(HWND hwnd, DWORD item);
  POINT at() const { return at_; }
  bool fired() const { return fired_; }
  void Reset() { fired_ = false; }

 private:
  // Whether the stylus message being handled came the whole delay after the press.
  bool HeldThrough(HWND hwnd, UINT message) const;
  bool Fire(HWND hwnd);

  bool armed_ = false;
  bool fired_ = false;
  bool stamped_ = false;  // the press came from the stylus, with its time
  DWORD pressTime_ = 0;
  POINT at_{0, 0};
};

}  // namespace zb::cc
