// Browse open in the running player while the screen turns, at 240x320 and 480x640: turned to
// landscape it fills the new screen, its list across the whole width down to the soft-key bar,
// and a tap on a row opens that row; turned back upright it fills the upright screen again and a
// tap on a row still opens it. The screens are kept for a person to look at.
#include <filesystem>
#include <string>

#include "browse_on_display.h"
#include "screen_turn.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class BrowseAcrossATurn : public BrowseOnDisplay, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  void SetUp() override {
    device.WriteProfile(ScreenProfile(GetParam().width, GetParam().height, GetParam().dpi));
    BrowseOnDisplay::SetUp();
    fs::create_directories(shots);
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "song.mp3", 1, "Morning", "Ruby Lane", "1"));
    ScanCard();
    Start({"\\Storage Card\\song.mp3"});
  }
  std::string Png(const std::string& what) const { return (shots / (std::string(GetParam().name) + "-" + what + ".png")).string(); }

  // Whether `p`, of the screen's size, shows Browse's rows in a list drawn across the whole
  // width: the list's background at its foot the same at its left and right ends (no black band
  // of the screen the list left undrawn).
  static bool ShowsListAcross(HWND box, const zb::screen::Picture& p) {
    RECT list{};
    if (p.width != GetSystemMetrics(SM_CXSCREEN) || !GetWindowRect(GetDlgItem(box, 1000), &list)) return false;
    if (list.right != p.width || RowsIn(box, p) == 0) return false;
    const uint32_t left = At(p, list.left + 2, list.bottom - 3), right = At(p, list.right - 3, list.bottom - 3);
    return left == right && left != 0;
  }
  // A tap on the list's first row ("All Music") opens its songs; Left goes back home.
  void OpenTheFirstRow(HWND box) {
    RECT list{};
    ASSERT_TRUE(GetWindowRect(GetDlgItem(box, 1000), &list));
    const int k = GetParam().width / 240;
    Tap(POINT{(list.left + list.right) / 2, list.top + 6 * k});
    EXPECT_TRUE(TitleBecomes(box, u"Song title")) << "the tap on the first row opened it";
    Keys({"Left"});
    ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "browse-turn";
};

TEST_P(BrowseAcrossATurn, FillsEachScreenItTurnsToAndTakesATapOnARow) {
  Tap(OnSkin(kListButton));
  HWND box = AwaitWindow(u"Browse");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ShowsRows(box));
  ScreenShowing(Png("1-upright"), [&](const zb::screen::Picture& p) { return ShowsListAcross(box, p); });
  const struct {
    DWORD orientation;
    const char* shot;
  } turns[] = {{DMDO_90, "2-landscape"}, {DMDO_0, "3-upright-again"}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.shot);
    ASSERT_EQ(TurnScreen(turn.orientation), DISP_CHANGE_SUCCESSFUL);
    const RECT want = FullScreenDialogPlace();
    RECT placed{};
    ReadUntil([&] { return GetWindowRect(box, &placed) && EqualRect(&placed, &want) ? LRESULT{1} : LRESULT{0}; },
              [](LRESULT same) { return same != 0; });
    EXPECT_TRUE(EqualRect(&placed, &want)) << "Browse lies at " << placed.left << "," << placed.top << " " << placed.right
                                           << "," << placed.bottom << ", not over the new screen";
    ScreenShowing(Png(turn.shot), [&](const zb::screen::Picture& p) { return ShowsListAcross(box, p); });
    ASSERT_NO_FATAL_FAILURE(OpenTheFirstRow(box));
  }
  EXPECT_EQ(player->Stop(), 0);
}

// The search field showing while the screen turns: the field and the results above it span the
// turned screen, and the results still open with the keys.
TEST_P(BrowseAcrossATurn, ItsSearchFieldAndResultsSpanEachScreenItTurnsTo) {
  HWND box = nullptr;
  ASSERT_NO_FATAL_FAILURE(SearchFor("Morning", 1, &box));
  const struct {
    DWORD orientation;
    const char* shot;
  } turns[] = {{DMDO_90, "search-1-landscape"}, {DMDO_0, "search-2-upright-again"}};
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.shot);
    ASSERT_EQ(TurnScreen(turn.orientation), DISP_CHANGE_SUCCESSFUL);
    RECT field{}, list{};
    auto spans = [&] {
      return GetWindowRect(GetDlgItem(box, 1006), &field) && GetWindowRect(GetDlgItem(box, 1000), &list) &&
                     field.left == 0 && field.right == GetSystemMetrics(SM_CXSCREEN) && list.right == field.right &&
                     list.bottom <= field.top
                 ? LRESULT{1}
                 : LRESULT{0};
    };
    ReadUntil(spans, [](LRESULT yes) { return yes != 0; });
    EXPECT_EQ(spans(), 1) << "the field lies at " << field.left << "," << field.top << " " << field.right << ","
                          << field.bottom << " and the list ends at " << list.right << "," << list.bottom << " on the "
                          << GetSystemMetrics(SM_CXSCREEN) << " wide screen";
    ScreenShowing(Png(turn.shot), [&](const zb::screen::Picture& p) { return ShowsListAcross(box, p); });
  }
  Keys({"Down", "Right"});
  ASSERT_TRUE(Gone(box)) << "the result opened";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BrowseAcrossATurn, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
