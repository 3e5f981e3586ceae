// The Today item with the real player as a process of the test's device, the Today screen
// in this process: the item shows the player's title and time, its buttons play, pause, skip
// and seek, its title follows the next item, the player's tray icon on the Today screen opens the
// tray menu whose commands reach the player and goes when the player closes, and a tap on the
// item starts the player when it does not run.
#include <gtest/gtest.h>
#include <zbcrossing.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "aygshell/tray_store.h"
#include "gwes/controls/ctl_common.h"
#include "gwes/input/input.h"
#include "device_screen.h"
#include "player_link.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"
#include "testing/message_pump.h"
#include "today/today_items.h"
#include "today/today_screen.h"

namespace zb::testing {
namespace {

void Pump() { PumpMessages(); }

namespace fs = std::filesystem;



void SetDword(HKEY root, const char16_t* path, const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// Asks the player, as the item does, from a window of this process.
class Asker {
 public:
  Asker() {
    WNDCLASSW klass{};
    klass.lpfnWndProc = Proc;
    klass.lpszClassName = u"TodayTestAsker";
    static const ZB_CROSSING kAnswers[] = {{WM_COPYDATA, ZBCROSS_COPIED}};  // the player's, as the item's class
    ZbRegisterClassW(&klass, kAnswers);
    window_ = CreateWindowExW(0, u"TodayTestAsker", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    link_ = std::make_unique<CPlayerLink>(window_);
    Current() = link_.get();
  }
  ~Asker() {
    Current() = nullptr;
    link_.reset();
    DestroyWindow(window_);
  }
  CPlayerLink& link() { return *link_; }
  std::u16string Title() {
    char16_t title[300] = {};
    link_->SendQuery(ZB_COPYDATA_QUERY, title, sizeof title);
    return title;
  }

 private:
  static CPlayerLink*& Current() {
    static CPlayerLink* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wParam, LPARAM lParam) {
    if (m == WM_COPYDATA && Current()) return Current()->OnCopyData(m, wParam, reinterpret_cast<COPYDATASTRUCT*>(lParam));
    return DefWindowProcW(w, m, wParam, lParam);
  }
  HWND window_ = nullptr;
  std::unique_ptr<CPlayerLink> link_;
};

class TodayWithPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder shows the binaries: the player, zonbreltoday.dll and its pictures.
    device.WriteProfile("[program]\nhost = " TODAY_BIN_FOLDER "\n");
    CreateDirectoryW(u"\\Music", nullptr);
    ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 40));
    ASSERT_TRUE(MakeMp3(device.Host("Music/b.mp3"), 40));
    SetDword(HKEY_CURRENT_USER, kSettingsKey, u"showTodayIcon", 1);
    // A player the item starts meets a device where the first start is over, as the test's own do.
    SetDword(HKEY_CURRENT_USER, kSettingsKey, u"setAssociations", 1);
    SetDword(HKEY_CURRENT_USER, kSettingsKey, u"devicesDetected", 0x100);
    SetDword(HKEY_CURRENT_USER, kSettingsKey, u"enableDimming", 0);
    KeepClosableWhilePlaying();
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Apps\\Kestrane Zonbrel", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const char16_t folder[] = u"\\Program Files\\Zonbrel";
    RegSetValueExW(key, u"InstlDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
    RegCloseKey(key);
    ASSERT_EQ(today::RegisterLibrary(u"zonbreltoday.dll", false), S_OK);
    SetDword(HKEY_LOCAL_MACHINE, TODAY_ITEMS_KEY u"\\Zonbrel", u"Enabled", 1);
  }
  void TearDown() override {
    if (screen && IsWindow(screen)) DestroyWindow(screen);
    Pump();
  }

