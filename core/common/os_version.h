// The system's major version, which decides how the player talks to the shell and the phone
// (before 4, 4, 5 and later differ); 0 when the system does not say.
#pragma once
#include <windows.h>

DWORD OsMajorVersion();
