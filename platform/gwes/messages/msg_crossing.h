// What another process may send or post into a window's procedure (zbcrossing.h): the messages
// the window's class declared at its registration, the few the system sends every program's
// windows, and for the layer's controls their own messages that only read them. The receiver
// decides from what it can check itself (its own classes, the window's own state, what its own
// process asked the shell for), so the rule holds whatever the sender did or claims. Refusals are
// logged with a bound on their rate: the first of each kind, then a count now and then.
#pragma once
#include <cstdint>
#include <zbcrossing.h>

#include "gwes/windows/wm_session.h"

namespace zb::wm {

// Whether a declaration can be kept as it stands: each message carried as the layer can carry it.
bool ValidCrossing(const ZB_CROSSING* crossing, UINT count);

// A message that came from process `fromPid` (not this one).
struct Foreign {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int32_t fromPid;
};

// Whether `m` may reach `window`'s procedure; a refusal is counted for the debug log.
bool TakesFromOtherProcess(const Window& window, const Foreign& m);

// A message another process posted to a thread of this one rather than to a window: never taken
// (WM_QUIT included), counted like any refusal.
void RefuseThreadPost(const Foreign& m);

// The shell's tray tells `owner` of a tap on its icon with `message`, from whichever program shows
// the bar: this process's own Shell_NotifyIcon call records that the window takes it (a tap's
// down and up, nothing else). Handles are never reused, so a gone window's record stays harmless.
void TakeShellCallback(HWND owner, UINT message);

}  // namespace zb::wm
