// A stream's open, read from the network, on a thread of its own while the interface thread
// waits answering (answering_wait.h). A stream that gives the decoder nothing it can play within
// the bound fails as a bad entry does; a server that trickles junk cannot hold the player, and a
// close asked meanwhile ends the open at once. Either way the work is abandoned, so that its
// reads give up, and its thread is gone before anything it uses goes.
#pragma once
#include <windows.h>

#include <functional>

#include "core/common/answering_wait.h"
#include "core/interface/input_source.h"

// How long a stream may take to give its first frame or its headers, from the open on; and a
// document the player needs before it can play (a playlist behind a URL), whole.
constexpr DWORD kStreamOpenBoundMs = 8000;

// Runs `work` on a thread of its own, at most kStreamOpenBoundMs. kSignalled when it finished;
// otherwise `abandon` was called (from this thread, while `work` may still run) and the result is
// not to be used; kBound writes "`who`: the server gave no `what` within 8 s" to the debug output.
AnswerEnd RunAnswering(const std::function<void()>& work, const std::function<void()>& abandon, const char16_t* who,
                       const char16_t* what);

// The same for a decoder's open against `source`, which is abandoned when it ends otherwise.
AnswerEnd OpenAnswering(InputSource* source, const std::function<void()>& open, const char16_t* decoder,
                        const char16_t* what);
