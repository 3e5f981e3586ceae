// Another program of the device writes a setting to the registry and asks the running player to
// read its settings again (control message 129): the setting the user changed in the player
// since its last save stays, in the player and after a restart, and the other program's is taken.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

constexpr WORD kRemainingShown = 137, kShowRemaining = 138, kAutoResume = 118, kReload = 129;

TEST(ProgramSettingsReload, TheUsersChangeOutlivesAnotherProgramsReloadAndARestart) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::optional<PlayerProcess> player;
  player.emplace(std::vector<std::string>{});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  // The user has the time shown as what remains, as the Today item's toggle asks.
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(kShowRemaining, 1), 3));
  ASSERT_EQ(AskUntil(window, kRemainingShown, 1), 1);

  const DWORD on = 1;
  WriteSetting(u"autoResume", REG_DWORD, &on, sizeof on);
  SendMessageW(window, 1428, kReload, 3);
  EXPECT_EQ(SendMessageW(window, 1428, kAutoResume, 3), 1) << "the other program's setting is taken";
  EXPECT_EQ(SendMessageW(window, 1428, kRemainingShown, 3), 1) << "the user's is kept";

  ASSERT_EQ(player->Stop(), 0);
  player.emplace(std::vector<std::string>{});
  window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, 1428, kRemainingShown, 3), 1) << "the user's setting after a restart";
  EXPECT_EQ(SendMessageW(window, 1428, kAutoResume, 3), 1);
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
