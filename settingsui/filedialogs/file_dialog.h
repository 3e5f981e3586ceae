// The Open, Save As and Rename/Move dialog: a name box, a type box, a folder box and the list of
// the current folder, over the caller's OPENFILENAME (see file_dialog_state.h for its state).
#pragma once
#include <windows.h>

#include "settingsui/filedialogs/file_dialog_state.h"

// Menu commands of a multi-selection.
enum FileDialogCommands { IDM_FD_ADDTORESULTS = 201, IDM_FD_SELECTMANY = 202, IDM_FD_INVERT = 203 };

INT_PTR CALLBACK FileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shared by the dialog's parts (file_dialog_accept.cpp).
void RefreshFileDialog(HWND window, FileDialogState& state, LPARAM how);
void OnFileDialogOk(HWND window, FileDialogState& state);
void AddCheckedFiles(HWND window, FileDialogState& state);
void WriteMultiSelection(HWND window, FileDialogState& state);
// The name box's text without its extension when the pattern is that extension's single mask.
void ShowNameInBox(HWND window, const FileDialogState& state, LPCWSTR name);
