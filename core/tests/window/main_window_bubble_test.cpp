// The main window's notification bubble and menus, on the real window with a recording player:
// each link of the bubble runs its transport step and tells the shell what to do with the
// bubble; a notice sent from another thread (where its pointers mean nothing) is refused; a menu
// about to open shows the play order;
// after a key capture the buttons are registered again when the window comes back to the front.
#include <gtest/gtest.h>

#include <aygshell.h>

#include <thread>

#include "core/device/button_block.h"
#include "core/device/button_engine.h"
#include "core/device/button_lock.h"
#include "core/device/button_mapping.h"
#include "core/device/capture_button.h"
#include "core/device/window_chrome.h"
#include "main_window_fixture.h"

namespace zb::testing {
namespace {

using MainWindowBubble = MainWindowTest;

struct LinkCase {
  const char16_t* link;
  BOOL playing;
  std::vector<std::string> calls;
  LRESULT result;
  DWORD returned;  // the notice's return field afterwards (77 untouched)
};

TEST_F(MainWindowBubble, EachLinkRunsItsStepAndTellsTheShellWhatBecomesOfTheBubble) {
  const LinkCase cases[] = {
      {u"zb-10", FALSE, {}, 1, 2},
      {u"zb-11", FALSE, {"Play"}, 1, 2},
      {u"zb-11", TRUE, {"TogglePause"}, 1, 2},
      {u"zb-12", TRUE, {"TogglePause"}, 1, 2},
      {u"zb-12", FALSE, {}, 1, 2},
      {u"zb-13", TRUE, {"Stop 1"}, 1, 2},
      {u"zb-14", TRUE, {"Previous"}, 1, 2},
      {u"zb-15", TRUE, {"Next"}, 1, 2},
      {u"zb-16", TRUE, {}, 1, 2},
      {u"zb-24", TRUE, {}, 1, 2},
      {u"zb-23", TRUE, {}, 0, 1},
      {u"zb-17", TRUE, {}, 0, 77},
      {u"zb-22", TRUE, {}, 0, 77},
      {u"zb-99", TRUE, {}, 0, 77},
      {u"http://example", TRUE, {}, 0, 77},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(std::string(c.link, c.link + std::char_traits<char16_t>::length(c.link)));
    target.playing = c.playing;
    NMSHN notice{};
    notice.hdr.code = SHNN_LINKSEL;
    notice.dwReturn = 77;
    notice.pszLink = c.link;
    EXPECT_EQ(SendMessageW(window, WM_NOTIFY, kBubbleId, reinterpret_cast<LPARAM>(&notice)), c.result);
    EXPECT_EQ(notice.dwReturn, c.returned);
    EXPECT_EQ(target.Take(), c.calls);
  }
}

TEST_F(MainWindowBubble, OnlyTheBubblesOwnLinkNoticesCount) {
  target.playing = TRUE;
  NMSHN notice{};
  notice.hdr.code = SHNN_DISMISS;
  notice.pszLink = u"zb-15";
  EXPECT_EQ(SendMessageW(window, WM_NOTIFY, kBubbleId, reinterpret_cast<LPARAM>(&notice)), 0) << "not a link";
  notice.hdr.code = SHNN_LINKSEL;
  EXPECT_EQ(SendMessageW(window, WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&notice)), 0) << "another notification";
  EXPECT_EQ(SendMessageW(window, WM_NOTIFY, kBubbleId, 0), 0) << "no notice at all";
  // From another thread the pointer would be another process's as likely as not: refused unread.
  LRESULT fromThread = -1;
  std::thread other([&] { fromThread = SendMessageW(window, WM_NOTIFY, kBubbleId, reinterpret_cast<LPARAM>(&notice)); });
  while (fromThread == -1) {
    PumpMainThread();
    std::this_thread::yield();
  }
  other.join();
  EXPECT_EQ(fromThread, 0);
  EXPECT_FALSE(PostMessageW(window, WM_NOTIFY, kBubbleId, reinterpret_cast<LPARAM>(&notice))) << "never posted";
  EXPECT_TRUE(target.Take().empty());
}

TEST_F(MainWindowBubble, AMenuAboutToOpenShowsThePlayOrder) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 40092, u"Repeat");
  AppendMenuW(menu, MF_STRING, 40093, u"Shuffle");
  for (const auto& [repeat, shuffle] : {std::pair{TRUE, FALSE}, std::pair{FALSE, TRUE}}) {
    target.repeat = repeat;
    target.shuffle = shuffle;
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ((GetMenuState(menu, 40092, MF_BYCOMMAND) & MF_CHECKED) != 0, repeat != FALSE);
    EXPECT_EQ((GetMenuState(menu, 40093, MF_BYCOMMAND) & MF_CHECKED) != 0, shuffle != FALSE);
  }
  DestroyMenu(menu);
}

TEST_F(MainWindowBubble, AfterAKeyCaptureTheButtonsAreRegisteredAgainOnActivation) {
  SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_EQ(ButtonState().hotKeyWindow, window) << "the buttons are the main window's";
  // A capture window maps every button for itself, then goes.
  HWND capture = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetCaptureWindow(capture);
  StopButtonMapping();
  StartButtonMapping(TRUE, TRUE);
  EXPECT_TRUE(IsButtonHookInstalled());
  DestroyWindow(capture);
  EndButtonCapture();
  EXPECT_TRUE(ButtonState().reregister) << "the capture's window took its registration with it";
  SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_FALSE(ButtonState().reregister);
  EXPECT_FALSE(IsButtonHookInstalled()) << "the settings map no hook";
  EXPECT_EQ(ButtonState().hotKeyWindow, window) << "registered again on the main window";
}

}  // namespace
}  // namespace zb::testing
