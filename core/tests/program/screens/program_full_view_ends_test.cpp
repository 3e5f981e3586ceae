// The full album-art view as a user meets its ends while a song plays. Turned (the system tells
// every window with WM_SETTINGCHANGE 0x3002), the screen wears the landscape skin beside the
// player with the full view over it, and turned back the portrait skin with the full view as it
// was, the shell's bar over neither; a skin another program sets shows the full view too. Play's end ends the view: the next
// play starts from the plain player. After each, a tap or Back leaves the view and the
// visualisation button walks the views as before: the small view with the art, the full view
// with it, and back to the plain player. At 240x320 and 480x640; the screens are kept for a
// person to look at.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser_display.h>

#include <filesystem>
#include <string>

#include "album_art_on_display.h"
#include "screen_turn.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// Places of the built-in skin's two shapes in points: its visualisation and play buttons and the
// ring of the play button (in the accent colour) upright, the ring turned, the small view upright,
// and its title line.
constexpr POINT kUprightVisButton{166, 296}, kUprightPlayButton{120, 206}, kUprightPlayRing{98, 206};
constexpr POINT kTurnedPlayRing{138, 162};
constexpr RECT kUprightSmallView{168, 96, 226, 136}, kUprightTitle{8, 30, 232, 50};
constexpr uint32_t kSkinAccent = 0x4C9EFF;

class FullViewEnds : public AlbumArtOnDisplay {
 protected:
  FullViewEnds() : AlbumArtOnDisplay("full-view-ends") {}
  void SetUp() override {
    AlbumArtOnDisplay::SetUp();
    if (HasFatalFailure()) return;
    // The upright skin chosen, a copy of it under another name, its landscape variant beside them.
    const char* portrait = GetParam().width == 240 ? CALM_SKIN_PACKAGE : LARGE_SKIN_PACKAGE;
    fs::copy_file(portrait, device.card() / "calm-portrait.zsz");
    fs::copy_file(portrait, device.card() / "calm-again.zsz");
    fs::copy_file(LANDSCAPE_SKIN_PACKAGE, device.card() / "calm-landscape.zsz");
    ChooseSkin(u"\\Storage Card\\calm-portrait.zsz");
  }
  // The middle of the screen as it stands now, where the full view shows and the skin's places
  // would otherwise be; and all of it below the shell's bar (which one full view leaves in sight
  // and another covers, as the bar stands above the player's window or not).
  static RECT Middle() {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    return RECT{0, h / 4, w, h * 3 / 4};
  }
  static RECT BelowTheBar() {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    return RECT{0, h / 8, w, h};
  }

