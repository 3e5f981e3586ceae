// A long library query in the running player's Browse is cut short by a quick tap of Left, as it
// is by a held one: over a library of many songs, "All Music" opened and Left tapped at once
// comes back to the home list well before the same level, left with the Back soft key (which
// cuts no query short), does. Both ways back also take what leaving a level takes with no query
// running (its slide, the home list drawn); that part is measured on its own and set aside.
#include <chrono>
#include <string>

#include "browse_on_display.h"
#include "plugins/gen/testing/generated_library.h"

namespace zb::testing {
namespace {

// Enough songs that the query's reading outlasts what a loaded machine takes to deliver the tap:
// with 40000, one run in six under load had the tap arrive once the rows were read.
constexpr int kSongs = 60000;

class BrowseCancelInPlayer : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    // The songs stored as a scan stores them; their files are not there, so the player is told
    // not to scan, which would take them out again.
    ASSERT_TRUE(FillGeneratedLibrary(u"\\Program Files\\Zonbrel\\metadata.db", kSongs));
    const DWORD off = 1;
    WriteSetting(u"disableLocalContent", REG_DWORD, &off, sizeof off);
    Start({});
  }

  // Milliseconds from "All Music" opened to the home list shown again, left by `leave`; with
  // `read`, from once its rows show, when no query is left to cut.
  template <class Leave>
  long long AllMusicLeftBy(HWND box, Leave leave, bool read = false) {
    Keys({"Right"});
    for (int waited = 0; waited < 20000 && WindowTitle(box) == u"Browse"; waited += 5) RealSleep(5);
    if (read) {
      EXPECT_TRUE(ShowsRows(box)) << "All Music shows its rows";
    }
    const auto start = std::chrono::steady_clock::now();
    leave();
    for (int waited = 0; waited < 120000 && WindowTitle(box) != u"Browse"; waited += 5) RealSleep(5);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  }
};

TEST_F(BrowseCancelInPlayer, AQuickLeftTapCutsALongQueryShort) {
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr);
  // Once unmeasured, so that both measured queries find the library's pages read already.
  AllMusicLeftBy(box, [&] { Tap(kBrowseBackKey); });
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  // What each way back takes with no query left to cut.
  const long long leftAlone = AllMusicLeftBy(box, [&] { Keys({"Left"}); }, true);
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  const long long backAlone = AllMusicLeftBy(box, [&] { Tap(kBrowseBackKey); }, true);
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  const long long tapped = AllMusicLeftBy(box, [&] { Keys({"Left"}); });
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  const long long whole = AllMusicLeftBy(box, [&] { Tap(kBrowseBackKey); });
  const std::string figures = "left by a tap of Left in " + std::to_string(tapped) + " ms (" + std::to_string(leftAlone) +
                              " ms once the rows were read), by Back in " + std::to_string(whole) + " ms (" +
                              std::to_string(backAlone) + " ms)";
  // A build that reads the songs in less than it takes to leave a level has no long query to cut.
  if (whole - backAlone < backAlone) GTEST_SKIP() << "the query is too short to cut in this build: " << figures;
  EXPECT_LT(2 * (tapped - leftAlone), whole - backAlone) << figures;
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
