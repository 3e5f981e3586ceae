// Kernel functions the device declares apart from the Win32 set: Random.
#pragma once
#include "windef.h"

extern "C" {

// A pseudo-random 32-bit number, different in every process.
DWORD Random();

}  // extern "C"