  // The full view: its module loaded, its window over the screen, drawn over most of what `skin`
  // shows there. The screen once it shows that, the same in two looks in a row (drawn whole),
  // kept as `what`.
  zb::screen::Picture ExpectFullView(const zb::screen::Picture& skin, const std::string& what) {
    EXPECT_EQ(ModuleUntil(1), 1) << what << ": the module is loaded";
    EXPECT_TRUE(ViewShownOverUntil(Middle(), true)) << what << ": the view shows over the screen";
    zb::screen::Picture last;
    const zb::screen::Picture p = ScreenWhere([&](const zb::screen::Picture& now) {
      const bool whole = DifferingShare(skin, now, Middle()) > 0.5 && !RegionDiffers(last, now, BelowTheBar());
      last = now;
      return whole;
    });
    EXPECT_GT(DifferingShare(skin, p, Middle()), 0.5) << what << ": the view is drawn over the skin";
    // Nothing brings the shell's bar back over the view: not the steps of the skin a turn wears.
    // The player's loop runs those steps; the bar takes a show or a hide they ask for in its own.
    AwaitShownWindowsLoops();
    HWND shellBar = FindWindowW(u"HHTaskBar", nullptr);
    for (int round = 0; round < 2; ++round) {
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(shellBar, WM_NULL, 0, 0, SMTO_NORMAL, kLoadedMachineMs, &ignored);
    }
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const RECT bar{0, 0, GetSystemMetrics(SM_CXSCREEN), work.top};
    EXPECT_GT(bar.bottom, 0) << "the shell's bar has its strip across the top";
    EXPECT_FALSE(BarShows(ScreenWhere([&](const zb::screen::Picture& now) { return !BarShows(now, bar); }), bar))
        << what << ": the shell's bar lies over the view's top";
    EXPECT_FALSE(IsWindowVisible(shellBar)) << what << ": the shell's bar shows";
    ShotOf(what);
    return p;
  }
  // Whether the shell's bar shows in its strip `bar` across the top: most of it in its colour.
  static bool BarShows(const zb::screen::Picture& p, RECT bar) {
    const COLORREF c = GetSysColor(COLOR_ACTIVECAPTION);
    const uint32_t caption = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
    int shown = 0;
    for (int y = bar.top; y < bar.bottom && y < p.height; ++y)
      for (int x = bar.left; x < bar.right && x < p.width; ++x) shown += NearOnScreen(At(p, x, y), caption);
    return shown * 2 > (bar.right - bar.left) * (bar.bottom - bar.top);
  }
  // The full view drawn as `first` was: the art, the title and the text where they were (the time
  // and the position line move on).
  void ExpectFullViewAsBefore(const zb::screen::Picture& skin, const zb::screen::Picture& first, const std::string& what) {
    ExpectFullView(skin, what);
    const zb::screen::Picture p =
        ScreenWhere([&](const zb::screen::Picture& now) { return DifferingShare(first, now, BelowTheBar()) < 0.05; });
    EXPECT_LT(DifferingShare(first, p, BelowTheBar()), 0.05) << what << ": the view shows what it showed at first";
  }
  // The plain player: no module, no view, the title line as `plain` has it.
  void ExpectPlain(const zb::screen::Picture& plain, const std::string& what) {
    EXPECT_EQ(ModuleUntil(0), 0) << what << ": no module is loaded";
    EXPECT_TRUE(ViewShownOverUntil(Middle(), false)) << what << ": no view over the screen";
    const zb::screen::Picture p =
        ScreenWhere([&](const zb::screen::Picture& now) { return !RegionDiffers(plain, now, On(kUprightTitle)); });
    EXPECT_FALSE(RegionDiffers(plain, p, On(kUprightTitle))) << what << ": the title line shows";
    ShotOf(what);
  }
  // The visualisation button from the plain player: the small view with the art, then the full
  // view; the full view as `first` showed it when given.
  zb::screen::Picture WalkToFullView(const zb::screen::Picture& plain, const zb::screen::Picture* first,
                                     const std::string& what) {
    Tap(On(kUprightVisButton));
    EXPECT_EQ(ModuleUntil(1), 1) << what << ": the small view's module";
    EXPECT_TRUE(ViewShownOverUntil(On(kUprightSmallView), true)) << what << ": the small view";
    const zb::screen::Picture small =
        ScreenWhere([&](const zb::screen::Picture& now) { return RegionDiffers(plain, now, On(kUprightSmallView)); });
    EXPECT_TRUE(RegionDiffers(plain, small, On(kUprightSmallView))) << what << ": the art is drawn in the small view";
    ShotOf(what + "-small-view");
    Tap(On(kUprightVisButton));
    if (!first) return ExpectFullView(plain, what + "-full-view");
    ExpectFullViewAsBefore(plain, *first, what + "-full-view");
    return *first;
  }
};

