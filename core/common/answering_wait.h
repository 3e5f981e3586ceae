// A wait on the main window's thread that leaves the window answering: messages other programs
// send to the thread's windows, and its paints, are taken while it lasts. A decoder's Play runs on
// that thread and may wait there, for a scan's thread or for the last song's sound to play out.
#pragma once
#include <windows.h>

// Waits up to `ms` (INFINITE for no bound) for `handle`, or only for the time when it is null;
// true once the handle is signalled.
inline bool WaitAnswering(HANDLE handle, DWORD ms) {
  const DWORD count = handle ? 1 : 0;
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    const DWORD left = ms == INFINITE ? INFINITE : ms > spent ? ms - spent : 0;
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, handle ? &handle : nullptr, left, QS_PAINT | QS_SENDMESSAGE, 0);
    if (woke != WAIT_OBJECT_0 + count) return count && woke == WAIT_OBJECT_0;
    MSG message;  // the sent ones are taken by the look itself
    while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
    if (left == 0) return false;
  }
}
