// Browse opened as soon as the player has started, while its first scan adds the card's new songs
// to the library: the status line at the bottom counts them, and once the scan has ended the line
// is gone from the screen and the layout alike. All Music then shows its rows and jump bar down to
// the soft-key bar, as a Browse opened afresh shows them. Each card's scan is held up by a playing
// song ("Suspend scan while playing" on, the song stopped in Browse): a small card and a larger
// one (the scan ends as the song stops or well after), and one whose scan walks many folders after
// its songs, at 240x320 and 480x640, with the screens kept.
#include <functional>
#include <ostream>
#include <string>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kList = 1000, kStatusLine = 1002;
constexpr WPARAM kStop = 4;

struct Card {
  const char* name;
  ScreenSize screen;
  int titles;  // songs of titles of their own
  int copies;  // further copies of them in folders of their own
  int folders;  // empty folders the scan walks after the songs
};
void PrintTo(const Card& c, std::ostream* out) { *out << c.name; }

class BrowseScanAtStart : public BrowseOnDisplay, public ::testing::WithParamInterface<Card> {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    UseScreen(device, GetParam().screen);
    const fs::path music = device.card() / "Music";
    fs::create_directories(music);
    for (int i = 0; i < GetParam().titles; ++i) {
      const std::string title = std::string(1, static_cast<char>('A' + i % 26)) + " Song " + std::to_string(i);
      ASSERT_TRUE(MakeTaggedMp3(music / (std::to_string(i) + ".mp3"), 1, title.c_str(), "Ann Alder", "1"));
    }
    for (int i = 0; i < GetParam().copies; ++i) {
      const fs::path folder = device.card() / ("More " + std::to_string(i % 8));
      fs::create_directories(folder);
      fs::copy_file(music / (std::to_string(i % GetParam().titles) + ".mp3"), folder / (std::to_string(i) + ".mp3"));
    }
    for (int i = 0; i < GetParam().folders; ++i) fs::create_directories(device.card() / "Zeta" / std::to_string(i));
    // The player starts on a long song with the scan suspended while it plays.
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "Long.mp3", 120, "Long Song", "Ann Alder", "1"));
    const DWORD on = 1;
    WriteSetting(u"suspendLibraryWhilePlaying", REG_DWORD, &on, sizeof on);
  }
  // A key command pressed and released, as the skin's buttons send it.
  void Press(WPARAM command) {
    SendMessageW(window, 1428, command, 1);
    SendMessageW(window, 1428, command, 2);
  }
  POINT On(POINT p) const { return POINT{p.x * GetParam().screen.width / 240, p.y * GetParam().screen.width / 240}; }
  std::string ShotName(const char* what) const {
    return std::string(SCREENSHOT_FOLDER) + "/browse/scan-at-start-" + GetParam().name + "-" + what + ".png";
  }
  // Browse from the list button, with its home list's rows.
  HWND OpenBrowseHere() {
    Tap(On(kListButton));
    HWND box = AwaitWindow(u"Browse");
    return box && ShowsRows(box) ? box : nullptr;
  }
  // All Music from the home list, its rows read afresh from the library; while the scan has
  // stored no song yet it may have none.
  ::testing::AssertionResult ToAllMusic(HWND box, bool rows = true) {
    Keys({"Right"});
    ::testing::AssertionResult titled = TitleBecomes(box, u"Song title");
    if (!titled || !rows) return titled;
    return ShowsRows(box) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "All Music shows no rows";
  }
  static bool Holds(const std::function<bool()>& holds) {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(50))
      if (holds()) return true;
    return holds();
  }
  static RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  static std::u16string Text(HWND window) { return WindowTitle(window); }
};

