// The shell's file-change notifications and notification bubbles, bound at run time so that a
// library loads on devices without them. On Smartphone systems of major version 3 the kit also
// keeps its own registrations and delivers the changes the program raises itself.
#pragma once
#include <windows.h>
#include <aygshell.h>

// The message a kit change record is posted with, and the marker in its uFlags.
#define KIT_WM_FILECHANGE 0x8101
#define KIT_CHANGE_MARKER 0x08000000

BOOL RegisterChangeNotify(HWND window, SHCHANGENOTIFYENTRY* entry);
BOOL DeregisterChangeNotify(HWND window);
void FreeChangeNotify(FILECHANGENOTIFY* record);
int RaiseChangeNotify(LONG event, LPCWSTR path, LPCWSTR secondPath);
// Empties the kit's registration list (the library's start and end do this).
void ResetChangeNotify();

LRESULT AddShellNotification(SHNOTIFICATIONDATA* data);
LRESULT UpdateShellNotification(DWORD mask, SHNOTIFICATIONDATA* data);
LRESULT RemoveShellNotification(const CLSID* classId, DWORD id);
LRESULT GetShellNotificationData(const CLSID* classId, DWORD id, SHNOTIFICATIONDATA* data);
