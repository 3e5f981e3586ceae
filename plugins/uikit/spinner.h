// Ordinary dialog templates adapted to the device at run time: drop-down combo boxes turned into
// a list box with an up-down spinner (the combo box stays the owner of the data), a focus ring for
// track bars on older systems, and controls moved to another template's layout.
#pragma once
#include <windows.h>

// A converted combo box's companions, by the combo box's id.
#define KIT_SPINNER_LIST_OFFSET 16383
#define KIT_SPINNER_UPDOWN_OFFSET 20383

int ConvertDialogControls(HWND dialog, DWORD flags, const int* excludedIds, int count);
LRESULT CALLBACK ConvertedComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SpinnerListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackbarFocusProc(HWND trackbar, UINT message, WPARAM wParam, LPARAM lParam);
// Whether `child` is the list box or the arrows of one of `dialog`'s converted combo boxes.
bool IsSpinnerPart(HWND dialog, HWND child);
// A converted combo box's spinner laid out again for the combo's present place: the arrows at its
// right end, the list box and the combo's shown part up to them. Nothing for an unconverted one.
void FitSpinner(HWND dialog, HWND combo);

// RelayoutDialog's flags.
#define KIT_RELAYOUT_MATCH_UNNAMED 0x01
#define KIT_RELAYOUT_SPECIAL_ID 0x02
#define KIT_RELAYOUT_BUTTON_STYLE 0x04
#define KIT_RELAYOUT_POSITION_OVER_TEXT 0x10
#define KIT_RELAYOUT_STATIC_TEXT 0x20
#define KIT_RELAYOUT_FONT 0x80

BOOL RelayoutDialog(HINSTANCE module, HWND dialog, LPCWSTR templateName, DWORD flags, int specialId);
