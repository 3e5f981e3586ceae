// A stream's open, read from the network, on a thread of its own while the interface thread
// waits answering (answering_wait.h). A stream that gives the decoder nothing it can play within
// the bound fails as a bad entry does; a server that trickles junk cannot hold the player, and a
// close asked meanwhile ends the open at once. Either way the source is abandoned, so that its
// reads give up, and the open's thread is gone before anything it uses goes.
#pragma once
#include <windows.h>

#include <functional>

#include "core/common/answering_wait.h"
#include "core/interface/input_source.h"

// How long a stream may take to give its first frame or its headers, from the open on.
constexpr DWORD kStreamOpenBoundMs = 8000;

// Runs `open` on a thread of its own against `source`, at most kStreamOpenBoundMs. kSignalled
// when it finished; otherwise it was abandoned (kBound writes "`decoder`: the stream gave no
// `what` within 8 s" to the debug output) and its result is not to be used.
AnswerEnd OpenAnswering(InputSource* source, const std::function<void()>& open, const char16_t* decoder,
                        const char16_t* what);
