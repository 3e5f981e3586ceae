// Kernel functions the device declares apart from the Win32 set: Random and the caller's process.
#pragma once
#include "windef.h"

extern "C" {

// A pseudo-random 32-bit number, different in every process.
DWORD Random();

// The id of the process on whose behalf this thread runs: inside a window procedure serving a
// message that another process sent or posted, that process; otherwise this one. (The window
// manager knows the sender, so gwes answers it.)
DWORD GetCallerVMProcessId();

}  // extern "C"
