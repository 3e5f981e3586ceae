// The file dialog's list: the current folder's subfolders, "(Up)" or "Network", and the files
// that match the current pattern, with Name, Size and Date columns sorted by the sort mode.
#pragma once
#include <windows.h>

#include "settingsui/filedialogs/file_dialog_state.h"

// Lists the folder the file buffer names (see the file's comment); the buffer is left holding
// the folder without a trailing "\" (the root as "\").
void FillFileList(HWND list, FileDialogState& state);
// The size and date columns as wide as the texts they hold now, the name column all the rest of
// the list's width: a name is cut only where the row has no more room.
void FitFileListColumns(HWND list);
void SortFileList(HWND list, FileDialogState& state);
// Shows the sort mode's arrow beside its column's heading.
void UpdateSortArrows(HWND header, const FileDialogState& state);
// The two arrow images (up, down) the headings show; the state keeps the list.
void MakeSortArrows(HWND header, FileDialogState& state);
// The entry a list item stands for, or null.
const FileDialogEntry* EntryOfItem(HWND list, const FileDialogState& state, int item);
// Whether an entry is to be opened as a folder: a folder, "(Up)", "Network", a folder shortcut.
bool IsFolderEntry(const FileDialogEntry& entry);
// The full path of a list item, as the dialog opens it (JoinFolderAndName); FALSE when it fails.
BOOL ItemPath(HWND list, const FileDialogState& state, int item, LPWSTR out);
