// When the stylus did what a list is handling, for the holds the kit's lists measure: the time
// the device stamped on the press, not when the list's thread got round to it. A thread busy
// while the stylus was down still sees the hold the user made.
#pragma once
#include <windows.h>

// The time of the stylus message `hwnd` is handling at `client`: true when it came from the
// thread's queue, as GetMessagePos and GetMessageTime tell of it; false for one a program sent,
// which has no time of the stylus's own.
bool StylusTime(HWND hwnd, POINT client, DWORD* time);
