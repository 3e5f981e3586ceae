// The skin's visualisation buttons as the core passes them on (CPlayerCore::UpdateVisMode): with
// nothing open the view swaps album art and no picture, the oscilloscope and the spectrum hand
// over to the library's view (none here: no picture), and the large toggle does nothing; with an
// item open the small view steps (a skin with VISSMALL) and the large view toggles (asked for, or
// a skin without VISSMALL).
#include "core/vis/vis_host.h"
#include "skin/elements/skin.h"
#include "skin/elements/skin_label.h"
#include "transport_fixture.h"

namespace zb::testing {
namespace {

class VisModeUpdate : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    CSettings* settings = GetSettings();
    settings->visOscilloMode = 0;
    settings->visSpectrumMode = 0;
    settings->visFullscreen = 0;
    settings->PluginFile[0] = 0;  // no visualisation library: the built-in view alone
  }
  void WearSkin(bool withSmallView) {
    auto* skin = new CSkin(window_.Handle());
    if (withSmallView) {
      auto* label = new CSkinLabel(skin);
      label->SetName(u"VISSMALL");
      skin->AddElement(label, -1);
    }
    core_->ApplySkin(skin);
  }
  CVisHost& Host() { return *core_->GetVisHost(); }
  void ModeTo(int mode) {
    for (int i = 0; i < 4 && Host().BuiltInMode() != mode; ++i) Host().CycleMode(0);
    ASSERT_EQ(Host().BuiltInMode(), mode);
  }
  void Open() {
    AddItems({u"\\Music\\a.fake"});
    core_->Play(FALSE);
    ASSERT_TRUE(core_->IsPlaying());
  }
};

TEST_F(VisModeUpdate, WithNothingOpenTheViewSwapsAlbumArtAndNoPictureOnly) {
  WearSkin(true);
  constexpr DWORD kUntouched = 0x77;  // every step of the cycle writes the setting
  struct Case {
    int before;
    BOOL forceLarge;
    int after;
    DWORD visMode;
  } const cases[] = {
      {0, FALSE, 3, 3},  // the swap (a step on from 0 would give the oscilloscope)
      {3, FALSE, 0, 0},
      // The mode stays, so the cycle switches to the library's view; without a library it
      // falls back to no picture.
      {1, FALSE, 0, 0},
      {2, FALSE, 0, 0},
      {0, TRUE, 0, kUntouched},  // no step at all
      {3, TRUE, 3, kUntouched},
  };
  for (const Case& c : cases) {
    ModeTo(c.before);
    GetSettings()->visMode = kUntouched;
    core_->UpdateVisMode(c.forceLarge);
    EXPECT_EQ(Host().BuiltInMode(), c.after) << c.before << " force " << c.forceLarge;
    EXPECT_EQ(GetSettings()->visMode, c.visMode) << c.before << " force " << c.forceLarge;
  }
}

TEST_F(VisModeUpdate, WithAnItemOpenTheSmallViewStepsAndTheLargeOneToggles) {
  Open();
  struct Case {
    bool smallView;
    BOOL forceLarge;
    int after;  // from mode 1: request 0 steps on to 2, request 1 switches the module view (mode 0)
  } const cases[] = {{true, FALSE, 2}, {true, TRUE, 0}, {false, FALSE, 0}, {false, TRUE, 0}};
  for (const Case& c : cases) {
    WearSkin(c.smallView);
    ModeTo(1);
    core_->UpdateVisMode(c.forceLarge);
    EXPECT_EQ(Host().BuiltInMode(), c.after) << "VISSMALL " << c.smallView << " force " << c.forceLarge;
    EXPECT_EQ(GetSettings()->visMode & 0xF, static_cast<DWORD>(c.after));
  }
}

}  // namespace
}  // namespace zb::testing
