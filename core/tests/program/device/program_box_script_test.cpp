// The player's first-run question ("Associate Zonbrel with known file types?") answered in
// advance through the message boxes' script: the player this test started takes the test's Yes
// and takes the file types over; an answer set by another program of the device, an answer the
// question has no button for, or a Yes to a player started as a user starts it, is no answer:
// the question shows, and nothing is taken over unless the user says so.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/settings/associations.h"
#include "device/test_harness.h"
#include "gwes/dialogs/message_box.h"
#include "gwes/windows/wm_window_list.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

// The player's question on the screen, once it shows; nullptr once the player's window shows
// without it (the question is asked before the window shows).
HWND ShownQuestion(int32_t playerPid) {
  for (const Deadline deadline; !deadline.Passed(); RealSleep(20)) {
    for (const wm::ListedWindow& w : wm::ListWindows())
      if (w.pid == playerPid && w.className == u"ZbMessageBox" && w.title == u"Zonbrel" && w.shown) return w.hwnd;
    HWND window = FindWindowW(kMainWindowClass, nullptr);
    if (window && GetWindowLongW(window, GWL_USERDATA) == 1) return nullptr;
  }
  return nullptr;
}

TEST(ProgramBoxScript, OnlyTheTestThatStartedThePlayerAnswersItsBoxesAndOnlyWithOneOfTheirButtons) {
  struct Case {
    const char* what;
    bool byAnotherProgram;
    int answer;
    bool startedByTheTest;  // with the test's switch, or as a user starts it
    bool answered;
  };
  const Case cases[] = {
      {"the test's Yes", false, IDYES, true, true},
      {"another program's Yes", true, IDYES, true, false},
      {"the test's OK, which the question has no button for", false, IDOK, true, false},
      {"the test's Yes to a player a user started", false, IDYES, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProductDevice device;
    EnvScope display{"ZONBREL_DISPLAY", "none"};
    EnvScope audio{"ZONBREL_AUDIO", "null"};
    // A device where the question was never answered.
    const DWORD never = 0;
    WriteSetting(u"setAssociations", REG_DWORD, &never, sizeof never);
    if (c.byAnotherProgram) {
      ASSERT_EQ(RunTool({GWES_HELPER_PATH, "script-box", std::to_string(c.answer)}).status, 0);
    } else {
      ASSERT_TRUE(wm::ScriptMessageBox(u"", c.answer));
    }
    std::optional<PlayerProcess> player;
    {
      std::optional<EnvScope> asAUser;
      if (!c.startedByTheTest) asAUser.emplace(device::kTestHarnessVariable, nullptr);
      player.emplace(std::vector<std::string>{});
    }
    ASSERT_TRUE(player->Started());
    const int32_t pid = player->Pid();
    if (c.answered) {
      EXPECT_EQ(ShownQuestion(pid), nullptr) << "answered without showing";
      ASSERT_NE(WaitForShownWindow(), nullptr);
      const auto shown = wm::ShownMessageBoxes();
      ASSERT_EQ(shown.size(), 1u) << "the test reads the question of the player it started";
      EXPECT_EQ(shown[0].pid, pid);
      EXPECT_EQ(shown[0].answer, IDYES);
      EXPECT_TRUE(IsAssociated(u"mp3")) << "Yes takes the file types over";
    } else {
      EXPECT_NE(ShownQuestion(pid), nullptr) << "the question shows";
      EXPECT_FALSE(IsAssociated(u"mp3")) << "nothing is taken over while it asks";
    }
    // The device's close answers a question still open as refused (No).
    EXPECT_EQ(player->Stop(), 0);
    EXPECT_EQ(IsAssociated(u"mp3") != FALSE, c.answered);
    wm::ClearMessageBoxScript();
  }
}

}  // namespace
}  // namespace zb::testing
