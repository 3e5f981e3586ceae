// The bounded end of a thread (see thread_end.h).
#include "core/common/thread_end.h"

#include <algorithm>

namespace {

// A null `who` prints as "thread".
void SayOfThreadEnd(const char16_t* who, const char16_t* what) {
  WCHAR line[160];
  wsprintfW(line, u"%s: %s\r\n", who ? who : u"thread", what);
  OutputDebugStringW(line);
}

// The wait itself, serving sends when asked: a send to this thread is served by the look.
bool GoneWithin(HANDLE thread, DWORD ms, ThreadEndWait how) {
  if (how == ThreadEndWait::kPlain) return WaitForSingleObject(thread, ms) == WAIT_OBJECT_0;
  const DWORD start = GetTickCount();
  for (;;) {
    // Unsigned arithmetic still gives the elapsed time across a tick-count wrap, and once that
    // time passes the bound, left is 0 (ms 500, spent 620 gives 0).
    const DWORD spent = GetTickCount() - start;
    const DWORD left = ms > spent ? ms - spent : 0;
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &thread, left, QS_SENDMESSAGE, 0);
    if (woke == WAIT_OBJECT_0) return true;
    // A timeout, a failure, or a send that woke the wait with no time left ends the loop; a last
    // zero-length look still counts a thread that ended just then.
    if (woke != WAIT_OBJECT_0 + 1 || left == 0) return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    MSG message;
    // Peeking dispatches the messages sent to this thread and leaves posted ones queued; then the
    // wait resumes for the time left.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  }
}

}  // namespace

bool EndThreadWithin(HANDLE thread, DWORD graceMs, const char16_t* who, ThreadEndWait how) {
  if (!thread) return true;
  // With these constants a plain grace is cut to 2000 ms, leaving room for the end wait.
  if (how == ThreadEndWait::kPlain) graceMs = std::min(graceMs, kPlainEndMostMs - kEndedThreadWaitMs);
  if (GoneWithin(thread, graceMs, how)) return true;
  SayOfThreadEnd(who, u"the thread did not end and is ended");
  TerminateThread(thread, 0);
  if (GoneWithin(thread, kEndedThreadWaitMs, how)) return true;
  SayOfThreadEnd(who, u"the ended thread is still there; what it uses is left to it");
  return false;
}
