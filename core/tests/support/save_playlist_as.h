// Save Playlist As in the running player, opened as its menus open it: the main menu's Playlist,
// then the playlist dialog's Save Playlist As, whose page holds the name field a user types into.
#pragma once
#include <windows.h>

#include "player_process.h"

namespace zb::testing {

constexpr int kSelectBar = 1070;       // the playlist dialog's bar above its list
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

// Opens Save Playlist As from the playlist dialog as a user does, with the device's stylus and
// keys: a tap on "Select Playlist" (the left half of the bar above the list), whose menu ends with
// Save Playlist As, New Playlist from Folders and Organize Playlists (the list is no saved file,
// so no Rename). Its name field, null when it did not open.
inline HWND OpenSaveAs(HWND player) {
  PressButton(player, kPlaylistCommand);
  HWND playlist = AwaitShown(u"Playlist");
  HWND bar = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(bar = playlist ? Descendant(playlist, kSelectBar) : nullptr); },
            [](LRESULT w) { return w != 0; });
  if (!bar) return nullptr;
  RECT r{};
  GetWindowRect(bar, &r);
  const POINT at{r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2};
  zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
  zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
  if (!KeysToMenu({VK_UP, VK_UP, VK_UP, VK_RETURN})) return nullptr;
  for (const Deadline deadline; !deadline.Passed();) {
    if (HWND sheet = AwaitShown(u"Save Playlist"))
      if (HWND name = Descendant(sheet, kNameField)) return name;
    RealSleep(100);
  }
  return nullptr;
}

}  // namespace zb::testing
