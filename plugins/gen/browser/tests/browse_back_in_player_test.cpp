// Back in the running player's Browse, through the display's keys: with the Menu popup open the
// Back key (Escape) closes the popup and leaves Browse open; Left or Back held at a level goes
// back to the home list, where its repeats stop, and only a fresh press closes Browse.
#include "browse_on_display.h"

namespace zb::testing {
namespace {

class BrowseBackInPlayer : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "song.mp3", 1, "Morning", "Ruby Lane", "1"));
    ScanCard();
    Start({"\\Storage Card\\song.mp3"});
  }
  // From the home list with its first row selected, Playlists opened.
  void OpenPlaylists(HWND box) {
    Keys({"Up", "Up", "Up", "Up", "Right"});  // round to "Now Playing", then up to "Playlists"
    ASSERT_TRUE(TitleBecomes(box, u"Playlists"));
  }
};

TEST_F(BrowseBackInPlayer, TheBackKeyClosesTheOpenMenuAndLeavesBrowseOpen) {
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr);
  Tap(kBrowseMenuKey);
  ASSERT_TRUE(PopupsBecome(1)) << "the Menu soft key opened its popup";
  Keys({"Escape"});
  EXPECT_TRUE(PopupsBecome(0)) << "Back closed the popup";
  // Then Back at the home list closes Browse, which was open all along.
  ASSERT_TRUE(IsWindow(box) && IsWindowVisible(box));
  OpenPlaylists(box);
  Keys({"Escape"});
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  Keys({"Escape"});
  EXPECT_TRUE(Gone(box));
  EXPECT_EQ(Popups(), 0);
  EXPECT_EQ(player->Stop(), 0);
}

// Left, or the Back key (Escape), held.
class HeldKeyInBrowse : public BrowseBackInPlayer, public ::testing::WithParamInterface<const char*> {};

TEST_P(HeldKeyInBrowse, GoesBackToTheHomeListAndStopsThere) {
  const char* key = GetParam();
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenPlaylists(box));
  // Held: its press goes back to the home list, and the keyboard's repeats of the press come
  // there for as long as it is held.
  ASSERT_TRUE(KeysRepeat(true));
  ASSERT_EQ(RunTool({"xdotool", "keydown", key}).status, 0);
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  ASSERT_EQ(RunTool({"xdotool", "sleep", "1.5", "keyup", key}).status, 0);
  ASSERT_TRUE(KeysRepeat(false));
  // Browse is still there for the keys that follow, with Playlists selected again.
  Keys({"Right"});
  ASSERT_TRUE(TitleBecomes(box, u"Playlists")) << "the repeats closed Browse";
  Keys({key});
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  // A fresh press at the home list closes it.
  Keys({key});
  EXPECT_TRUE(Gone(box));
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeyInBrowse, ::testing::Values("Left", "Escape"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(BrowseBackInPlayer, AfterOkClosedBrowseTheNextTapIsTaken) {
  for (int round = 0; round < 2; ++round) {
    HWND box = OpenBrowse();
    ASSERT_NE(box, nullptr) << "the list button's tap in round " << round;
    Tap(kTitleOk);
    ASSERT_TRUE(Gone(box)) << "ok closed Browse";
    Tap(POINT{210, 296});
    EXPECT_TRUE(PopupsBecome(1)) << "menu " << round;
    Keys({"Escape"});
    EXPECT_TRUE(PopupsBecome(0)) << "menu closed " << round;
  }
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
