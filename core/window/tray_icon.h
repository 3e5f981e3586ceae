// The main window's tray icon: shown when "showTodayIcon" is set (from the start-up continuation),
// gone when the window closes; a tap on it opens the tray menu of transport commands.
#pragma once
#include <windows.h>

#define TRAY_ICON_ID 1
#define TRAY_ICON_RESOURCE 109

void AddTrayIcon(HWND window);
void RemoveTrayIcon(HWND window);
// Message 1237, lParam the mouse message on the icon.
LRESULT OnTrayMessage(HWND window, LPARAM mouse);

// The tray menu's choices, which the notification bubble's links offer too.
enum TrayCommand : UINT { kTrayPlay = 1, kTrayPause, kTrayStop, kTrayBack, kTrayNext, kTrayRestore, kTrayExit };
void RunTrayCommand(HWND window, UINT command);
