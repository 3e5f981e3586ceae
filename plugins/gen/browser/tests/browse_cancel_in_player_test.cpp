// A long library query in the running player's Browse is cut short by a quick tap of Left, as it
// is by a held one: over a library of many songs, "All Music" opened and Left tapped at once
// comes back to the home list well before the same level, left with the Back soft key (which
// cuts no query short), does.
#include <chrono>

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

  // Milliseconds from "All Music" opened to the home list shown again, left by `leave`.
  template <class Leave>
  long long AllMusicLeftBy(HWND box, Leave leave) {
    Keys({"Right"});
    for (int waited = 0; waited < 20000 && WindowTitle(box) == u"Browse"; waited += 5) RealSleep(5);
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
  const long long tapped = AllMusicLeftBy(box, [&] { Keys({"Left"}); });
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  const long long whole = AllMusicLeftBy(box, [&] { Tap(kBrowseBackKey); });
  EXPECT_LT(tapped * 2, whole) << "left by a tap of Left in " << tapped << " ms, by Back in " << whole << " ms";
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
