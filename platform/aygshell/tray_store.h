// The device's tray: the icons every process put there with Shell_NotifyIcon, kept in a table
// that all the device's processes map, so that the shell's bars in whichever process draw them
// and pass their taps on. Each icon is kept as pixels drawn at the small-icon size, since an
// HICON means nothing outside the process that made it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zb::shell::tray {

// What Shell_NotifyIcon asks; false when the icon is there already (Add), missing (Modify,
// Remove) or the table is full (Add).
bool Add(HWND owner, UINT id);
// Modify changes what is given (not null); a null *icon takes the icon away.
bool Modify(HWND owner, UINT id, const UINT* message, const HICON* icon, const std::u16string* tip);
bool Remove(HWND owner, UINT id);

struct Entry {
  HWND owner = nullptr;
  UINT id = 0;
  UINT message = 0;
  std::u16string tip;
  bool hasIcon = false;
};

// The icons in the order they were added; icons of windows that are gone are dropped first.
std::vector<Entry> Icons();
// Draws the icon of (owner, id) into r; false when it has none.
bool Draw(HDC dc, const RECT& r, HWND owner, UINT id);
// A tap on the icon: its owner gets the callback message with the button's down and up.
void Tap(const Entry& icon);

}  // namespace zb::shell::tray
