// A plug-in's full-screen dialog open while the screen turns, for tests that run it modally and
// look at it from a timer on its thread: read upright, turned and upright again.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>

#include "platform/testing/screen_turn.h"

namespace zb::testing {

// Calls `read` upright, turned to landscape and turned back, the thread's messages handled after
// each turn.
template <class Read>
void ReadAcrossATurn(Read read) {
  read();
  for (DWORD orientation : {DMDO_90, DMDO_0}) {
    EXPECT_EQ(TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    read();
  }
}

// Where the control `id` lies in its dialog's client area.
inline RECT PlaceInDialog(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Expects each of `rows` to span a dialog `width` wide, with the same margin at either side.
inline void ExpectRowsSpan(int width, std::initializer_list<RECT> rows) {
  for (const RECT& r : rows) {
    EXPECT_GT(r.left, 0);
    EXPECT_EQ(r.right, width - r.left) << "the row spans the dialog";
  }
}

}  // namespace zb::testing
