// A stream's open, read from the network, on a thread of its own while the interface thread
// waits answering (answering_wait.h). A stream that gives the decoder nothing it can play within
// the bound fails as a bad entry does; a server that trickles junk cannot hold the player, and a
// close asked meanwhile ends the open at once. Either way the work is abandoned, so that its
// reads give up, and its thread is ended by the shared rule (thread_end.h). The work owns what it
// uses (held by value or shared): a thread stuck beyond reach keeps it, and its caller returns.
#pragma once
#include <windows.h>

#include <functional>

#include "core/common/answering_wait.h"
#include "core/interface/input_source.h"

// How long a stream may take to give its first frame or its headers, from the open on; and a
// document the player needs before it can play (a playlist behind a URL), whole.
constexpr DWORD kStreamOpenBoundMs = 8000;
// Abandoned work's reads give up within a step of their waits; a thread still there after this
// is stuck where it cannot look, and is ended.
constexpr DWORD kAbandonedWaitMs = 2000;  // within a plain wait's bound (thread_end.h)

// Runs `work` on a thread of its own, at most kStreamOpenBoundMs. kSignalled when it finished;
// otherwise `abandon` was called (from this thread, while `work` may still run) and the result is
// not to be used; kBound writes "`who`: the server gave no `what` within 8 s" to the debug output.
// `work` and `abandon` are kept alive by the thread as well: neither may refer to the caller's
// frame. When the thread outlived even its end, *left (if given) is its handle, the caller's to
// close: what the work uses (a source, a file) must stay as it is until the thread is gone.
// Otherwise *left is null.
AnswerEnd RunAnswering(std::function<void()> work, std::function<void()> abandon, const char16_t* who,
                       const char16_t* what, HANDLE* left = nullptr);

// The same for a decoder's open against `source`, which is abandoned when it ends otherwise.
AnswerEnd OpenAnswering(InputSource* source, std::function<void()> open, const char16_t* decoder, const char16_t* what,
                        HANDLE* left = nullptr);
