// The device's Today screen: a window over the work area that shows the enabled items of the
// items key one below the other over its background, moves the selection between them with the
// keys, answers their questions about colours and the background, asks them every few seconds
// whether they changed, and shows the tray's icons on a bar along its foot.
#pragma once
#include <todaycmn.h>

#include <vector>

namespace zb::today {

// Makes the screen's window (class "DesktopExplorerWindow", in front, with the focus) and
// loads its items; nullptr when the window cannot be made. `quitWhenClosed`: its end ends the
// thread's message loop (the screen's own program).
HWND CreateTodayScreen(bool quitWhenClosed = false);

// The records of the items the screen shows, in order (for tests and for the options).
std::vector<TODAYLISTITEM*> ShownItems(HWND screen);
// The item that holds the selection, or nullptr.
HWND SelectedItem(HWND screen);

// The screen's theme: its colours by TODAYCOLOR_ id (CLR_INVALID for any other), and its
// background drawn into `dc` at `rect`, as it lies under `rect` of `window` (a window on the
// screen, or the screen itself).
COLORREF ThemeColour(DWORD id);
void DrawBackground(HWND screen, HDC dc, const RECT& rect, HWND window);

// The bar along the foot of the screen, and where on the screen the tray icon of (owner, id) is
// drawn on it (empty when it is not there).
RECT TrayBarRect(HWND screen);
RECT TrayIconRect(HWND screen, HWND owner, UINT id);

}  // namespace zb::today
