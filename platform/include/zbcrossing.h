// The messages a window class takes from other processes. A message that another program sends or
// posts reaches a window's procedure only when the window's class declared it here, at its
// registration, or when it is one that the system sends every program's windows (WM_NULL, the text
// queries, WM_SETTINGCHANGE, WM_HELP); anything else from another process is refused, and a sender
// waiting for its answer gets 0 and ERROR_ACCESS_DENIED. Beyond that the receiver decides by what
// it can check itself: a control takes only what reads it, a dialog only the shell bar's IDOK and
// IDCANCEL, WM_CLOSE reaches only a window a task list shows, a move, size or enabling only as
// what the window now is, and a post to a thread nothing. Refusals are logged, the first of each
// kind and then a count. Usage, beside the class's registration:
//   static const ZB_CROSSING kFromOtherPrograms[] = {{WM_COPYDATA, ZBCROSS_COPIED}, {1428, ZBCROSS_CHECKED}};
//   ZbRegisterClassW(&wc, kFromOtherPrograms);
#pragma once
#include "winuser.h"

// How a declared message's parameters cross.
#define ZBCROSS_VALUES 1   // plain numbers, never taken as addresses of this process
#define ZBCROSS_CHECKED 2  // numbers the procedure checks before it takes one as its own (a buffer it handed out)
#define ZBCROSS_COPIED 3   // memory the window system carries as a copy (WM_COPYDATA, a system message's text)

typedef struct ZB_CROSSING {
  UINT message;
  UINT how;  // ZBCROSS_
} ZB_CROSSING;

#ifdef __cplusplus
extern "C" {
#endif

// RegisterClassW with the class's messages from other processes. Fails (ERROR_INVALID_PARAMETER)
// when a message is declared in a way the window system cannot carry it: COPIED for a message of
// plain numbers, or VALUES or CHECKED for one that points at memory.
ATOM ZbRegisterClassW(const WNDCLASSW* wc, const ZB_CROSSING* crossing, UINT count);

#ifdef __cplusplus
}

template <UINT N>
inline ATOM ZbRegisterClassW(const WNDCLASSW* wc, const ZB_CROSSING (&crossing)[N]) {
  return ZbRegisterClassW(wc, crossing, N);
}
#endif