  HWND StartPlayer() {
    player = std::make_unique<PlayerProcess>(std::vector<std::string>{"\\Music\\a.mp3"});
    HWND window = WaitForShownWindow();
    if (!window) return nullptr;
    PlayerProcess second({"/ENQUEUE", "\\Music\\b.mp3"});
    second.Wait(kLoadedMachineMs);
    AskUntil(window, 125, 2);
    return window;
  }
  void ShowScreen() {
    screen = today::CreateTodayScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(today::ShownItems(screen).size(), 1u);
    item = today::ShownItems(screen)[0]->hwndCustom;
  }
  std::u16string ItemTitle() {
    WCHAR text[300] = {};
    GetWindowTextW(GetDlgItem(item, 2321), text, 300);
    return text;
  }
  POINT Middle(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Tap(POINT at) {
    zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
    Pump();
    zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
    Pump();
  }
  // A tap on row `row` of the player's tray menu where the menu shows it: Restore, a separator,
  // Play, Pause, Stop, a separator, Back, Next, a separator, Exit.
  void TapMenuRow(HWND popup, int row) {
    constexpr bool kSeparator[] = {false, true, false, false, false, true, false, false, true, false};
    RECT r{};
    GetWindowRect(popup, &r);
    int y = r.top + zb::wm::Scaled(2);
    for (int i = 0; i < row; ++i) y += zb::wm::Scaled(kSeparator[i] ? 7 : 22);
    Tap(POINT{(r.left + r.right) / 2, y + zb::wm::Scaled(22) / 2});
  }
  LRESULT Ask(HWND window, WORD query) { return SendMessageW(window, 1428, query, 3); }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::unique_ptr<PlayerProcess> player;
  HWND screen = nullptr;
  HWND item = nullptr;
};

TEST_F(TodayWithPlayer, TheItemShowsThePlayerAndItsButtonsDriveIt) {
  HWND window = StartPlayer();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the first file plays";
  ShowScreen();
  Asker asker;
  ASSERT_FALSE(asker.Title().empty());
  EXPECT_TRUE(PumpUntil([&] { return ItemTitle() == asker.Title(); })) << "the player's title";
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(item, 2322)));

  // The time line follows the playing file.
  RECT time{196, 0, 232, 19};
  MapWindowPoints(item, nullptr, reinterpret_cast<POINT*>(&time), 2);
  auto timePixels = [&] {
    InvalidateRect(item, nullptr, FALSE);
    Pump();
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(nullptr);
    for (int y = time.top; y < time.bottom; ++y)
      for (int x = time.left; x < time.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(nullptr, dc);
    return pixels;
  };
  const std::vector<COLORREF> early = timePixels();
  const LRESULT startedAt = Ask(window, 105);
  ASSERT_TRUE(PumpUntil([&] { return Ask(window, 105) >= startedAt + 2000; })) << "the file plays on";
  EXPECT_NE(timePixels(), early) << "the time shown moved on";

  Tap(Middle(GetDlgItem(item, 2352)));  // pause
  EXPECT_EQ(ReadUntil([&] { return Ask(window, 122); }, [](LRESULT v) { return v == 1; }), 1) << "paused";
  Tap(Middle(GetDlgItem(item, 2351)));  // play
  EXPECT_EQ(ReadUntil([&] { return Ask(window, 122); }, [](LRESULT v) { return v == 0; }), 0) << "playing again";

  // The seek bar: a tap at three quarters of it.
  RECT bar;
  GetWindowRect(GetDlgItem(item, 2322), &bar);
  const LRESULT length = Ask(window, 104);
  ASSERT_GT(length, 30000);
  Tap(POINT{bar.left + (bar.right - bar.left) * 3 / 4, (bar.top + bar.bottom) / 2});
  const LRESULT target = length * 3 / 4;
  EXPECT_TRUE(PumpUntil([&] {
    const LRESULT at = Ask(window, 105);
    return at >= target - 3000 && at <= target + 5000;
  })) << "sought to about three quarters of " << length;

  // Next: the player moves on, and the item's title follows through the player's event.
  const std::u16string before = ItemTitle();
  Tap(Middle(GetDlgItem(item, 2354)));
  EXPECT_EQ(AskUntil(window, 123, 1), 1) << "the second item";
  EXPECT_TRUE(PumpUntil([&] { return ItemTitle() == asker.Title() && ItemTitle() != before; }));
  EXPECT_EQ(player->Stop(), 0);
}

TEST_F(TodayWithPlayer, TheTrayIconOnTheTodayScreenOpensTheTrayMenuAndGoesWithThePlayer) {
  HWND window = StartPlayer();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1);
  ShowScreen();
  RECT icon{};
  ASSERT_TRUE(PumpUntil([&] {
    icon = today::TrayIconRect(screen, window, 1);
    return !IsRectEmpty(&icon);
  })) << "the player's icon on the Today screen's bar";

