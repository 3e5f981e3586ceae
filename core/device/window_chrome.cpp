// The window's chrome (see window_chrome.h). The shell's menu-bar, full-screen and input-panel
// calls are bound by ordinal from aygshell, so a device without them keeps its plain window.
#include "core/device/window_chrome.h"

#include <aygshell.h>

#include "core/device/button_lock.h"
#include "core/device/shell_notifications.h"
#include "core/modules/bound_function.h"
#include "core/player/player_core.h"
#include "core/player/player_core_neighbours.h"
#include "core/settings/settings.h"
#include "core/vis/vis_host.h"
#include "core/window/main_window_state.h"
#include "core/window/program_state.h"
#include "settingsui/shell_platform.h"

namespace {

constexpr WORD kSipInfoOrdinal = 4;
constexpr WORD kMenuBarOrdinal = 34;
constexpr WORD kFullScreenOrdinal = 65;
constexpr UINT kMenuResource = 168;
constexpr int kBubbleIcon = 106;
constexpr UINT kExitCommand = 10;
// RunUserInterfaceCommand code whose non-zero answer asks for a menu bar when not on a smartphone.
constexpr int kUiWantsMenuBar = 19;
// Code whose non-zero answer puts the window's top at the work area's top; HideTaskbar calls it
// too and ignores the answer.
constexpr int kUiTaskbarRoom = 12;

struct Chrome {
  HWND menuBar = nullptr;
  // Set by mode 0x10, cleared by 0x20; MenuBarStep uses it to clear the flag again.
  BOOL minimised = FALSE;
  // The top the window was last placed at; 0 while the taskbar is hidden.
  int topOffset = 0;
};

Chrome& State() {
  static Chrome chrome;
  return chrome;
}

template <class Function>
Function Shell(WORD ordinal) {
  return BoundFunction<Function>(GetModuleHandleW(u"aygshell"), MAKEINTRESOURCEW(ordinal));
}

void FullScreen(HWND window, DWORD flags) {
  if (auto call = Shell<BOOL (*)(HWND, DWORD)>(kFullScreenOrdinal)) call(window, flags);
}

RECT WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// Does nothing when the top is already right, so repeated steps do not repaint; the width is kept
// and the height becomes bottom minus top.
void PlaceTop(HWND window, int top, int bottom) {
  RECT r{};
  GetWindowRect(window, &r);
  if (r.top == top) return;
  SetWindowPos(window, nullptr, r.left, top, r.right - r.left, bottom - top, SWP_NOZORDER);
  InvalidateRect(window, nullptr, TRUE);
}

void StoreTaskbar(DWORD value) {
  if (CSettings* settings = GetSettings()) settings->taskbar = value;
}

void CreateBubble(HWND window) {
  const std::u16string html = BubbleTransportRow();
  SHNOTIFICATIONDATA data{};
  data.cbStruct = sizeof data;
  data.dwID = kBubbleId;
  data.npPriority = SHNP_INFORM;
  data.csDuration = 0x40000000;
  const SIZE icon = NotificationIconSize();
  data.hicon = LoadNotificationIcon(kBubbleIcon, icon.cx, icon.cy);
  data.grfFlags = SHNF_STRAIGHTTOTRAY;
  data.clsid = kPlayerBubbleClsid;
  data.hwndSink = window;
  data.pszHTML = html.c_str();
  data.pszTitle = u"Zonbrel";
  // The options are written before the bubble is added; if they cannot be, or the icon setting is
  // off, no bubble is made.
  if (!WriteNotificationOptions(kPlayerBubbleClsid)) return;
  CSettings* settings = GetSettings();
  if (!settings || !settings->showNotificationIcon) return;
  // The second soft key sends command 10 to the sink window and dismisses the bubble.
  data.rgskn[1] = SOFTKEYNOTIFY{u"Exit Player", {kExitCommand, NOTIF_SOFTKEY_FLAGS_DISMISS}};
  ShellNotificationAdd(&data);
}

void MenuBarStep(HWND window, int mode) {
  Chrome& c = State();
  const bool smartphone = IsSmartphonePlatform();
  // A smartphone always gets the menu bar; elsewhere the user-interface command decides.
  const bool wanted = smartphone || RunUserInterfaceCommand(kUiWantsMenuBar, nullptr) != 0;
  if (!c.menuBar && wanted) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;  // the platform's record, 36 bytes on the device
    info.hwndParent = window;
    info.nToolBarId = kMenuResource;
    info.hInstRes = Program().instance;
    if (auto create = Shell<BOOL (*)(SHMENUBARINFO*)>(kMenuBarOrdinal); create && create(&info))
      c.menuBar = info.hwndMB;
  } else if (c.menuBar && !smartphone && !wanted) {
    DestroyWindow(c.menuBar);
    c.menuBar = nullptr;
  }
  // 0xA0 is restore (0x20) with 0x80: the minimised flag is cleared without showing the window.
  if (c.minimised) ShowNotificationBubble(window, 0xA0);
  CSettings* settings = GetSettings();
  // Reapplies the stored choice: non-zero hides the taskbar (4), zero shows it (2); neither
  // carries 0x80, so the same value is stored again.
  ShowNotificationBubble(window, settings && settings->taskbar ? 4 : 2);
  (void)mode;
}