TEST_P(FullViewEnds, ATurnShowsTheFullViewInTheTurnedSkinAndTheButtonWalksTheViewsAfterward) {
  shotPrefix = "turn-";
  const int width = GetParam().width, height = GetParam().height;
  const zb::screen::Picture plain = StartPlaying();
  if (HasFatalFailure()) return;
  // The landscape skin's own face first, to tell the full view from it.
  ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, DMDO_90, height));
  const zb::screen::Picture turnedPlain = ShownScreen(kSkinAccent, On(kTurnedPlayRing).x, On(kTurnedPlayRing).y);
  ShotOf("2-turned-plain");
  ASSERT_TRUE(NearOnScreen(At(turnedPlain, On(kTurnedPlayRing).x, On(kTurnedPlayRing).y), kSkinAccent))
      << "the landscape skin is worn";
  ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, DMDO_0, width));
  ShownScreen(kSkinAccent, On(kUprightPlayRing).x, On(kUprightPlayRing).y);
  const zb::screen::Picture full = WalkToFullView(plain, nullptr, "3");

  // Turned, the landscape skin is worn with the full view over it; turned back, the view as it was.
  ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, DMDO_90, height));
  ExpectFullView(turnedPlain, "4-full-view-turned");
  ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, DMDO_0, width));
  ExpectFullViewAsBefore(plain, full, "5-full-view-turned-back");

  Tap(On(POINT{120, 160}));
  ExpectPlain(plain, "6-left-by-a-tap");
  WalkToFullView(plain, &full, "7");
  Key("Escape");
  ExpectPlain(plain, "8-left-by-back");
  EXPECT_EQ(player->Stop(), 0);
}

TEST_P(FullViewEnds, ASkinSetByAnotherProgramShowsTheFullViewInTheNewSkin) {
  shotPrefix = "skin-";
  const zb::screen::Picture plain = StartPlaying();
  if (HasFatalFailure()) return;
  const zb::screen::Picture full = WalkToFullView(plain, nullptr, "2");
  // Another program sets the copy of the skin, as the Today item or a skin manager would.
  const std::u16string skin = u"\\Storage Card\\calm-again.zsz";
  COPYDATASTRUCT request{COPYDATA_SET_SKIN, static_cast<DWORD>((skin.size() + 1) * sizeof(WCHAR)),
                         const_cast<WCHAR*>(skin.c_str())};
  EXPECT_NE(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request)), 0) << "the skin is worn";
  EXPECT_EQ(SettingText(SkinSettingName().c_str()), skin);
  ExpectFullViewAsBefore(plain, full, "3-full-view-in-the-new-skin");

  Key("Escape");
  ExpectPlain(plain, "4-left-by-back");
  WalkToFullView(plain, &full, "5");
  Tap(On(POINT{120, 160}));
  ExpectPlain(plain, "6-left-by-a-tap");
  EXPECT_EQ(player->Stop(), 0);
}

TEST_P(FullViewEnds, TheEndOfPlayEndsTheFullViewAndTheNextPlayStartsFromThePlainPlayer) {
  shotPrefix = "end-";
  const zb::screen::Picture plain = StartPlaying();
  if (HasFatalFailure()) return;
  const zb::screen::Picture full = WalkToFullView(plain, nullptr, "2");
  // The song played to its end (the only one in the list), from four seconds before it.
  SendMessageW(window, 1428, MAKELONG(101, 296), 3);
  ASSERT_EQ(AskUntil(window, 121, 0), 0) << "play ended";
  EXPECT_EQ(ModuleUntil(0), 0) << "the view's module went with the play";
  EXPECT_TRUE(ViewShownOverUntil(Middle(), false)) << "no view over the screen";
  ShotOf("3-play-ended");

  // Played again, the player is plain until the button walks the views.
  Tap(On(kUprightPlayButton));
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing again";
  ReadUntil([this] { return SendMessageW(window, 1428, 105, 3); }, [](LRESULT ms) { return ms >= 2000; });
  EXPECT_EQ(VisValue(2), 0) << "no module came back with the next play";
  EXPECT_FALSE(ViewShownOver(Middle())) << "no full view came back with the next play";
  ExpectPlain(plain, "4-playing-again");
  WalkToFullView(plain, &full, "5");
  Key("Escape");
  ExpectPlain(plain, "6-left-by-back");
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, FullViewEnds, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
