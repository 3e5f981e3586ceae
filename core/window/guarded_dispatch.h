// One message of the main loop under the loop's exception guard: a fault while the message is
// handled is reported through the crash report with that message, and the loop goes on with
// the next one.
#pragma once
#include <windows.h>

// Translates and dispatches `msg` after `preTranslate` (none: straight on). FALSE after a fault.
BOOL DispatchGuarded(MSG* msg, BOOL (*preTranslate)(MSG* msg));
