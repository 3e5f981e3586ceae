// The Today screen and its item as another program of the device reaches them: zbdev sends and
// posts the screen's and the item's own messages, whose parameters are records of the Today
// screen's process. Neither window takes them from another program, and both live on.
#include <gtest/gtest.h>

#include <string>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"
#include "today_screen_process.h"

namespace zb::testing {
namespace {

TEST(TodayForeignMessages, TheScreensAndTheItemsRecordMessagesFromAnotherProgramAreRefused) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  device.WriteProfile(std::string("[program]\nhost = ") + TODAY_BIN_FOLDER + "\n");
  ASSERT_NO_FATAL_FAILURE(EnableThePlayersItem());
  ChildProcess todayScreen(ZBTODAYSCREEN_PATH, {});
  ASSERT_TRUE(todayScreen.Started());
  const auto [screen, item] = WaitForTheItem();
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(item, nullptr);

  struct Case {
    std::string to;
    const char* message;
    const char* wParam;
    const char* lParam;
  };
  const std::string itemHandle = std::to_string(reinterpret_cast<uintptr_t>(item));
  const Case cases[] = {
      {"DesktopExplorerWindow", "1125", "0", "0x41414141"},  // draw the watermark: a record read
      {"DesktopExplorerWindow", "1125", "0", "-1"},
      {itemHandle, "1267", "0x41414141", "0"},               // the item's refresh query: a record written
  };
  for (const std::string how : {"send", "post"}) {
    for (const Case& c : cases) {
      const ToolRun run = RunTool({ZBDEV_PATH, how, c.to, c.message, c.wParam, c.lParam});
      EXPECT_EQ(run.status, 0) << how << " " << c.to << " " << c.message << ": " << run.err;
      if (how == "send") {
        EXPECT_EQ(run.out, "0\n") << c.to << " " << c.message;
      }
    }
  }
  // A send after the posts is served after them: the Today screen took them all and lives.
  const ToolRun alive = RunTool({ZBDEV_PATH, "send", "DesktopExplorerWindow", "0x0E", "0", "0"});  // WM_GETTEXTLENGTH
  EXPECT_EQ(alive.out, "5\n") << "\"Today\"";
  EXPECT_EQ(todayScreen.Wait(0), -1) << "the Today screen still runs";
  EXPECT_TRUE(IsWindow(item));
  EXPECT_EQ(todayScreen.Stop(), 0) << "and closes on the device's close";
}

}  // namespace
}  // namespace zb::testing
