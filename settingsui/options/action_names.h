// The names of the player's button actions, as the Buttons page lists them; codes from 33 on are
// the plug-ins' registered actions, named by the core.
#pragma once
#include <windows.h>

// TRUE with the action's name in `out` (at least 128 characters); FALSE when the code has none.
BOOL GetActionDisplayName(int code, LPWSTR out);
