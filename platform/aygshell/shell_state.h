// What the shell's calls share: the screen's parts (the navigation bar along the top, the menu
// bar along the bottom, the input panel above the menu bar), the input panel's state, and the
// shell's own windows (menu bars, the navigation bar) that the other calls look up.
#pragma once
#include <aygshell.h>

#include <string_view>
#include <utility>
#include <vector>

#include "gwes/windows/wm_task_list.h"

namespace zb::shell {

// The screen, the work area below the navigation bar, and the heights of the bars and the
// input panel, in device pixels.
RECT ScreenRect();
RECT WorkArea();
int MenuBarHeight();
int InputPanelHeight();

// The input panel: whether it is up; raising or lowering it tells the top-level windows
// WM_SETTINGCHANGE with SPI_SETSIPINFO.
bool InputPanelUp();
void SetInputPanel(bool up);
// Where the input panel sits, and the part of the work area it and the menu bar leave free.
RECT InputPanelRect();
RECT VisibleDesktop();

// The parts of the screen the shell sizes windows to: the work area, the work area less the menu
// bar's room at the bottom, and the part the input panel and the menu bar leave free.
enum class ScreenPart { WorkArea, AboveMenuBar, VisibleDesktop };
RECT PartOfScreen(ScreenPart part);

// Sizes the top-level `window` to `part` of the screen and keeps it there: when the screen turns,
// the window is moved to that part of the new screen before its own procedure hears of the turn,
// and its own WM_SIZE lays it out there.
void KeepOnScreenPart(HWND window, ScreenPart part);

// The top-level window that holds `hwnd` (itself when it is one).
HWND TopLevelOf(HWND hwnd);

// The menu bars the process made, by their owners.
HWND MenuBarOf(HWND owner);
std::vector<HWND> MenuBars();

// Whether the window in front asked the navigation bar away (SHFullScreen).
bool HidesNavigationBar(HWND front);

// Tells the navigation bar that what it shows (the front window's title, its OK button, the
// tray) may have changed.
void RefreshNavigationBar();

// The class of the Today screen's window, the device's desktop, which shows the tray icons on a
// bar of its own.
inline constexpr const char16_t* kTodayScreenClass = zb::wm::kDesktopClass;

// The tray: the icons Shell_NotifyIcon put there (tray_store.h) and the notifications, drawn on the
// navigation bar; where an icon is on the bar of this process as it last drew it (empty when it
// is not shown there).
RECT TrayIconRect(HWND owner, UINT id);
RECT NotificationIconRect(const CLSID& clsid, DWORD id);
std::vector<std::pair<CLSID, DWORD>> NotificationsInTray();
HICON NotificationIcon(const CLSID& clsid, DWORD id);
void ShowNotification(const CLSID& clsid, DWORD id);

// A notification's bubble while it is shown, and where on the screen its link or button with
// `target`, or its soft key titled `target`, is (empty when it has none).
HWND BubbleWindow(const CLSID& clsid, DWORD id);
RECT BubbleTargetRect(HWND bubble, std::u16string_view target);

}  // namespace zb::shell
