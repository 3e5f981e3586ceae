// The window chrome's mode bits and the two bubbles: what each mode does to the window (shown,
// minimised, placed at the top), to the "taskbar" setting and to the restore flag; the player's
// bubble and the lock bubble with their registry options; the lock refused without an unlock
// button, and the hold-mode message either way.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "core/device/button_block.h"
#include "core/device/button_lock.h"
#include "core/device/shell_notifications.h"
#include "core/device/window_chrome.h"
#include "core/settings/button_table.h"
#include "core/settings/registry_values.h"
#include "core/settings/settings.h"
#include "core/window/main_window_protocol.h"
#include "core/window/main_window_state.h"
#include "core/window/program_state.h"
#include "settingsui/shell_platform.h"
#include "product_device.h"

namespace zb::testing {
namespace {

// Fixture: a visible STATIC window at top 26, sized 240x294, is set as the program's main window.
// The main-window state is reset and the settings object is fetched, so the chrome functions act
// on this window and the tests read their effects from the window, the settings and the registry.
class WindowChromeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Program().instance = GetModuleHandleW(nullptr);
    window_ = CreateWindowExW(0, u"STATIC", u"", WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    Program().mainWindow = window_;
    // Clearing the main-window state keeps a restore flag left by an earlier test from showing up
    // in this one.
    MainWindow() = MainWindowState{};
    settings_ = GetSettings();
    ASSERT_NE(settings_, nullptr);
  }
  void TearDown() override {
    // The chrome is reset before the window is destroyed, so the minimised flag and any menu bar a
    // test left behind do not reach the next test.
    ResetWindowChrome();
    DestroyWindow(window_);
  }
  int Top() const {
    RECT r{};
    GetWindowRect(window_, &r);
    return r.top;
  }
  // Reads one DWORD option of a bubble from HKEY_CURRENT_USER under
  // ControlPanel\Notifications\{CLSID}, with the CLSID spelled in braced upper-case hex from its
  // fields. A missing key or value gives 0xFFFFFFFF, so a check for 0 or 8 fails on absence
  // instead of passing.
  static DWORD NotificationValue(const CLSID& clsid, const WCHAR* name) {
    WCHAR key[MAX_PATH];
    wsprintfW(key, u"ControlPanel\\Notifications\\{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", clsid.Data1,
              clsid.Data2, clsid.Data3, clsid.Data4[0], clsid.Data4[1], clsid.Data4[2], clsid.Data4[3],
              clsid.Data4[4], clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
    RegKey k;
    if (k.Open(HKEY_CURRENT_USER, key, KEY_READ) != ERROR_SUCCESS) return 0xFFFFFFFF;
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExW(k.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      return 0xFFFFFFFF;
    return value;
  }
  // A bubble counts as shown while the shell still returns its data under kBubbleId; cbStruct is
  // set first, as the structure requires.
  static bool BubbleShown(const CLSID& clsid) {
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    return SUCCEEDED(ShellNotificationGetData(clsid, kBubbleId, &data));
  }

  ProductDevice device_;
  HWND window_ = nullptr;
  CSettings* settings_ = nullptr;
};

// Each case starts from a reset chrome, a cleared restore flag, a shown window at top 26 and its
// own taskbar value. It then applies one mode and checks five effects; for example, mode 4 with
// taskbar 0 ends with taskbar 1, the window visible and moved to top 0.
TEST_F(WindowChromeTest, ModeBits) {
  struct Case {
    const char* name;
    int mode;
    DWORD taskbarBefore;
    DWORD taskbarAfter;
    BOOL minimisedAfter;
    BOOL restoreFlag;
    bool visibleAfter;
    int topAfter;  // -1: unchanged
  };
  const Case cases[] = {
      {"0x90 minimises and leaves the taskbar setting", 0x90, 1, 1, TRUE, FALSE, false, -1},
      {"0x20 brings it back in front", 0x20, 1, 1, FALSE, FALSE, true, -1},
      {"0x82 (deactivation) shows the taskbar but keeps the setting", 0x82, 1, 1, FALSE, TRUE, true, 0},
      {"0x1000 only marks the owned window for restoring", 0x1000, 0, 0, FALSE, TRUE, true, -1},
      {"2 shows the taskbar and stores it", 2, 1, 0, FALSE, FALSE, true, 0},
      {"4 hides the taskbar, places the window at the top and stores it", 4, 0, 1, FALSE, FALSE, true, 0},
      {"1 with taskbar 1 hides the taskbar", 1, 1, 1, FALSE, FALSE, true, 0},
      {"1 with taskbar 0 shows it", 1, 0, 0, FALSE, FALSE, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, case results would depend on order; for example, 0x90 would leave the
    // window minimised for the 0x20 case.
    ResetWindowChrome();
    MainWindow().restoreOwnedWindow = FALSE;
    ShowWindow(window_, SW_SHOW);
    SetWindowPos(window_, nullptr, 0, 26, 240, 294, SWP_NOZORDER);
    settings_->taskbar = c.taskbarBefore;
    const int before = Top();
    ShowNotificationBubble(window_, c.mode);
    EXPECT_EQ(settings_->taskbar, c.taskbarAfter);
    EXPECT_EQ(IsWindowMinimised(), c.minimisedAfter);
    EXPECT_EQ(MainWindow().restoreOwnedWindow, c.restoreFlag);
    EXPECT_EQ(IsWindowVisible(window_) != FALSE, c.visibleAfter);
    // A topAfter of -1 compares against the top read before the call, which is 26 after the
    // SetWindowPos above.
    EXPECT_EQ(Top(), c.topAfter < 0 ? before : c.topAfter);
  }
}

// Mode 0x90 sets the minimised flag; only that flag is checked after mode 1, not the window's
// visibility.
TEST_F(WindowChromeTest, MenuBarStepRestoresAMinimisedWindowWithoutShowingIt) {
  ShowNotificationBubble(window_, 0x90);
  ASSERT_TRUE(IsWindowMinimised());
  ShowNotificationBubble(window_, 1);
  EXPECT_FALSE(IsWindowMinimised()) << "mode 0xA0 cleared the flag";
}

// Mode 0x40 removes the bubble before each case, so only that case's showNotificationIcon decides
// whether mode 0 shows it. Duration 0 and Options 8 are written either way, and a final 0x40
// leaves no bubble.
TEST_F(WindowChromeTest, ThePlayersBubbleAndItsOptions) {
  struct Case {
    DWORD showIcon;
    bool shown;
  };
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    ShowNotificationBubble(window_, 0x40);
    settings_->showNotificationIcon = c.showIcon;
    ShowNotificationBubble(window_, 0);
    EXPECT_EQ(NotificationValue(kPlayerBubbleClsid, u"Duration"), 0u);
    EXPECT_EQ(NotificationValue(kPlayerBubbleClsid, u"Options"), 8u);
    EXPECT_EQ(BubbleShown(kPlayerBubbleClsid), c.shown) << "showNotificationIcon " << c.showIcon;
  }
  ShowNotificationBubble(window_, 0x40);
  EXPECT_FALSE(BubbleShown(kPlayerBubbleClsid));
}

// LockBubbleHtml puts the first button's name after the fixed head and adds "or press" with the
// second name only when that name is not empty. At major 4 it also appends Unlock and Dismiss
// buttons named zb-23 and zb-24; at 5 it does not.
TEST(LockBubbleHtmlTest, NamesTheUnlockButtonsAndAddsButtonsOnOlderSystems) {
  const std::u16string head =
      u"<html><body><form method=\"POST\" action=><table width=100%><tr><td width=100% align=\"center\">All hardware "
      u"buttons are <b>locked</b>.  <BR><BR>To unlock, press and hold ";
  const std::u16string buttons =
      u"<p align=\"right\"><input type=button name='zb-23' value='Unlock'>   <input type=button name='zb-24' "
      u"value='Dismiss'></p></body></html>";
  struct Case {
    std::u16string other;
    DWORD major;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"", 5, head + u"Action.</td></tr></table><hr size=1>"},
      {u"Button 2", 5, head + u"Action or press Button 2.</td></tr></table><hr size=1>"},
      {u"", 4, head + u"Action.</td></tr></table><hr size=1>" + buttons},
  };
  for (const Case& c : cases) EXPECT_EQ(LockBubbleHtml(u"Action", c.other, c.major), c.expected);
}

// A null title and an empty title both give the "controls" heading. A real title is escaped (& < >
// become entities) and placed in bold, and major 4 appends Activate and Dismiss buttons after the
// transport row.
TEST(NowPlayingBubbleHtmlTest, NamesTheTitleAsTextOverTheTransportRow) {
  const std::u16string controls =
      u"<table width=\"100%\"><tr><td width=40% align=right><nobr><a href=\"zb-10\">Zonbrel</a> controls:</nobr>"
      u"</td></tr></table><hr size=1>";
  const std::u16string playing =
      u"<table width=\"100%\"><tr><td width=40% align=right><nobr><a href=\"zb-10\">Now Playing</a>:</nobr></td>"
      u"<td width=100%><b>";
  const std::u16string tail = u"</b></td></tr></table><hr size=1>";
  const std::u16string buttons =
      u"<hr size=1><p align=\"right\"><input type=button name='zb-10' value='Activate'>  <input type=button "
      u"name='zb-24' value='Dismiss'></p></body></html>";
  struct Case {
    const char16_t* title;
    DWORD major;
    std::u16string expected;
  };
  const Case cases[] = {
      {nullptr, 5, controls + BubbleTransportRow()},
      {u"", 5, controls + BubbleTransportRow()},
      {u"Morning Tune", 5, playing + u"Morning Tune" + tail + BubbleTransportRow()},
      {u"Rock & <Roll>", 5, playing + u"Rock &amp; &lt;Roll&gt;" + tail + BubbleTransportRow()},
      {u"Morning Tune", 4, playing + u"Morning Tune" + tail + BubbleTransportRow() + buttons},
  };
  for (const Case& c : cases) EXPECT_EQ(NowPlayingBubbleHtml(c.title, c.major), c.expected);
}

// UpdateNotificationBubble returns false with no bubble, true once mode 0 has shown one, and false
// again after mode 0x40 removes it.
TEST_F(WindowChromeTest, TheBubblesTextIsReplacedWhileItExists) {
  settings_->showNotificationIcon = 1;
  EXPECT_FALSE(UpdateNotificationBubble(NowPlayingBubbleHtml(u"Song", 5))) << "no bubble yet";
  ShowNotificationBubble(window_, 0);
  EXPECT_TRUE(UpdateNotificationBubble(NowPlayingBubbleHtml(u"Song", 5)));
  ShowNotificationBubble(window_, 0x40);
  EXPECT_FALSE(UpdateNotificationBubble(NowPlayingBubbleHtml(u"Song", 5))) << "removed";
}

// The device's profile is the one the test's windows are made on.
class ChromeOnDevice : public WindowChromeTest {
 protected:
  // The profile is written first, then the platform answer kept from an earlier test is dropped,
  // and only then is the base SetUp run, so the window is made under the new profile.
  void SetUpOn(const std::string& profile) {
    device_.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n" + profile);
    ForgetSmartphonePlatform();
    WindowChromeTest::SetUp();
  }
  void TearDown() override {
    WindowChromeTest::TearDown();
    // Forgetting again after teardown keeps the SmartPhone or large-screen answer from reaching
    // tests that run on the default profile.
    ForgetSmartphonePlatform();
  }
};

struct LargeScreenChrome : ChromeOnDevice {
  // 192 dpi is twice the default 96, so the 16-pixel icon becomes 32.
  void SetUp() override { SetUpOn("[screen]\nwidth = 480\nheight = 640\ndpi = 192\n"); }
};

TEST_F(WindowChromeTest, TheBubblesIconIsSixteenPixelsAt96Dpi) {
  EXPECT_EQ(NotificationIconSize().cx, 16);
  EXPECT_EQ(NotificationIconSize().cy, 16);
}

TEST_F(LargeScreenChrome, TheBubblesIconIsTwiceAsLargeAtTwiceTheDpi) {
  EXPECT_EQ(NotificationIconSize().cx, 32);
  EXPECT_EQ(NotificationIconSize().cy, 32);
}

struct SmartphoneChrome : ChromeOnDevice {
  void SetUp() override { SetUpOn("[os]\nplatform = SmartPhone\n"); }
};

// On the default profile, mode 1 makes no menu bar.
TEST_F(WindowChromeTest, APocketPcSkinWithoutTheWishHasNoMenuBar) {
  ShowNotificationBubble(window_, 1);
  EXPECT_EQ(ChromeMenuBar(), nullptr);
}

// A Smartphone always has the menu bar, from the program's resource 168: "Playlist" and "Menu".
TEST_F(SmartphoneChrome, ASmartphonesWindowGetsTheMenuBarOfItsResource) {
  ShowNotificationBubble(window_, 1);
  HWND bar = ChromeMenuBar();
  ASSERT_NE(bar, nullptr);
  // The bar is owned by the player's window, not a child of it.
  EXPECT_EQ(GetWindow(bar, GW_OWNER), window_);
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
  // TB_COMMANDTOINDEX gives -1 for a command not on the bar, so a result of at least 0 proves that
  // both commands are present.
  for (int command : {40083, 40086}) EXPECT_GE(SendMessageW(bar, TB_COMMANDTOINDEX, command, 0), 0) << command;
  WCHAR text[32] = {};
  SendMessageW(bar, TB_GETBUTTONTEXTW, 40083, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"Playlist");
}

// A do-nothing handler is enough for BindButton to make button 5 count as bound.
void IgnoreButton(int, DWORD, void*) {}

TEST_F(WindowChromeTest, LockingNeedsAnUnlockButtonAndTellsTheWindow) {
  // With no button commands applied, no button unlocks, so the first lock request has nothing to
  // fall back on.
  settings_->ApplyButtonCommands(FALSE);
  MSG msg;
  SetButtonLock(1);
  EXPECT_EQ(GetButtonLock(), 0) << "no button unlocks: refused";
  // PM_REMOVE takes each hold message off the queue, so every later peek sees only the change made
  // just before it.
  EXPECT_FALSE(PeekMessageW(&msg, window_, WM_ZB_HOLD_CHANGED, WM_ZB_HOLD_CHANGED, PM_REMOVE));

  // Once button 5 is bound, locking succeeds, posts the hold message with wParam 1 and, since
  // showLockNotificationIcon is 1, shows the lock bubble with Options 8.
  BindButton(5, 17, nullptr, IgnoreButton, FALSE);
  settings_->showLockNotificationIcon = 1;
  SetButtonLock(1);
  EXPECT_EQ(GetButtonLock(), 1);
  ASSERT_TRUE(PeekMessageW(&msg, window_, WM_ZB_HOLD_CHANGED, WM_ZB_HOLD_CHANGED, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_TRUE(BubbleShown(kLockBubbleClsid));
  EXPECT_EQ(NotificationValue(kLockBubbleClsid, u"Options"), 8u);

  // Unlocking posts wParam 0 and removes the lock bubble.
  SetButtonLock(0);
  EXPECT_EQ(GetButtonLock(), 0);
  ASSERT_TRUE(PeekMessageW(&msg, window_, WM_ZB_HOLD_CHANGED, WM_ZB_HOLD_CHANGED, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_FALSE(BubbleShown(kLockBubbleClsid));
  EndButtons();
}

}  // namespace
}  // namespace zb::testing