// Whether the full view keeps the whole screen to itself.
bool ViewCoversTheBars() {
  CPlayerCore* core = PeekPlayerCore();
  CVisHost* vis = core ? core->GetVisHost() : nullptr;
  return vis && vis->CoversTheBars();
}

void HideTaskbar(HWND window, int mode);

void ShowTaskbar(HWND window, int mode) {
  // Over the full view the bars stay hidden, whatever step would show them (a new skin's, an
  // activation's): with the menu bar, and leaving the stored choice alone. Leaving the view shows
  // them again.
  if (ViewCoversTheBars()) return HideTaskbar(window, mode | 0x180);
  Chrome& c = State();
  DWORD flags = SHFS_SHOWTASKBAR;
  if (c.menuBar) {
    if (!IsWindowVisible(c.menuBar)) ShowWindow(c.menuBar, SW_SHOWNA);
    // The input-panel button is shown only with a menu bar, hidden otherwise.
    flags |= SHFS_SHOWSIPBUTTON;
  } else {
    flags |= SHFS_HIDESIPBUTTON;
  }
  FullScreen(window, flags);
  const bool smartphone = IsSmartphonePlatform();
  const RECT area = WorkArea();
  c.topOffset = RunUserInterfaceCommand(kUiTaskbarRoom, nullptr) ? area.top : 0;
  RECT r{};
  GetWindowRect(window, &r);
  // On a smartphone the height stretches to the work area's bottom; elsewhere the bottom is kept.
  if (r.top != c.topOffset) PlaceTop(window, c.topOffset, smartphone ? area.bottom : r.bottom);
  // 0x80 leaves settings->taskbar untouched, as when the full view hides the bars.
  if (!(mode & 0x80)) StoreTaskbar(0);
}

void HideTaskbar(HWND window, int mode) {
  Chrome& c = State();
  DWORD flags = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON;
  if (c.menuBar) {
    // 0x100, set for the full view, hides the menu bar too; otherwise it stays shown together with
    // the input-panel button.
    if (!(mode & 0x100)) {
      ShowWindow(c.menuBar, SW_SHOWNA);
      flags = SHFS_HIDETASKBAR | SHFS_SHOWSIPBUTTON;
    } else {
      ShowWindow(c.menuBar, SW_HIDE);
    }
  }
  FullScreen(window, flags);
  RunUserInterfaceCommand(kUiTaskbarRoom, nullptr);
  c.topOffset = 0;
  RECT r{};
  GetWindowRect(window, &r);
  // The top goes to 0; on a smartphone the height becomes the full screen's.
  if (r.top != 0) PlaceTop(window, 0, IsSmartphonePlatform() ? GetSystemMetrics(SM_CYSCREEN) : r.bottom);
  if (!(mode & 0x80)) StoreTaskbar(1);
}

}  // namespace

std::u16string BubbleTransportRow() {
  return u"<html><body><form method=\"POST\" action=><table width=100%><tr>"
         u"<td width=20% align=\"center\">|&lt;&lt;<BR><a href=\"zb-14\">Back</a></td>"
         u"<td width=20% align=\"center\">&gt;<BR><a href=\"zb-11\">Play</a></td>"
         u"<td width=20% align=\"center\">||<BR><a href=\"zb-12\">Pause</a></td>"
         u"<td width=20% align=\"center\">[]<BR><a href=\"zb-13\">Stop</a></td>"
         u"<td width=20% align=\"center\">&gt;&gt;|<BR><a href=\"zb-15\">Next</a></td></tr></table>";
}

