// The start-up continuation and unattended mode: with the bit 2 of "buttonFlags" set, playing keeps
// the device in unattended mode until the music stops or pauses; without it the device is left
// as it is.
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

TEST_F(UnattendedAtStart, WithoutTheButtonFlagTheDeviceIsLeftAlone) {
  StartWith(1 | 4);
  core_->Play(FALSE);
  EXPECT_TRUE(core_->IsPlaying());
  EXPECT_FALSE(InUnattendedMode());
}

}  // namespace
}  // namespace zb::testing
