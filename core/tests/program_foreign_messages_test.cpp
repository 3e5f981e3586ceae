// The player program as other programs of the device reach it: system messages whose parameters
// point at memory, sent with zbdev from a process of its own. A stray address in them costs the
// sender an error, never the player its life; a real buffer of another process gets the text.
#include <gtest/gtest.h>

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

TEST(ForeignMessages, StrayAddressesInSentSystemMessagesLeaveThePlayerRunning) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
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

}  // namespace
}  // namespace zb::testing
