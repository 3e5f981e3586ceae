// Save Playlist As in the running player, opened as its menus open it: the main menu's Playlist,
// then the playlist dialog's Save Playlist As, whose page holds the name field a user types into.
#pragma once
#include <windows.h>

#include "player_process.h"

namespace zb::testing {

constexpr UINT kSaveAs = 62536;        // the playlist dialog's Save Playlist As...
constexpr int kNameField = 1000;       // the Save As page's name

// The first top-level window with this title, once it shows.
inline HWND AwaitShown(const char16_t* title) {
  for (const Deadline deadline;;) {
    HWND found = FindWindowW(nullptr, title);
    if (found && IsWindowVisible(found)) return found;
    if (deadline.Passed()) return nullptr;
    RealSleep(100);
  }
}

// The window with this id anywhere below `parent` (the sheet's page holds the fields).
inline HWND Descendant(HWND parent, int id) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND found = Descendant(child, id)) return found;
  }
  return nullptr;
}

// Opens Save Playlist As from the playlist dialog; its name field, null when it did not open.
inline HWND OpenSaveAs(HWND player) {
  PressButton(player, kPlaylistCommand);
  HWND playlist = AwaitShown(u"Playlist");
  if (!playlist) return nullptr;
  PostMessageW(playlist, WM_COMMAND, kSaveAs, 0);
  for (const Deadline deadline; !deadline.Passed();) {
    if (HWND sheet = AwaitShown(u"Save Playlist"))
      if (HWND name = Descendant(sheet, kNameField)) return name;
    RealSleep(100);
  }
  return nullptr;
}

}  // namespace zb::testing
