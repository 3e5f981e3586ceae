// The tray icon and its menu (see tray_icon.h). The shell's tray call is bound by name, so a
// device without it simply has no icon. The menu opens at the bottom right of the work area,
// owned by the window in front, which is often another program's (the Today screen's).
#include "core/window/tray_icon.h"

#include <aygshell.h>

#include "core/modules/bound_function.h"
#include "core/window/command_target.h"
#include "core/window/main_window_messages.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_protocol.h"
#include "core/window/program_state.h"
#include "core/settings/settings.h"

namespace {

BOOL NotifyIcon(DWORD message, NOTIFYICONDATA* data) {
  using Function = BOOL (*)(DWORD, PNOTIFYICONDATA);
  auto call = BoundFunction<Function>(GetModuleHandleW(u"aygshell"), u"Shell_NotifyIcon");
  return call ? call(message, data) : FALSE;
}

void TrayMenu(HWND window) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const struct {
    UINT id;
    const WCHAR* text;
  } kItems[] = {{kTrayRestore, u"Restore"}, {0, nullptr},        {kTrayPlay, u"Play"}, {kTrayPause, u"Pause"},
                {kTrayStop, u"Stop"},       {0, nullptr},        {kTrayBack, u"Back"}, {kTrayNext, u"Next"},
                {0, nullptr},               {kTrayExit, u"Exit"}};
  for (const auto& item : kItems) {
    if (item.text) {
      AppendMenuW(menu, MF_STRING, item.id, item.text);
    } else {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
  }
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND owner = GetForegroundWindow();
  if (!owner) owner = window;  // nothing in front: the menu is the player's own
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, work.right, work.bottom, owner, nullptr));
  DestroyMenu(menu);
  RunTrayCommand(window, chosen);
}

}  // namespace

void RunTrayCommand(HWND window, UINT command) {
  ICommandTarget* target = GetCommandTarget();
  switch (command) {
    case kTrayPlay:
      if (target->IsPlaying()) {
        target->TogglePause();
      } else {
        target->Play();
      }
      break;
    case kTrayPause:
      if (target->IsPlaying()) target->TogglePause();
      break;
    case kTrayStop: target->Stop(TRUE); break;
    case kTrayBack: target->PreviousItem(); break;
    case kTrayNext: target->NextItem(); break;
    case kTrayRestore: ShowNotificationBubble(0x20); break;
    case kTrayExit: PostMessageW(window, WM_CLOSE, 1, 0); break;
    default: break;
  }
}

void AddTrayIcon(HWND window) {
  CSettings* settings = GetSettings();
  if (!settings || !settings->showTodayIcon) return;
  NOTIFYICONDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = TRAY_ICON_ID;
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = WM_ZB_TRAY;
  data.hIcon = static_cast<HICON>(LoadImageW(Program().instance, MAKEINTRESOURCEW(TRAY_ICON_RESOURCE), IMAGE_ICON, 16, 16, 0));
  NotifyIcon(NIM_ADD, &data);
  if (data.hIcon) DestroyIcon(data.hIcon);  // the tray keeps a copy of its own
}

void RemoveTrayIcon(HWND window) {
  NOTIFYICONDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = TRAY_ICON_ID;
  NotifyIcon(NIM_DELETE, &data);
}

LRESULT OnTrayMessage(HWND window, LPARAM mouse) {
  switch (mouse) {
    case WM_LBUTTONDOWN:
      TrayMenu(window);
      return 1;
    case WM_LBUTTONDBLCLK:
      ShowNotificationBubble(0x20);
      return 1;
    default:
      return 1;
  }
}
