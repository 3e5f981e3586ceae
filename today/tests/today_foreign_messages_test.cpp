// The Today screen and its item as another program of the device reaches them: zbdev sends and
// posts the screen's and the item's own messages, whose parameters are records of the Today
// screen's process. Neither window takes them from another program, and both live on. Nor does
// the screen, the device's desktop, take another program's close, which still ends the player.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"
#include "today_screen_process.h"

namespace zb::testing {
namespace {

class TodayForeignMessages : public ::testing::Test {
 protected:
  // The Today screen started, showing the player's item.
  void StartTheScreen() {
    device.WriteProfile(std::string("[program]\nhost = ") + TODAY_BIN_FOLDER + "\n");
    ASSERT_NO_FATAL_FAILURE(EnableThePlayersItem());
    todayScreen.emplace(ZBTODAYSCREEN_PATH, std::vector<std::string>{});
    ASSERT_TRUE(todayScreen->Started());
    const TodayScreenWindows shown = WaitForTheItem();
    screen = shown.screen;
    item = shown.item;
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(item, nullptr);
  }
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  std::optional<ChildProcess> todayScreen;
  HWND screen = nullptr, item = nullptr;
};

TEST_F(TodayForeignMessages, TheScreensAndTheItemsRecordMessagesFromAnotherProgramAreRefused) {
  ASSERT_NO_FATAL_FAILURE(StartTheScreen());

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
  EXPECT_EQ(todayScreen->Wait(0), -1) << "the Today screen still runs";
  EXPECT_TRUE(IsWindow(item));
  EXPECT_EQ(todayScreen->Stop(), 0) << "and closes on the device's close";
}

TEST_F(TodayForeignMessages, AnotherProgramsCloseLeavesTheDesktopAndStillEndsThePlayer) {
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  ASSERT_NO_FATAL_FAILURE(StartTheScreen());
  PlayerProcess player({});
  ASSERT_NE(WaitForShownWindow(), nullptr);

  for (const std::string how : {"send", "post"}) {
    const ToolRun run = RunTool({ZBDEV_PATH, how, "DesktopExplorerWindow", "0x10", "0", "0"});  // WM_CLOSE
    EXPECT_EQ(run.status, 0) << how << ": " << run.err;
  }
  // A send after the post is served after it.
  EXPECT_EQ(RunTool({ZBDEV_PATH, "send", "DesktopExplorerWindow", "0x0E", "0", "0"}).out, "5\n") << "\"Today\"";
  EXPECT_EQ(todayScreen->Wait(0), -1) << "the Today screen still runs";
  EXPECT_TRUE(IsWindow(screen));
  EXPECT_TRUE(IsWindow(item)) << "with the player's item";

  EXPECT_EQ(RunTool({ZBDEV_PATH, "post", "Zonbrel", "0x10", "0", "0"}).status, 0);
  EXPECT_EQ(player.Wait(kLoadedMachineMs), 0) << "the player's window takes the close its class declares";
  EXPECT_EQ(todayScreen->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
