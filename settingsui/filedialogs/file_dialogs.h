// Where the player asks the user for a file or a folder: these entry functions fill an
// OPENFILENAME record and run the program's own dialogs on it (never the platform's). Buffers
// hold MAX_PATH characters unless said otherwise; results are non-zero when the user confirmed.
#pragma once
#include <commdlg.h>
#include <windows.h>

// Zeroes the record, then sets its size, the owner, the program's instance and MAX_PATH for
// the file and file-title buffer sizes.
void InitOpenFileName(HWND owner, OPENFILENAMEW* record);
// One existing file; the buffer holds the chosen path, and is cleared on cancel.
BOOL OpenFileDialog(HWND owner, LPWSTR path, LPCWSTR title, LPCWSTR filter);
// Several files: *out receives a new buffer (free it with delete[]) holding NUL-terminated paths
// ended by an empty string; null and 0 on cancel, or when the list could not be kept whole.
BOOL OpenFilesDialog(HWND owner, LPWSTR* out, LPCWSTR title, LPCWSTR filter);
// The hook of OpenFilesDialog: grows the record's buffer when the dialog asks (FDN_GROWBUFFER).
UINT_PTR CALLBACK GrowFileBufferHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A name to save under, asking before an existing file is replaced.
BOOL SaveFileDialog(HWND owner, LPWSTR path, LPCWSTR title, LPCWSTR filter);
// Renames or moves the file `path` names; the buffer then holds the new path. 0 for no path,
// on cancel, or when the move failed (the file stays where it was).
BOOL RenameMoveFileDialog(HWND owner, LPWSTR path, LPCWSTR title);
// A folder: the buffer holds the initial folder and receives the chosen one.
BOOL BrowseFolderDialog(HWND owner, LPWSTR path, LPCWSTR title);
