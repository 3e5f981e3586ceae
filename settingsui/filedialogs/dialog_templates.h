// The file dialog's, the folder dialog's and an empty dialog's templates, built in memory in the platform's byte
// layout, so that the dialogs need no resource of the program.
#pragma once
#include <windows.h>

// Control ids of the two dialogs.
enum FileDialogIds {
  IDC_FD_NAME = 1000,
  IDC_FD_TYPE = 1001,
  IDC_FD_LIST = 1002,
  IDC_FD_NAME_LABEL = 1005,
  IDC_FD_FOLDER = 1006,
  IDC_FD_BROWSE = 3,
  IDC_BROWSE_NEWFOLDER = 1003,
  IDC_BROWSE_TREE = 1004,
};

// A fresh heap copy of the template (delete[] it), or null when no copy could be made.
BYTE* CopyFileDialogTemplate();
BYTE* CopyBrowseDialogTemplate();
// The shared templates themselves, for when no copy could be made.
const DLGTEMPLATE* FileDialogTemplate();
const DLGTEMPLATE* BrowseDialogTemplate();
// An empty dialog with a title bar, whose controls its procedure makes itself (the equaliser).
const DLGTEMPLATE* EmptyDialogTemplate();