  // A tap on the icon opens the player's tray menu; a tap on an entry picks it.
  struct Choice {
    int row;  // Restore, -, Play, Pause, Stop, -, Back, Next, -, Exit
    std::function<bool()> reached;
    const char* name;
  };
  const Choice choices[] = {
      {3, [&] { return Ask(window, 122) == 1; }, "Pause"},
      {2, [&] { return Ask(window, 122) == 0; }, "Play: the paused file goes on"},
      {7, [&] { return Ask(window, 123) == 1; }, "Next"},
  };
  for (const Choice& c : choices) {
    Tap(POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    HWND popup = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (popup = FindWindowW(u"ZbPopupMenu", nullptr)) != nullptr; })) << c.name;
    TapMenuRow(popup, c.row);
    EXPECT_TRUE(PumpUntil(c.reached)) << c.name;
    EXPECT_TRUE(PumpUntil([] { return FindWindowW(u"ZbPopupMenu", nullptr) == nullptr; })) << c.name;
  }

  // Exit: the player closes, its icon goes, and the item shows the start line.
  Tap(POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
  HWND popup = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (popup = FindWindowW(u"ZbPopupMenu", nullptr)) != nullptr; }));
  TapMenuRow(popup, 9);
  EXPECT_EQ(player->Wait(kLoadedMachineMs), 0) << "the player ended";
  EXPECT_TRUE(PumpUntil([&] { return IsRectEmpty(&(icon = today::TrayIconRect(screen, window, 1))); })) << "its icon went";
  EXPECT_TRUE(PumpUntil([&] { return today::ShownItems(screen)[0]->cyp == 20; })) << "the start line alone";
}

// After a tap on next the item, selected by the tap, draws nothing below itself: the Today
// screen under the item is its background across, the icon column's place as well.
TEST_F(TodayWithPlayer, AfterNextNothingOfTheItemShowsBelowIt) {
  HWND window = StartPlayer();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1);
  ShowScreen();
  Asker asker;
  ASSERT_TRUE(PumpUntil([&] { return ItemTitle() == asker.Title(); }));
  const std::u16string before = ItemTitle();
  Tap(Middle(GetDlgItem(item, 2354)));
  ASSERT_EQ(AskUntil(window, 123, 1), 1) << "the second item";
  ASSERT_TRUE(PumpUntil([&] { return ItemTitle() == asker.Title() && ItemTitle() != before; }));
  // What lies below the item, once the screen has drawn what the tap changed.
  auto below = [&] {
    Pump();
    RECT r{}, whole{};
    GetWindowRect(item, &r);
    GetWindowRect(screen, &whole);
    HDC dc = GetDC(nullptr);
    int marked = 0;
    for (int y = r.bottom + 1; y < std::min<int>(r.bottom + 40, whole.bottom); ++y) {
      const COLORREF ground = GetPixel(dc, whole.right - 3, y);
      for (int x = whole.left; x < whole.left + (r.right - r.left) / 4; ++x) marked += GetPixel(dc, x, y) != ground;
    }
    ReleaseDC(nullptr, dc);
    return marked;
  };
  EXPECT_EQ(below(), 0) << "pixels of the item's colours below it";
  zb::screen::WritePng(DeviceScreen(), std::string(SCREENSHOT_FOLDER) + "/today-after-next.png");
  EXPECT_EQ(player->Stop(), 0);
}

TEST_F(TodayWithPlayer, WithoutShowTodayIconThePlayerPutsNoIconInTheTray) {
  SetDword(HKEY_CURRENT_USER, kSettingsKey, u"showTodayIcon", 0);
  HWND window = StartPlayer();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "well past the start-up continuation";
  for (const zb::shell::tray::Entry& icon : zb::shell::tray::Icons()) EXPECT_NE(icon.owner, window);
  EXPECT_EQ(player->Stop(), 0);
}

TEST_F(TodayWithPlayer, ATapOnTheItemStartsThePlayerWhenItDoesNotRun) {
  ShowScreen();
  EXPECT_EQ(FindWindowW(kMainWindowClass, nullptr), nullptr);
  RECT r;
  GetWindowRect(item, &r);
  Tap(POINT{r.left + 60, r.top + 8});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr) << "the player started";
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(GetDlgItem(item, 2322)) != FALSE; })) << "the item sees it run";
  // The player was started by the item, not by the test: it is asked to close as the device would,
  // and its process must end (a process left behind would hold the test's output open).
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  ASSERT_NE(process, nullptr);
  PostMessageW(window, WM_CLOSE, 1, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
  const DWORD ended = WaitForSingleObject(process, 60000);
  EXPECT_EQ(ended, WAIT_OBJECT_0) << "the player's process ended";
  if (ended != WAIT_OBJECT_0) ::kill(static_cast<pid_t>(id), SIGKILL);  // the device's id is the host's
  CloseHandle(process);
}

}  // namespace
}  // namespace zb::testing
