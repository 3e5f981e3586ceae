// The folder dialog: the device's folders as a tree from the root "\", with "New Folder" and
// renaming in place. Its state is the file dialogs' (file_dialog_state.h); the request's folder
// buffer holds the initial folder and receives the chosen one, ending in "\".
#pragma once
#include <commctrl.h>
#include <windows.h>

#include "settingsui/filedialogs/file_dialog_state.h"

INT_PTR CALLBACK BrowseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The item's full path: "\" then each name from the root down, each followed by "\".
void GetTreeItemPath(HWND tree, HTREEITEM item, LPWSTR out);
// Opens and selects the folders of the state's buffer from the root down, as far as they exist.
void SelectTreePath(HWND tree, FileDialogState& state);
// Counts the subfolders of `folder` (ending in "\") and, with `insert`, adds them below `item`,
// sorted; under the root "Network" counts too. Without `insert` it stops at the first.
int FillTreeFolder(HWND tree, LPCWSTR folder, HTREEITEM item, bool insert);
