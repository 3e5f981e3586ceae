// The player program as other programs of the device reach it: system messages whose parameters
// point at memory, sent with zbdev from a process of its own. A stray address in them costs the
// sender an error, never the player its life; a real buffer of another process gets the text. The
// player's own messages whose numbers are its pointers, device contexts, menus or elements are
// refused from another program, sent or posted, and a refresh period from one is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

struct Sent {
  const char* message;
  const char* wParam;
  const char* lParam;
};

// The player running headless on a device of the test's own, its main window shown.
class ForeignMessages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(window, nullptr); }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  PlayerProcess player{std::vector<std::string>{}};
  HWND window = WaitForShownWindow();
};

TEST_F(ForeignMessages, StrayAddressesInSentSystemMessagesLeaveThePlayerRunning) {
  const Sent cases[] = {
      {"0x0D", "100", "0x41414141"},  // WM_GETTEXT
      {"0x0C", "0", "0x41414141"},    // WM_SETTEXT
      {"0x1A", "0", "0x41414141"},    // WM_SETTINGCHANGE
      {"0x47", "0", "0x41414141"},    // WM_WINDOWPOSCHANGED
      {"0x4E", "0", "0x41414141"},    // WM_NOTIFY
      {"0x87", "0", "0x41414141"},    // WM_GETDLGCODE
  };
  for (const Sent& c : cases) {
    const ToolRun sent = RunTool({ZBDEV_PATH, "send", "Zonbrel", c.message, c.wParam, c.lParam});
    EXPECT_EQ(sent.status, 0) << c.message << ": the sender lives on too";
    EXPECT_EQ(sent.out, "0\n") << c.message;
    EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351) << c.message << ": the player still answers";
  }
  const ToolRun posted = RunTool({ZBDEV_PATH, "post", "Zonbrel", "0x0C", "0", "0x41414141"});
  EXPECT_NE(posted.status, 0) << "a post that points into the sender is refused";

  // This test's own buffer is another process's memory to the player: the text comes back in it.
  WCHAR title[64];
  std::fill(std::begin(title), std::end(title), u'#');
  const LRESULT chars = SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(title));
  EXPECT_GT(chars, 0);
  EXPECT_EQ(title[chars], u'\0');
  WCHAR listed[64] = {};
  GetWindowTextW(window, listed, 64);
  EXPECT_EQ(std::u16string(title), std::u16string(listed));
  EXPECT_EQ(player.Stop(), 0) << "ended by the close, not by a signal";
}

// The player's own messages with a number that stands for memory of the player: another
// program's stray address in each, sent and then posted.
struct Own {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const char* what;
  LRESULT answer = 0;   // a text that is no buffer of the player's: handled as no text
  bool posted = true;   // the window layer lets the post go
};
constexpr LPARAM kStray = 0x41414141;
constexpr Own kOwnMessages[] = {
    {1264, 6, kStray, "interface command: the title's text"},
    {1264, 8, kStray, "interface command: a device context"},
    {1264, 9, kStray, "interface command: a device context"},
    {1264, 10, kStray, "interface command: an element's name"},
    {1264, 16, kStray, "interface command: an element message's record"},
    {1264, 18, kStray, "interface command: a device context"},
    {1264, 21, kStray, "interface command: a media item"},
    {1264, 23, kStray, "interface command: a named command's record"},
    {1264, 29, kStray, "interface command: a status text"},
    {1264, 30, kStray, "interface command: an element's name"},
    {1264, 31, kStray, "interface command: a rectangle to write"},
    {1229, 0, kStray, "a device context for the skin"},
    {1329, 0, kStray, "a path to open", 1},
    {1330, 0, kStray, "a command line to open", 1},
    {1334, 0, kStray, "a title", 1},
    {1428, 8523, kStray, "a string command's buffer"},
    {1225, 0, kStray, "a skin element's click"},
    {WM_PAINT, kStray, 0, "a device context to paint into"},
    {WM_INITMENUPOPUP, kStray, 0, "a menu"},
    {WM_INITDIALOG, 0, kStray, "a dialog's creation value", 0, false},
};

TEST_F(ForeignMessages, ThePlayersOwnMessagesPointingIntoItAreRefusedFromAnotherProgram) {
  const ToolRun sent = RunTool({ZBDEV_PATH, "send", "Zonbrel", "1264", "10", "0x41414141"});
  EXPECT_EQ(sent.status, 0) << "the player answered";
  EXPECT_EQ(sent.out, "0\n");
  ASSERT_EQ(SendMessageW(window, 1428, 100, 3), 351) << "the player still answers";
  for (const Own& m : kOwnMessages) {
    EXPECT_EQ(SendMessageW(window, m.message, m.wParam, m.lParam), m.answer) << m.message << ": " << m.what;
    ASSERT_EQ(SendMessageW(window, 1428, 100, 3), 351) << m.message << ": " << m.what << ", sent";
  }
  // Posted in order, then a command that the player carries out after them.
  for (const Own& m : kOwnMessages)
    EXPECT_EQ(PostMessageW(window, m.message, m.wParam, m.lParam), m.posted ? TRUE : FALSE) << m.what;
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3));
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "the posts ahead of the repeat switch were taken";
  EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351) << "the player still answers";
  // Plain numbers still reach it from anywhere: the remote commands.
  EXPECT_EQ(SendMessageW(window, 1428, MAKELONG(107, 0), 3), 0);
  EXPECT_EQ(SendMessageW(window, 1428, 106, 3), 0);
  EXPECT_EQ(player.Stop(), 0) << "ended by the close, not by a signal";
}

// Three refresh periods of twelve days from another program: the refresh runs at its bound, and
// the close still ends the player.
TEST_F(ForeignMessages, ARefreshPeriodFromAnotherProgramIsBounded) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(window, 1331, 1, kStray), 1);
  EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351);
  EXPECT_EQ(player.Stop(), 0) << "the close ended the player";
}

// A client that registers event waiters through WM_COPYDATA 232 without end: each is an object of
// the device's kernel table, which every program shares. The player holds a bounded number, the
// device's programs can still make their events, and a client that unregisters makes room again.
TEST_F(ForeignMessages, AClientRegisteringEventsWithoutEndLeavesTheDeviceItsKernelTable) {
  const std::u16string name = u"Zonbrel/Stream/Title";
  COPYDATASTRUCT record{232, static_cast<DWORD>((name.size() + 1) * 2), const_cast<char16_t*>(name.c_str())};
  std::vector<LRESULT> held;
  for (int i = 0; i < 2500; ++i) {
    const LRESULT number = SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    if (number) held.push_back(number);
  }
  EXPECT_GE(held.size(), 9u) << "a client event for each of the player's names fits";
  EXPECT_LE(held.size(), 64u);
  std::vector<HANDLE> mine;
  for (int i = 0; i < 100; ++i) mine.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  EXPECT_EQ(std::count(mine.begin(), mine.end(), nullptr), 0) << "another program still makes its events";
  for (HANDLE h : mine) CloseHandle(h);
  ASSERT_FALSE(held.empty());
  SendMessageW(window, 1428, MAKELONG(136, held.front()), 3);  // the client lets one go
  EXPECT_GT(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)), held.back());
  EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351) << "the player still answers";
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
