// A wait on the main window's thread that leaves the window answering: messages other programs
// send to the thread's windows, and its paints, are taken while it lasts. A decoder's Play runs on
// that thread and may wait there, for a stream's open or for the last song's sound to play out.
// Every such wait has a bound, and ends at once when the program is asked to close: the close
// waits for the program's loop (deferred_close.h), and the wait's caller is what it waits for.
#pragma once
#include <windows.h>

enum class AnswerEnd {
  kSignalled,  // the handle was signalled
  kBound,      // the time ran out (or, with no handle, was all waited)
  kClosing,    // the program was asked to close
};

// Waits up to `ms` (a bound: INFINITE is taken as none given and ends at once) for `handle`, or
// only for the time when it is null.
AnswerEnd WaitAnswering(HANDLE handle, DWORD ms);
