// The equaliser window: a full-screen dialog of eleven track bars (the preamp, then the ten
// bands), "Enabled" and "Reset" in its menu, Done and Cancel. It edits the caller's copies: the
// on/off word changes at each "Enabled"; the values only at Done, and only for the rows moved.
#pragma once
#include <windows.h>

// values: the preamp, then the bands 60 Hz .. 16 kHz, each 0..63 with 31 flat. TRUE on Done.
BOOL ShowEqualizerDialog(HWND owner, DWORD* onOff, signed char values[11]);
INT_PTR CALLBACK EqualizerDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

enum EqualizerIds { IDC_EQ_FIRST_BAR = 1002, IDM_EQ_ENABLED = 1000, IDM_EQ_RESET = 1001 };
// A track bar's position for a value, and the value Done stores for a position.
inline int EqPositionOf(int value) { return 10 - value / 6; }
inline signed char EqValueOf(int position) { return static_cast<signed char>(61 - 6 * position); }
