// When the stylus did what a control is handling, for the gestures that measure a hold: the time
// the device stamped on the stylus event, not the time the program got round to it. A program
// busy while the stylus went down, or whose release waited in its queue behind a late hold
// timer, still sees the hold the user made.
#pragma once
#include <windows.h>

namespace zb::wm {

// The time of the stylus message `hwnd` is handling: true when the last message this thread
// took from its queue is `message` for `hwnd` (WM_LBUTTONDOWN stands for a double click's press
// too); false for one a program sent or called, which has no time of the stylus's own.
bool TakenStylusTime(HWND hwnd, UINT message, DWORD* time);

}  // namespace zb::wm
