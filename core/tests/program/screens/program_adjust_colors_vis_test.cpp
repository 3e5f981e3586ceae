// The small visualisation view after the user adjusts the skin's colours while a song plays: the
// Skins page's "Adjust Colors" ticked, the hue moved, "ok" tapped; the skin is worn again in the
// new colours and the small view on its time card shows the card in them, not a black square.
// On the 240x320 and the 480x640 screen; the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "core/tests/support/device_screen.h"
#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {
namespace {

// The small view on the built-in 240x320 skin's time card, and the play button's face.
constexpr RECT kTintedSmallView{168, 96, 226, 136};
constexpr POINT kTintedPlayButton{120, 206};
constexpr int kTintSkinsPage = 2, kTintAdjust = 1029, kTintHue = 1044;

class AdjustColorsVis : public SheetInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  AdjustColorsVis() : SheetInPlayer("adjust-colors") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    UseScreen(GetParam().width, GetParam().height, GetParam().dpi);
    CreateDirectoryW(u"\\Music", nullptr);
    ASSERT_NO_FATAL_FAILURE(MakeChord(device.Host("Music/song.mp3"), 120));
    KeepClosableWhilePlaying();
  }
  std::string NameOf(const std::string& what) const { return std::string(GetParam().name) + "-" + what; }
  static RECT Area() {
    const POINT a = OnSkin(POINT{kTintedSmallView.left, kTintedSmallView.top}), b = OnSkin(POINT{kTintedSmallView.right, kTintedSmallView.bottom});
    return RECT{a.x, a.y, b.x, b.y};
  }
  // The share (in percent) of the small view's pixels that are black.
  static int BlackInArea(const zb::screen::Picture& p) {
    const RECT r = Area();
    int black = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) black += NearOnScreen(At(p, x, y), 0x000000) && (At(p, x, y) & 0xF0F0F0) == 0;
    return black * 100 / ((r.right - r.left) * (r.bottom - r.top));
  }
};

TEST_P(AdjustColorsVis, TheSmallViewShowsTheCardInTheNewColours) {
  ASSERT_NO_FATAL_FAILURE(PlayItem("\\Music\\song.mp3"));
  const zb::screen::Picture before = ShotPlaying(NameOf("1-playing"));
  ASSERT_LT(BlackInArea(before), 10) << "the small view shows the card";

  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND page = ShowPage(sheet, kTintSkinsPage);
  ASSERT_NE(page, nullptr);
  TapWindow(GetDlgItem(page, kTintAdjust), 5);
  ASSERT_EQ(ReadUntil([&] { return SendDlgItemMessageW(page, kTintAdjust, BM_GETCHECK, 0, 0); },
                      [](LRESULT v) { return v == BST_CHECKED; }),
            BST_CHECKED)
      << "the tap ticked Adjust Colors";
  // A tap on the hue bar above its thumb moves the hue by a page.
  HWND hue = GetDlgItem(page, kTintHue);
  const LRESULT was = SendMessageW(hue, TBM_GETPOS, 0, 0);
  RECT bar{};
  ASSERT_TRUE(GetWindowRect(hue, &bar));
  Tap(POINT{(bar.left + bar.right) / 2, bar.top + (bar.bottom - bar.top) / 8});
  ASSERT_NE(ReadUntil([&] { return SendMessageW(hue, TBM_GETPOS, 0, 0); }, [was](LRESULT v) { return v != was; }), was)
      << "the hue moved";
  Shot(NameOf("2-skins-page"));
  ASSERT_NO_FATAL_FAILURE(TapSheetOk(sheet));

  // The skin in its new colours, then a few of the view's frames.
  const POINT play = OnSkin(kTintedPlayButton);
  auto newColours = [&](const zb::screen::Picture& p) {
    return !NearOnScreen(At(p, play.x, play.y), At(before, play.x, play.y));
  };
  ScreenWhere(newColours);
  RealSleep(1000);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "still playing";
  const zb::screen::Picture after = ShotShowing(NameOf("3-colours-adjusted"), newColours);
  EXPECT_FALSE(NearOnScreen(At(after, play.x, play.y), At(before, play.x, play.y))) << "the skin wears new colours";
  EXPECT_LT(BlackInArea(after), 10) << "the small view shows the card, not a black square";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, AdjustColorsVis, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
