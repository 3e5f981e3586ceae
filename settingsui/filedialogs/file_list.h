// The file dialog's list: the current folder's subfolders, "(Up)" or "Network", and the files
// that match the current pattern, with Name, Size and Date columns sorted by the sort mode.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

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
// A listed name as the list and the name box show it: as the user wrote it, where the device's
// names hold stand-ins for the characters they refuse.
std::u16string ShownEntryName(LPCWSTR name);
// A listed name as the name box shows it: as ShownEntryName, without the extension that the one
// mask of the dialog's pattern gives every name.
std::u16string BoxedName(const FileDialogState& state, LPCWSTR name);
// The device's own name, of `names`, that shows as `shown` (as ShownEntryName gives it, or as
// `alsoShown` does where given), letters' case aside; `shown` itself when none does, as a name the
// user typed. What a list, a box or a tree shows is never taken as the name on the device.
std::u16string DeviceNameShownAs(const std::u16string& shown, const std::vector<std::u16string>& names,
                                 const std::function<std::u16string(LPCWSTR)>& alsoShown = nullptr);
// The name `typed` stands for: a listed entry's own name when the text is that entry as shown
// (with or without the extension the box leaves out), else the text as typed.
std::u16string NameOfTyped(const FileDialogState& state, const std::u16string& typed);
// The full path of a list item, as the dialog opens it (JoinFolderAndName); FALSE when it fails.
BOOL ItemPath(HWND list, const FileDialogState& state, int item, LPWSTR out);
