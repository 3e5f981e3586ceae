// What a thread's windows leave behind when they go without being destroyed: its program ended,
// killed or not, and the layer freed them. The screen is the device's: the living windows they
// covered draw that part again, and the navigation bar, when it was among them, is made again by
// a living program that uses the shell, since a bar's last picture is no bar.
#pragma once
#include <windows.h>

#include "gwes/windows/wm_segment.h"

namespace zb::wm {

// The class of the device's navigation bar, along the top of the screen.
inline constexpr char16_t kNavigationBarClass[] = u"HHTaskBar";

// What a queue's windows show: the screen area its shown top-level windows cover, and whether the
// navigation bar is one of its windows, shown or hidden. The caller holds the segment lock.
struct Shows {
  RECT area{0, 0, 0, 0};
  bool bar = false;
};
Shows WhatTheQueueShows(Segment& s, uint32_t q);

// Once a queue's windows are freed: tells each top-level window left under `left.area` to draw
// that part again and, when the bar went, one thread of each program that shows a window to make
// it again. The caller holds the segment lock.
void TellTheLiving(Segment& s, const Shows& left);

// The shell's: how this process makes the bar again (on a thread that shows a window), called
// when the device's bar went with its program; the first program to get there makes it.
void OnNavigationBarGone(void (*remake)());
void RemakeNavigationBar();

}  // namespace zb::wm
