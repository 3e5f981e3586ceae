// The shell calls of vis_omnia's options dialogs, bound at run time: not every device's shell has
// them, and a plug-in library carries no link to the shell of its own.
#pragma once
#include <aygshell.h>

BOOL VisShellInitDialog(SHINITDLGINFO* info);
BOOL VisShellCreateMenuBar(SHMENUBARINFO* info);
BOOL VisShellHandleActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);
BOOL VisShellHandleSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);
