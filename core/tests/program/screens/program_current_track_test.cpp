// "Current Track..." of the skin's menu in the real player: the classic skin shows the playlist
// itself, so the entry draws the current row again and opens no menu of its own; the built-in
// skin, which shows no playlist, opens its Play/Stop menu.
#include "sheet_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class CurrentTrackInPlayer : public SheetInPlayer {
 protected:
  CurrentTrackInPlayer() : SheetInPlayer("current-track") {}
  // The menu opened at `menuButton`, "Current Track..." chosen in it `downs` rows down.
  void ChooseCurrentTrack(POINT menuButton, int downs, const std::string& shot) {
    Tap(menuButton);
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
        << "the menu opened";
    for (int i = 0; i < downs; ++i) Key("Down");
    Shot(shot + "-menu");
    Key("Return");
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(CurrentTrackInPlayer, ASkinShowingThePlaylistOpensNoMenuForIt) {
  fs::copy_file(CLASSIC_SKIN_PACKAGE, device.card() / "classic.wsz");
  ChooseSkin(u"\\Storage Card\\classic.wsz");
  ASSERT_NO_FATAL_FAILURE(Start());
  // The skin's right-hand MENU button, in the main window below the navigation bar.
  RECT main{};
  ASSERT_TRUE(GetWindowRect(window, &main));
  ChooseCurrentTrack(POINT{main.left + 225, main.top + 6}, 2, "classic");
  RealSleep(1500);  // a menu of its own would show by now
  Shot("classic-after");
  const int shown = PopupsShown();
  EXPECT_EQ(shown, 0) << "no Play/Stop menu over the skin's own playlist";
  EXPECT_EQ(AskUntil(window, 121, 0), 0) << "and nothing played";
  if (shown) Key("Escape");
  EXPECT_EQ(player->Stop(), 0);
}

TEST_F(CurrentTrackInPlayer, ASkinWithoutAPlaylistOpensItsPlayStopMenu) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ChooseCurrentTrack(OnSkin(kMenuButton), 2, "built-in");  // after "Full Screen"
  RealSleep(1000);  // the menu chosen from is gone by then
  EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
      << "the Play/Stop menu";
  Shot("built-in-after");
  Key("Escape");
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
