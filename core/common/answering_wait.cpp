// The answering wait (see answering_wait.h). Posted messages wake it only so that a close posted
// to the program's window (a signal's, a task list's) is taken as one sent would be; every other
// posted message stays queued, in its order, for the program's loop.
#include "core/common/answering_wait.h"

#include "core/common/deferred_close.h"

AnswerEnd WaitAnswering(HANDLE handle, DWORD ms) {
  const InterfaceStep step;
  if (ms == INFINITE) ms = 0;
  const DWORD count = handle ? 1 : 0;
  const DWORD start = GetTickCount();
  for (;;) {
    TakePostedClose();
    if (CloseWaitsForLoop()) return AnswerEnd::kClosing;
    const DWORD spent = GetTickCount() - start;
    const DWORD left = ms > spent ? ms - spent : 0;
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, handle ? &handle : nullptr, left,
                                                   QS_PAINT | QS_SENDMESSAGE | QS_POSTMESSAGE, 0);
    if (count && woke == WAIT_OBJECT_0) return AnswerEnd::kSignalled;
    if (woke != WAIT_OBJECT_0 + count) return AnswerEnd::kBound;  // the time, or a wait that failed
    MSG message;  // the sent ones are taken by the look itself
    while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
    if (left == 0) {
      TakePostedClose();
      return CloseWaitsForLoop() ? AnswerEnd::kClosing : AnswerEnd::kBound;
    }
  }
}
