// The Today screen as a process of the test's device showing the player's item: the device made
// ready for the player and the item, the item's library registered and enabled, and the screen's
// window with the item, its child, once both are there.
#pragma once
#include <windows.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/test_harness.h"
#include "player_process.h"
#include "testing/env_scope.h"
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

// The item starts the player from its install folder: the program folder here, as the device
// that installed it has it.
inline void InstalledInTheProgramFolder() {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Apps\\Kestrane Zonbrel", 0, nullptr, 0, 0, nullptr, &key, nullptr);
  const char16_t folder[] = u"\\Program Files\\Zonbrel";
  RegSetValueExW(key, u"InstlDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
  RegCloseKey(key);
}

// The player the item started, not the test: closed as the device closes it (the window
// `started`), and its process must end; killed when it does not, so no process is left holding
// the test's output.
inline void CloseTheStartedPlayer(HWND started) {
  DWORD id = 0;
  GetWindowThreadProcessId(started, &id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  ASSERT_NE(process, nullptr);
  PostMessageW(started, WM_CLOSE, 1, 0);
  const DWORD ended = WaitForSingleObject(process, kLoadedMachineMs);
  EXPECT_EQ(ended, WAIT_OBJECT_0) << "the started player's process ended";
  if (ended != WAIT_OBJECT_0) ::kill(static_cast<pid_t>(id), SIGKILL);  // the device's id is the host's
  CloseHandle(process);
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

// The player started to play "\Music\Evening Walk.mp3" (PrepareForTheTodayScreen). Started as a
// user's program it keeps the host's clock while the test holds the device's (the programs the
// test starts otherwise, the Today screen among them, follow the test's).
inline std::unique_ptr<PlayerProcess> StartThePlayer(bool asAUsersProgram) {
  std::optional<EnvScope> asAUser;
  if (asAUsersProgram) asAUser.emplace(zb::device::kTestHarnessVariable, nullptr);
  return std::make_unique<PlayerProcess>(std::vector<std::string>{"\\Music\\Evening Walk.mp3"});
}

// The player playing (StartThePlayer), then the Today screen started after it, with the player's
// item shown.
struct PlayerThenToday {
  void Start(bool playerAsAUsersProgram = false) {
    player = StartThePlayer(playerAsAUsersProgram);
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
