// The device's screen turned as its own rotation turns it (the turn every room's tests share),
// and where the shell puts a full-screen dialog on the screen as it is now.
#pragma once
#include <windows.h>

#include "testing/screen_turn.h"

namespace zb::testing {

// The work area less the soft-key bar at the screen's foot (as high as the navigation bar).
inline RECT FullScreenDialogPlace() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return RECT{0, work.top, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - work.top};
}

}  // namespace zb::testing
