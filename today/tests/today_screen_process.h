// The Today screen as a process of the test's device showing the player's item: the device made
// ready for the player and the item, the item's library registered and enabled, and the screen's
// window with the item, its child, once both are there.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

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

// A device for the player and the Today screen side by side on a screen of this size: its
// program folder shows the binaries (the player, the item and its pictures), "\Music\Evening
// Walk.mp3" to play, the player closable while it plays and its item enabled.
inline void PrepareForTheTodayScreen(TestDevice& device, int width, int height, int dpi) {
  device.WriteProfile(std::string("[program]\nhost = ") + TODAY_BIN_FOLDER + "\n[screen]\nwidth = " + std::to_string(width) +
                      "\nheight = " + std::to_string(height) + "\ndpi = " + std::to_string(dpi) + "\n");
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/Evening Walk.mp3"), 200));
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(EnableThePlayersItem());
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

// The player playing "\Music\Evening Walk.mp3" (PrepareForTheTodayScreen), then the Today screen
// started after it, with the player's item shown.
struct PlayerThenToday {
  void Start() {
    player = std::make_unique<PlayerProcess>(std::vector<std::string>{"\\Music\\Evening Walk.mp3"});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    todayScreen = std::make_unique<ChildProcess>(ZBTODAYSCREEN_PATH, std::vector<std::string>{});
    ASSERT_TRUE(todayScreen->Started());
    w = WaitForTheItem();
    ASSERT_NE(w.item, nullptr) << "the Today screen with the player's item";
  }
  std::unique_ptr<PlayerProcess> player;
  std::unique_ptr<ChildProcess> todayScreen;
  HWND window = nullptr;
  TodayScreenWindows w;
};

}  // namespace zb::testing
