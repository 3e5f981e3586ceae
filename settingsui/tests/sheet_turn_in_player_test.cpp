// The settings sheet open in the running player while the screen turns, at 240x320 and 480x640:
// turned to landscape it fills the new screen above its soft-key bar, its tabs along its foot
// and its page drawn across the whole width, and a tap on the last tab opens the last page;
// turned back upright it fills the upright screen again, with no band of the landscape screen
// left undrawn, and a tap on the first tab opens the first page. The screens are kept for a
// person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

#include "core/tests/support/screen_turn.h"
#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {
namespace {

class SheetAcrossATurn : public SheetInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  SheetAcrossATurn() : SheetInPlayer("sheet-turn") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    UseScreen(GetParam().width, GetParam().height, GetParam().dpi);
  }
  std::string Name(const std::string& what) const { return std::string(GetParam().name) + "-" + what; }
  static RECT RectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  // Whether `p` shows the sheet on a screen of its size: its tabs drawn, the page's background
  // the same at the sheet's left and right ends just above the tabs, and each control of the page
  // drawn at its place (the screen a turn cleared is black, and so is a control not yet drawn).
  static bool ShowsSheetAcross(HWND sheet, HWND tabs, const zb::screen::Picture& p) {
    if (p.width != GetSystemMetrics(SM_CXSCREEN) || p.height != GetSystemMetrics(SM_CYSCREEN)) return false;
    const RECT strip = RectOf(tabs), whole = RectOf(sheet);
    if (strip.bottom > p.height || NothingWrittenIn(p, strip)) return false;
    const uint32_t left = At(p, whole.left + 1, strip.top - 2), right = At(p, whole.right - 2, strip.top - 2);
    if (whole.right != p.width || left != right || left == 0) return false;
    HWND page = ShownPage(sheet);
    for (HWND control = page ? GetWindow(page, GW_CHILD) : nullptr; control; control = GetWindow(control, GW_HWNDNEXT)) {
      const RECT r = RectOf(control);
      if (!IsWindowVisible(control) || r.right <= r.left || r.bottom > p.height || r.right > p.width) continue;
      bool black = true;
      for (int x = r.left; x < r.right && black; ++x) black = At(p, x, (r.top + r.bottom) / 2) == 0;
      if (black) return false;
    }
    return true;
  }
};

TEST_P(SheetAcrossATurn, FillsEachScreenItTurnsToAndTakesATapOnItsTabs) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  HWND tabs = ChildOfClass(sheet, WC_TABCONTROLW);
  ASSERT_NE(tabs, nullptr);
  const int last = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) - 1;
  ASSERT_GT(last, 0);
  ShotShowing(Name("1-upright"), [&](const zb::screen::Picture& p) { return ShowsSheetAcross(sheet, tabs, p); });
  // The page's margin inside the sheet, which it keeps on every screen.
  const int margin = RectOf(sheet).right - RectOf(ShownPage(sheet)).right;
  const struct {
    DWORD orientation;
    const char* shot;
    int tab;
  } turns[] = {{DMDO_90, "2-landscape", last}, {DMDO_0, "3-upright-again", 0}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.shot);
    ASSERT_EQ(TurnScreen(turn.orientation), DISP_CHANGE_SUCCESSFUL);
    const RECT want = FullScreenDialogPlace();
    RECT placed{};
    ReadUntil([&] { return (placed = RectOf(sheet), EqualRect(&placed, &want)) ? LRESULT{1} : LRESULT{0}; },
              [](LRESULT same) { return same != 0; });
    EXPECT_TRUE(EqualRect(&placed, &want)) << "the sheet lies at " << placed.left << "," << placed.top << " "
                                           << placed.right << "," << placed.bottom << ", not over the new screen";
    EXPECT_EQ(RectOf(tabs).bottom, want.bottom) << "the tabs along the sheet's foot, above the soft-key bar";
    ShotShowing(Name(turn.shot), [&](const zb::screen::Picture& p) { return ShowsSheetAcross(sheet, tabs, p); });
    HWND page = ShowPage(sheet, turn.tab);
    ASSERT_NE(page, nullptr) << "a tap on tab " << turn.tab << " opened its page";
    EXPECT_EQ(RectOf(page).right, want.right - margin) << "the page spans the sheet";
    ShotShowing(Name(turn.shot) + "-tab-" + std::to_string(turn.tab),
                [&](const zb::screen::Picture& p) { return ShownPage(sheet) == page && ShowsSheetAcross(sheet, tabs, p); });
  }
  Key("Escape");
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SheetAcrossATurn, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
