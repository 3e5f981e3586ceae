// The kit's small probes of the device it runs on: the system's edition and version, the screen's
// shape, the task bar, the shell's user-interface metrics and the navigation-bar title. Every
// other part of the kit asks these before it picks a layout or a shell call.
#pragma once
#include <windows.h>
#include <aygshell.h>

// The system's major version equals `major` (exact) or is at least `major`.
BOOL IsOsVersionAtLeast(DWORD major, BOOL exact);
// 1 on a Smartphone edition, else 0; asked once and then kept for the library's life.
BOOL IsSmartphonePlatform();
// Forgets the kept answer, for a device whose profile changed under a running library.
void ForgetSmartphonePlatform();
// The height of the "HHTaskBar" window, 0 without one.
int GetTaskBarHeight();

BOOL IsSquareScreen();
BOOL IsShortScreen();
// Store the two answers in the library's flags; the library's start runs both once.
void CacheSquareScreen();
void CacheShortScreen();
extern BOOL g_squareScreen;
extern BOOL g_shortScreen;

// The title shown in the navigation bar for `window`; see SetNavBarText in platform_probe.cpp.
BOOL SetNavBarText(HWND window, LPCWSTR text);
// The shell's SHGetUIMetrics, bound at run time; E_FAIL where the shell lacks it.
HRESULT GetUIMetrics(SHUIMETRIC kind, PVOID buffer, DWORD size, DWORD* needed);

// Case-insensitive substring search, wide and narrow: the first match or null; null or empty
// arguments, or a needle longer than the haystack, find nothing.
const WCHAR* FindTextNoCase(const WCHAR* haystack, const WCHAR* needle);
const char* FindTextNoCaseA(const char* haystack, const char* needle);
