// The album-art view of a new device's player, as a user walks it with the skin's visualisation
// button while a song plays: the small view, the full view, and back out of the full view by a tap
// or by Back; after either way out the button walks the same views again with the art drawn, a new
// song and a restart leave the view as the user left it, and the next tap on the menu button opens
// the menu. At 240x320 and 480x640; the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "album_art_on_display.h"
#include "device_screen.h"
#include "player_on_display.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

// The built-in skin's places in 240x320 points: the visualisation and menu buttons, the next
// button, the small view and the time on the time card, and the song's title line.
constexpr POINT kArtVisButton{166, 296}, kArtMenuButton{212, 296}, kArtNextButton{174, 206};
constexpr RECT kArtSmallView{168, 96, 226, 136}, kArtTime{10, 94, 163, 124}, kArtTitle{8, 30, 232, 50};

class AlbumArtViewInPlayer : public AlbumArtOnDisplay {
 protected:
  AlbumArtViewInPlayer() : AlbumArtOnDisplay("album-art") {}

  std::string NameOf(const std::string& what) const { return SizeName(GetParam()) + "-" + what; }
  // The playing song's screen as the player's refresh draws it: the reference the views are
  // compared with.
  zb::screen::Picture PlayingShotOf(const std::string& what) { return ShotPlaying(NameOf(what), On(kArtTime)); }

  bool ViewShownOverTheScreen() {
    return ViewShownOver(RECT{0, GetParam().height / 4, GetParam().width, GetParam().height / 2});
  }

  // The small view with the song's art in it: the module shown there, drawing something other
  // than the plain player's card.
  void ExpectSmallArt(const zb::screen::Picture& plain, const std::string& what) {
    EXPECT_EQ(ModuleUntil(1), 1) << what << ": the module is loaded";
    EXPECT_EQ(ReadUntil([this] { return static_cast<LRESULT>(ViewShownOver(On(kArtSmallView))); },
                        [](LRESULT v) { return v != 0; }),
              1)
        << what << ": the view shows over the small area";
    const zb::screen::Picture p = ShotShowing(
        NameOf(what), [&](const zb::screen::Picture& now) { return RegionDiffers(plain, now, On(kArtSmallView)); });
    EXPECT_TRUE(RegionDiffers(plain, p, On(kArtSmallView))) << what << ": the art is drawn in the small area";
  }
  // The full view: over the screen, the title line gone under it.
  void ExpectFullView(const zb::screen::Picture& plain, const std::string& what) {
    EXPECT_EQ(ReadUntil([this] { return static_cast<LRESULT>(ViewShownOverTheScreen()); },
                        [](LRESULT v) { return v != 0; }),
              1)
        << what << ": the view shows over the screen";
    const RECT middle = On(RECT{40, 60, 200, 260});
    const zb::screen::Picture p = ShotShowing(NameOf(what), [&](const zb::screen::Picture& now) {
      return RegionDiffers(plain, now, On(kArtTitle)) && RegionDiffers(plain, now, middle);
    });
    EXPECT_TRUE(RegionDiffers(plain, p, middle)) << what << ": the art is drawn over the screen";
  }
  // The plain player again: no module, the title line as before.
  void ExpectPlain(const zb::screen::Picture& plain, const std::string& what) {
    EXPECT_EQ(ModuleUntil(0), 0) << what << ": no module is loaded";
    const zb::screen::Picture p = ShotShowing(
        NameOf(what), [&](const zb::screen::Picture& now) { return !RegionDiffers(plain, now, On(kArtTitle)); });
    EXPECT_FALSE(RegionDiffers(plain, p, On(kArtTitle))) << what << ": the title line shows";
    EXPECT_FALSE(ViewShownOverTheScreen()) << what;
  }
};

TEST_P(AlbumArtViewInPlayer, TheViewsComeBackAfterTheFullViewIsLeftAndStayLeft) {
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start({"\\Storage Card\\Music\\First.mp3"}));
  PlayerProcess enqueue({"/ENQUEUE", "\\Storage Card\\Music\\Second.mp3"});
  EXPECT_EQ(enqueue.Wait(kLoadedMachineMs), 0);
  ASSERT_EQ(AskUntil(window, 125, 2), 2);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  const zb::screen::Picture plain = PlayingShotOf("1-playing");
  ASSERT_EQ(VisValue(2), 0) << "a new device shows no module";

  Tap(On(kArtVisButton));
  ExpectSmallArt(plain, "2-small-art");
  Tap(On(kArtVisButton));
  ExpectFullView(plain, "3-full-view");
  Tap(On(POINT{120, 160}));
  ExpectPlain(plain, "4-left-by-a-tap");
  // The next tap is the user's: the menu button opens the menu.
  Tap(On(kArtMenuButton));
  EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
      << "the tap on the menu button after the full view opens the menu";
  Key("Escape");
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0);

  // Within the same song: a new song's run would make the view again.
  Tap(On(kArtVisButton));
  ExpectSmallArt(plain, "5-small-art-again");
  EXPECT_EQ(SendMessageW(window, 1428, 123, 3), 0) << "still the first song";
  Tap(On(kArtVisButton));
  ExpectFullView(plain, "6-full-view-again");
  Key("Escape");
  ExpectPlain(plain, "7-left-by-back");

  // The next song keeps the view as the user left it.
  Tap(On(kArtNextButton));
  ASSERT_EQ(AskUntil(window, 123, 1), 1) << "the second song";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  RealSleep(2000);
  EXPECT_EQ(VisValue(2), 0) << "no module came back with the new song";
  EXPECT_FALSE(ViewShownOverTheScreen()) << "no full view came back with the new song";
  ShotOf("8-next-song");
  ASSERT_EQ(player->Stop(), 0);

  // Nor does a restart bring it back; the button walks the views as before.
  ASSERT_NO_FATAL_FAILURE(Start({"\\Storage Card\\Music\\First.mp3"}));
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing after a restart";
  RealSleep(2000);
  EXPECT_EQ(VisValue(2), 0) << "no module after a restart";
  EXPECT_FALSE(ViewShownOverTheScreen()) << "no full view after a restart";
  const zb::screen::Picture restarted = PlayingShotOf("9-after-a-restart");
  Tap(On(kArtVisButton));
  ExpectSmallArt(restarted, "10-small-art-after-a-restart");
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, AlbumArtViewInPlayer, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
