// The Today screen as a process of the test's device showing the player's item: the item's
// library registered and enabled, and the screen's window with the item, its child, once both
// are there.
#pragma once
#include <windows.h>

#include "player_process.h"
#include "today/today_items.h"

namespace zb::testing {

// The player's item registered and enabled for the Today screen.
inline void EnableThePlayersItem() {
  ASSERT_EQ(today::RegisterLibrary(u"zonbreltoday.dll", false), S_OK);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, TODAY_ITEMS_KEY u"\\Zonbrel", 0, nullptr, 0, 0, nullptr, &key, nullptr);
  const DWORD enabled = 1;
  RegSetValueExW(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enabled), sizeof enabled);
  RegCloseKey(key);
}

struct TodayScreenWindows {
  HWND screen = nullptr, item = nullptr;
};

// The running Today screen's window and the item on it, as soon as both are there (null ones
// when they did not come as a loaded machine allows).
inline TodayScreenWindows WaitForTheItem() {
  TodayScreenWindows w;
  for (const Deadline deadline; !deadline.Passed() && !w.item;) {
    RealSleep(50);
    w.screen = FindWindowW(u"DesktopExplorerWindow", nullptr);
    w.item = w.screen ? GetWindow(w.screen, GW_CHILD) : nullptr;  // the item, the screen's child
  }
  return w;
}

}  // namespace zb::testing
