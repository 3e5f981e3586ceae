// A check box as the user ticks it on the settings sheet: the tick fills its box as the box's size
// asks, centred in it, on the 96-dpi and on the 192-dpi screen alike (not a thin 96-dpi tick
// in the top of a box twice the size). The screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/tests/support/device_screen.h"
#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {
namespace {

constexpr int kTickGeneralPage = 0, kTickCrossfade = 1046;

bool TickDark(uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 240; }

class CheckBoxOnScreen : public SheetInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  CheckBoxOnScreen() : SheetInPlayer("check-box") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    UseScreen(GetParam().width, GetParam().height, GetParam().dpi);
  }
};

TEST_P(CheckBoxOnScreen, TheTickFillsItsBoxAtEveryDensity) {
  const NamedScreen& s = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND page = ShowPage(sheet, kTickGeneralPage);
  ASSERT_NE(page, nullptr);
  HWND box = GetDlgItem(page, kTickCrossfade);
  ASSERT_NE(box, nullptr);
  const LRESULT was = SendMessageW(box, BM_GETCHECK, 0, 0);
  TapWindow(box, 3);
  ASSERT_NE(ReadUntil([&] { return SendMessageW(box, BM_GETCHECK, 0, 0); }, [was](LRESULT v) { return v != was; }), was)
      << "the tap changed the check";
  if (was == BST_CHECKED) TapWindow(box, 3);
  ASSERT_EQ(ReadUntil([&] { return SendMessageW(box, BM_GETCHECK, 0, 0); }, [](LRESULT v) { return v == BST_CHECKED; }),
            BST_CHECKED);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(box, &r));
  const int mid = (r.top + r.bottom) / 2;
  // The box drawn: its frame crosses the control's middle row.
  const zb::screen::Picture p = ShotShowing(std::string(s.name) + "-ticked", [&](const zb::screen::Picture& now) {
    for (int x = r.left; x < r.right && x < now.width && mid < now.height; ++x)
      if (TickDark(At(now, x, mid))) return true;
    return false;
  });

  // The box's frame: the first dark column of the control's middle row, and up and down from
  // there, just inside that column (where no tick reaches), its top and bottom rows.
  int left = r.left;
  while (left < r.right && !TickDark(At(p, left, mid))) ++left;
  ASSERT_LT(left, r.right) << "the box's left side";
  int top = mid, bottom = mid;
  while (top > r.top && !TickDark(At(p, left + 1, top))) --top;
  while (bottom < r.bottom - 1 && !TickDark(At(p, left + 1, bottom))) ++bottom;
  const int size = bottom - top + 1;
  ASSERT_GE(size, 10 * s.dpi / 96) << "a box of the screen's density";
  int ink = 0, inkTop = bottom, inkBottom = top;
  long rows = 0;
  for (int y = top + 1; y < bottom; ++y)
    for (int x = left + 1; x < left + size - 1; ++x)
      if (TickDark(At(p, x, y))) {
        ++ink;
        rows += y;
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
      }
  ASSERT_GT(ink, 0) << "a tick in the box";
  EXPECT_GE(ink * 8, size * size) << s.name << ": the tick's strokes are as wide as the box's size asks";
  EXPECT_GE((inkBottom - inkTop + 1) * 2, size) << s.name << ": the tick spans half the box or more";
  const double middle = static_cast<double>(rows) / ink - top, centre = (size - 1) / 2.0;
  EXPECT_NEAR(middle, centre, size / 6.0) << s.name << ": the tick is centred in the box";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, CheckBoxOnScreen, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
