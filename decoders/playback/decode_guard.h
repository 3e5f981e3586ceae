// The decode threads' exception guard: the thread's work runs in a guarded region; a fault is
// reported through the player's crash report with the thread's step (as the last message),
// "Exception" goes to the debugger output and the thread ends without an end of stream. The item
// counts as failed: the main window gets its failed-play timer, which passes over it.
#pragma once
#include <windows.h>

#include <atomic>

// Runs body(step, argument): its result, or 0 after a fault. The step is 1 when the body starts,
// which stores in *step the stages (2 and on) it reaches; the report shows it.
using GuardedDecodeBody = DWORD (*)(std::atomic<int>* step, void* argument);
DWORD RunGuardedDecodeThread(HWND hostWindow, GuardedDecodeBody body, void* argument);
