// Touch handling for the platform's own report-style list views: tap to activate, tap-and-hold,
// horizontal swipes, and dragging the list with the finger followed by a momentum fling drawn at
// pixel offsets. One list view of the library can fling at a time.
#pragma once
#include <windows.h>
#include <aygshell.h>

// The touch notifications sent to the list's parent as WM_NOTIFY codes.
enum : UINT {
  KIT_TOUCH_HOLD = 1000,         // the hold completed
  KIT_TOUCH_HOLD_PROGRESS = 1001, // the hold goes on (every 250 ms); non-zero cancels it
  KIT_TOUCH_SWIPE_LEFT = 1002,
  KIT_TOUCH_SWIPE_RIGHT = 1003,
  KIT_TOUCH_PRESS_CANCELLED = 1004,
};
// RecogniseHold's own flag: send KIT_TOUCH_HOLD_PROGRESS while the hold goes on.
#define KIT_SHRG_PROGRESS 0x100000

void InstallListViewTouch(HWND list);
void RemoveListViewTouch(HWND list);
LRESULT CALLBACK ListViewTouchProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListViewFlingProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// Starts a fling of `list` from the press at (startX, pressY) on `item`; only when none runs and
// the list has a vertical scroll bar. TRUE when started.
BOOL StartListViewFling(HWND parent, HWND list, int item, int startX, int pressY);
// Settles a running fling on whole rows and ends it.
void StopListViewFling(HWND parent, HWND list);
// TRUE while a fling of some list view of the library runs.
BOOL IsListViewFlinging();

// Tap-and-hold: KIT_TOUCH_HOLD once the press was held (1000 ms, 2000 with SHRG_LONGDELAY) within
// `threshold` pixels, else 0 (released, moved away, or cancelled by the parent).
DWORD RecogniseHold(SHRGINFO* record, int threshold, int item);

// The horizontal swipe of a press that went down at `downX` and is now at `x` on a list
// `width` pixels wide: KIT_TOUCH_SWIPE_LEFT, KIT_TOUCH_SWIPE_RIGHT or 0.
UINT SwipeCode(int downX, int x, int width);
// Signed distance moved in one direction and when that direction began: a step of the same sign
// adds to it, a step the other way (or the first step) starts it again.
struct TouchDistance {
  int distance = 0;
  DWORD since = 0;
  void Add(int dy, DWORD now);
};
