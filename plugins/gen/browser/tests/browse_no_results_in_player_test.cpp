// The first search in the running player's Browse that finds nothing, at 240x320 and 480x640:
// the empty list says "No Results" once, in its middle, however its parts are painted: a band of
// the list painted on its own (a page's step, a line below it going away) held the text in that
// band's middle as well.
#include <string>
#include <vector>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

class BrowseNoResultsInPlayer : public BrowseOnDisplay, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  void SetUp() override {
    device.WriteProfile(ScreenProfile(GetParam().width, GetParam().height, GetParam().dpi));
    BrowseOnDisplay::SetUp();
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "en.mp3", 1, "Morning", "Ruby Lane", "1"));
    ScanCard();
    Start({"\\Storage Card\\en.mp3"});
    ASSERT_EQ(AskUntil(window, 125, 1), 1);
  }
  // The bands of lines of `p` in `r` that hold anything but the background, top to bottom.
  static std::vector<std::pair<int, int>> Bands(const zb::screen::Picture& p, RECT r) {
    const uint32_t background = At(p, r.left + 3, r.top + 3);
    std::vector<std::pair<int, int>> bands;
    for (int y = r.top + 2; y < r.bottom - 2; ++y) {
      bool marked = false;
      for (int x = r.left + 2; x < r.right - 2 && !marked; ++x) marked = At(p, x, y) != background;
      if (!marked) continue;
      if (!bands.empty() && bands.back().second == y) {
        bands.back().second = y + 1;
      } else {
        bands.push_back({y, y + 1});
      }
    }
    return bands;
  }
};

TEST_P(BrowseNoResultsInPlayer, TheEmptyListSaysSoOnceInItsMiddle) {
  Tap(OnSkin(kListButton));
  HWND box = AwaitWindow(u"Browse");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ShowsRows(box));
  Keys({"Up", "Up", "Right"});  // round to "Now Playing", then up to "Search"
  ASSERT_TRUE(TitleBecomes(box, u"Search Results"));
  Type("qqq");
  RECT list{};
  std::vector<std::pair<int, int>> bands;
  for (const Deadline deadline; !deadline.Passed(); RealSleep(100)) {
    GetWindowRect(GetDlgItem(box, 1000), &list);
    bands = Bands(StillPicture(), list);
    // Once the status line below the field has gone and the list has grown into its place.
    if (!IsWindowVisible(GetDlgItem(box, 1002)) && bands.size() == 1) break;
  }
  // A band of the list painted again on its own, as a page's step or a line going away has it.
  HWND listWindow = GetDlgItem(box, 1000);
  RECT client{};
  GetClientRect(listWindow, &client);
  const RECT lower{0, client.bottom * 3 / 4, client.right, client.bottom};
  InvalidateRect(listWindow, &lower, TRUE);
  // Once the list has painted that band again.
  bands = Bands(StillPicture(), list);
  KeepScreen(std::string(SCREENSHOT_FOLDER) + "/browser/no-results-" + GetParam().name + ".png");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, 1002))) << "the status line went";
  ASSERT_EQ(bands.size(), 1u) << "lines of text in the empty list";
  const int middle = (list.top + list.bottom) / 2, band = (bands[0].first + bands[0].second) / 2;
  EXPECT_LE(std::abs(band - middle), (bands[0].second - bands[0].first)) << "the text in the list's middle";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BrowseNoResultsInPlayer, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