std::u16string NowPlayingBubbleHtml(LPCWSTR title, DWORD osMajor) {
  std::u16string html;
  if (!title || !*title) {
    html = u"<table width=\"100%\"><tr><td width=40% align=right><nobr><a href=\"zb-10\">Zonbrel</a> "
           u"controls:</nobr></td></tr></table><hr size=1>";
  } else {
    // A title is text, whatever marks it holds.
    std::u16string text;
    // Escapes the three markup characters: "A<B & C" becomes "A&lt;B &amp; C".
    for (const WCHAR* c = title; *c; ++c) {
      switch (*c) {
        case u'&': text += u"&amp;"; break;
        case u'<': text += u"&lt;"; break;
        case u'>': text += u"&gt;"; break;
        default: text += *c; break;
      }
    }
    html = u"<table width=\"100%\"><tr><td width=40% align=right><nobr><a href=\"zb-10\">Now Playing</a>:</nobr>"
           u"</td><td width=100%><b>" +
           text + u"</b></td></tr></table><hr size=1>";
  }
  html += BubbleTransportRow();
  // The Activate and Dismiss buttons are added only below major version 5.
  if (osMajor < 5)
    html += u"<hr size=1><p align=\"right\"><input type=button name='zb-10' value='Activate'>  <input type=button "
            u"name='zb-24' value='Dismiss'></p></body></html>";
  return html;
}

BOOL UpdateNotificationBubble(const std::u16string& html) {
  SHNOTIFICATIONDATA data{};
  data.cbStruct = sizeof data;
  // The current data is read first, so the update keeps the other fields; on failure the bubble is
  // untouched and FALSE returned.
  if (FAILED(ShellNotificationGetData(kPlayerBubbleClsid, kBubbleId, &data))) return FALSE;
  data.cbStruct = sizeof data;
  data.pszHTML = html.c_str();
  data.pszTitle = nullptr;
  return SUCCEEDED(ShellNotificationUpdate(SHNUM_HTML, &data));
}

SIZE NotificationIconSize() {
  HDC screen = GetDC(nullptr);
  const int x = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  const int y = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  // The DPI is rounded up slightly and scaled from 16 px at 96: 96 gives 99*16/96 = 16, 192 gives
  // 195*16/96 = 32, 131 gives 134*16/96 = 22.
  return SIZE{(x + 3) * 16 / 96, (y + 3) * 16 / 96};
}

void ShowNotificationBubble(HWND window, int mode) {
  // Only removal (0x40) works without a window; mode 0 creates the bubble.
  if (!window && mode != 0x40) return;
  if (mode == 0) return CreateBubble(window);
  if (mode == 0x40) {
    ShellNotificationRemove(kPlayerBubbleClsid, kBubbleId);
    ShellNotificationRemove(kPlayerBubbleClsid, kBubbleId);
    return;
  }
  Chrome& c = State();
  // Set for 0x1000, or for 0x02 together with 0x80.
  if ((mode & 0x1000) || (mode & 0x82) == 0x82) MainWindow().restoreOwnedWindow = TRUE;
  // Bits apply in this order, so a mode holding both 0x02 and 0x04 ends with the taskbar hidden.
  if (mode & 0x01) MenuBarStep(window, mode);
  if (mode & 0x02) ShowTaskbar(window, mode);
  if (mode & 0x04) HideTaskbar(window, mode);
  if (mode & 0x10) {
    c.minimised = TRUE;
    ShowWindow(window, SW_MINIMIZE);
  }
  if (mode & 0x20) {
    c.minimised = FALSE;
    if (!(mode & 0x80)) {
      ShowWindow(window, SW_SHOW);
      SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(window) | 1));
    }
  }
}

void ShowInputPanel(BOOL show) {
  auto sipInfo = Shell<BOOL (*)(UINT, UINT, PVOID, UINT)>(kSipInfoOrdinal);
  if (!sipInfo) return;
  SIPINFO info{};
  info.cbSize = sizeof info;
  if (!sipInfo(SPI_GETSIPINFO, 0, &info, 0)) return;
  // Only SIPF_ON changes; the other flags are written back as they were read.
  info.fdwFlags = show ? (info.fdwFlags | SIPF_ON) : (info.fdwFlags & ~static_cast<DWORD>(SIPF_ON));
  sipInfo(SPI_SETSIPINFO, 0, &info, 0);
}

BOOL IsWindowMinimised() { return State().minimised; }
HWND ChromeMenuBar() { return State().menuBar; }

void ResetWindowChrome() {
  Chrome& c = State();
  if (c.menuBar && IsWindow(c.menuBar)) DestroyWindow(c.menuBar);
  // Every field returns to its default, minimised and the top offset included; the menu bar is
  // destroyed only if it is still a window.
  c = Chrome{};
}
