// Dialog set-up for the device: the shell's initialisation with the kit's conversions, dialogs
// run from resources, the input method kept in step with the focus, and list views whose Up and
// Down keys leave them at their ends.
#pragma once
#include <windows.h>
#include <aygshell.h>

// SHINITDLGINFO::dwFlags: leave the dialog's combo boxes and track bars as they are.
#define KIT_SHIDIF_NO_CONVERSION 0x01000000

BOOL InitDialogKit(SHINITDLGINFO* record);
INT_PTR DialogBoxFromResource(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM parameter);

// The template's rows span the width it was drawn for. On the screen the dialog fills (another
// size, or turned), each row that starts near the left edge and reaches past the middle is
// stretched to the same margin on the right; a combo keeps its field's height, and a spinner's
// list box and arrows go with their combo box.
// Call at the dialog's WM_SIZE.
void SpanDialogRows(HWND dialog);

// Call from an edit-like control's procedure; see dialog_kit.cpp.
LRESULT ImeFocusHelper(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD mode);
DWORD GetSavedInputMode();

void SubclassListViewKeys(HWND list);
LRESULT CALLBACK ListViewKeysProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// An empty callback.
BOOL ReturnTrue();
// The shell's ordinal 65 with four arguments passed through; always 1.
BOOL ShellOrdinal65(HWND window, DWORD a, DWORD b, DWORD c);