TEST_P(BrowseScanAtStart, TheLineLeavesAllMusicWhenTheScanEnds) {
  fs::create_directories(fs::path(SCREENSHOT_FOLDER) / "browse");
  ASSERT_NO_FATAL_FAILURE(Start({"\\Storage Card\\Long.mp3"}));
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  HWND box = OpenBrowseHere();
  ASSERT_NE(box, nullptr) << "Browse opened";
  HWND status = GetDlgItem(box, kStatusLine), list = GetDlgItem(box, kList);
  ASSERT_TRUE(Holds([&] { return IsWindowVisible(status) && Text(status).find(u"items found.") != std::u16string::npos; }))
      << "the scan's counts show; the line reads \"" << Utf8(Text(status)) << "\"";
  // The line shows before the window is laid out around it.
  EXPECT_TRUE(Holds([&] { return ScreenRect(list).bottom <= ScreenRect(status).top; }))
      << "the list leaves the line its room: its bottom is at " << ScreenRect(list).bottom << ", the line's top at "
      << ScreenRect(status).top;
  const RECT line = ScreenRect(status);
  ASSERT_TRUE(ToAllMusic(box, false));
  zb::screen::WritePng(DeviceScreen(), ShotName("scanning"));
  Press(kStop);
  ASSERT_EQ(AskUntil(window, 121, 0), 0) << "stopped";

  // The scan ends: the line goes, and the list takes its place.
  ASSERT_TRUE(Holds([&] { return !IsWindowVisible(status); })) << "the line still reads \"" << Utf8(Text(status)) << "\"";
  // The line is hidden before the window is laid out again, which another program can see between.
  EXPECT_TRUE(Holds([&] { return ScreenRect(list).bottom >= line.bottom; }))
      << "the list reaches the soft-key bar: its bottom is at " << ScreenRect(list).bottom << ", the line's at " << line.bottom;
  // All Music once more, now that the library holds every song.
  Keys({"Left"});
  ASSERT_TRUE(TitleBecomes(box, u"Browse"));
  ASSERT_TRUE(ShowsRows(box));
  ASSERT_TRUE(ToAllMusic(box));
  EXPECT_FALSE(IsWindowVisible(status)) << "the line came back, reading \"" << Utf8(Text(status)) << "\"";
  // All Music's rows drawn.
  const zb::screen::Picture ended =
      ScreenShowing(ShotName("ended"), [&](const zb::screen::Picture& p) { return RowsIn(box, p) > 0; });
  const int rows = RowsIn(box, ended);

  // A Browse opened after the scan draws the same screen, with nothing of the line.
  Tap(On(kTitleOk));
  ASSERT_TRUE(Gone(box)) << "ok closed Browse";
  HWND again = OpenBrowseHere();
  ASSERT_NE(again, nullptr) << "Browse opened again";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(again, kStatusLine))) << "nothing to report";
  ASSERT_TRUE(ToAllMusic(again));
  const zb::screen::Picture fresh =
      ScreenShowing(ShotName("fresh"), [&](const zb::screen::Picture& p) { return RowsIn(again, p) == rows; });
  const RECT band{0, line.top, GetParam().screen.width, line.bottom};
  EXPECT_FALSE(RegionDiffers(ended, fresh, band)) << "the line's place shows what a fresh Browse shows there";
  EXPECT_FALSE(RegionDiffers(ended, fresh, ScreenRect(GetDlgItem(again, kList))))
      << "All Music's rows and jump bar as a fresh Browse draws them";
  Tap(On(kTitleOk));
  EXPECT_TRUE(Gone(again));
  EXPECT_EQ(player->Stop(), 0);
}

// Every card's scan waits for the song to stop, after All Music has opened: left to itself, a
// scan is through even the larger card's songs before an optimised player has opened Browse, and
// nothing would be left to count. The small card's scan then ends at once, the larger card's well
// after, and the last card's once it has walked its folders.
INSTANTIATE_TEST_SUITE_P(Cards, BrowseScanAtStart,
                         ::testing::Values(Card{"small_240x320", {240, 320}, 3, 0, 0},
                                           Card{"small_480x640", {480, 640}, 3, 0, 0},
                                           Card{"larger_240x320", {240, 320}, 26, 60, 0},
                                           Card{"larger_480x640", {480, 640}, 26, 60, 0},
                                           Card{"many_folders_240x320", {240, 320}, 2, 0, 300},
                                           Card{"many_folders_480x640", {480, 640}, 2, 0, 300}),
                         [](const ::testing::TestParamInfo<Card>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
