// The start-up continuation and unattended mode: with the bit 2 of "buttonFlags" set, playing keeps
// the device in unattended mode until the music stops or pauses; without it the device is left
// as it is.
#include <algorithm>

#include "core/player/open_library.h"
#include "transport_fixture.h"
#include "unattended_mode.h"

namespace zb::testing {
namespace {

class UnattendedAtStart : public TransportTest {
 protected:
  void StartWith(DWORD buttonFlags) {
    GetSettings()->buttonFlags = buttonFlags;
    OpenLibrary(core_.get());
    AddItems({u"\\Music\\one.fake", u"\\Music\\two.fake"});
  }
  void TearDown() override {
    if (InUnattendedMode()) UnattendedModeHook(3, nullptr, 0, nullptr, nullptr);
    TransportTest::TearDown();
  }
};

TEST_F(UnattendedAtStart, TheButtonFlagKeepsTheDeviceUnattendedWhilePlaying) {
  StartWith(2 | 1);
  ASSERT_FALSE(InUnattendedMode());
  core_->Play(FALSE);
  EXPECT_TRUE(InUnattendedMode()) << "play";
  core_->TogglePause();
  EXPECT_FALSE(InUnattendedMode()) << "pause";
  core_->TogglePause();
  EXPECT_TRUE(InUnattendedMode()) << "unpause";
  core_->Stop(TRUE);
  EXPECT_FALSE(InUnattendedMode()) << "stop";
}

// The player's end while a song plays ends the mode the play began, paused or not, and the
// hooks hear the stop before and after the decoder's.
TEST_F(UnattendedAtStart, ThePlayersEndWhilePlayingLeavesTheDeviceAttended) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    StartWith(2 | 1);
    core_->Play(FALSE);
    ASSERT_EQ(InUnattendedMode(), true);
    if (paused) core_->TogglePause();
    ScriptedHooks().TakeSeen();
    core_.reset();
    EXPECT_FALSE(InUnattendedMode());
    const std::vector<std::string> seen = ScriptedHooks().TakeSeen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "event 3 in 0"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "event 3 in 1"), 1);
    MakeCore();
  }
}

TEST_F(UnattendedAtStart, WithoutTheButtonFlagTheDeviceIsLeftAlone) {
  StartWith(1 | 4);
  core_->Play(FALSE);
  EXPECT_TRUE(core_->IsPlaying());
  EXPECT_FALSE(InUnattendedMode());
}

}  // namespace
}  // namespace zb::testing
