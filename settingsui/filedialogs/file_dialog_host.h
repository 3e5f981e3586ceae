// The modal host of the program's own file and folder dialogs: the dialog's template is the one
// page of a property sheet owned by the caller's window. The page hands every message to the
// dialog procedure; OK and Cancel end the sheet unless the procedure refuses them.
#pragma once
#include <windows.h>

#include "settingsui/filedialogs/file_dialog_state.h"

// Runs the dialog on a prepared state (step 2 onwards of the run): TRUE when left through OK.
BOOL RunFileDialogSheet(FileDialogState& state);

// The three runners: Open (also Rename/Move's record), Save As and the folder dialog.
BOOL ShowOpenDialog(OPENFILENAMEW* record);
BOOL ShowSaveDialog(OPENFILENAMEW* record);
BOOL ShowBrowseDialog(BrowseRequest* request);

// A bare file name is placed in "My Documents" and a relative path keeps only its name, in place
// (`size` characters); a path from the root stays as it is.
void PlaceInitialFilePath(LPWSTR path, DWORD size);

// The state of the dialog a window (the page) shows; null for any other window.
FileDialogState* DialogStateOf(HWND page);
// Ends the dialog with IDOK or IDCANCEL as the page's own buttons do.
void EndFileDialog(HWND page, int command);
