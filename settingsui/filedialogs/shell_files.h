// The shell's file calls the dialogs make, bound by name at first use (a device without the
// shell still shows its dialogs, only without icons or shortcuts).
#pragma once
#include <aygshell.h>
#include <windows.h>

// The index of the path's small icon in the shell's system image list; 0 when unknown. A path
// that does not exist is asked for as a folder when `folder` is set, else as a file.
int GetSystemSmallIconIndex(LPCWSTR path, bool folder = false);
// The shell's small-icon system image list, asked for with a file name.
HIMAGELIST GetSystemSmallImageList();
// The shortcut's target with surrounding quotes removed into `target` (MAX_PATH); FALSE when it
// is no shortcut the shell can read.
BOOL ResolveShortcut(LPCWSTR shortcut, LPWSTR target);
