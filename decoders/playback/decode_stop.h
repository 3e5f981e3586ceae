// The end of a decode thread at a stop. Stop runs on the interface thread, and the decode thread
// may be waiting in a read that a stalled server never answers: the read is abandoned, so that it
// returns at once, and the wait for the thread has a bound (thread_end.h).
#pragma once
#include <windows.h>

#include "core/interface/input_source.h"

// How long a stop waits for a thread whose read was abandoned: it looks at its stop flag within a
// poll of its waits; one still running after this is stuck where it cannot look.
constexpr DWORD kDecodeStopWaitMs = 2000;  // within a plain wait's bound (thread_end.h)

// Ends *thread, whose stop flag the caller has already raised: the flag first, so that a read the
// abandon cuts short is taken for the stop and never for the stream's end. Abandons `source`,
// waits, and ends a thread still there as the last resort (the layer ends it at its next wait or
// sleep, which every decode thread's poll reaches). Closes and clears the handle. True when the
// thread is gone, so that what it used may go; false when it is stuck beyond reach, and the
// source and whatever else it reads must stay.
bool EndDecodeThread(HANDLE* thread, InputSource* source, const char16_t* decoder);
