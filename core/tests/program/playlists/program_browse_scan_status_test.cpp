// Browse open in the real player while its library scan runs: the status line at the bottom counts
// what the scan finds, and once the scan has ended the line is gone from the screen, not just
// from the window table: Browse then looks as it does when opened after the scan, its list down to
// the soft-key bar. At 240x320 and 480x640, with the screens kept for a person.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr POINT kListButton{74, 296};  // the built-in skin's, in 240x320 points
constexpr int kStatusLine = 1002, kList = 1000;
// Enough songs that the scan still runs when Browse has opened.
constexpr int kSongs = 1000;

class BrowseScanStatus : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    const fs::path many = device.card() / "Many";
    fs::create_directories(many);
    ASSERT_TRUE(MakeTaggedMp3(many / "0.mp3", 1, "Song", "Ann Alder", "1"));
    for (int i = 1; i < kSongs; ++i) fs::copy_file(many / "0.mp3", many / (std::to_string(i) + ".mp3"));
    const DWORD any = 0;
    WriteSetting(u"minimumSizeAudioFile", REG_DWORD, &any, sizeof any);
    fs::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"), fs::copy_options::overwrite_existing);
  }
  POINT On(POINT p) const { return POINT{p.x * GetParam().width / 240, p.y * GetParam().width / 240}; }
  static bool Holds(const std::function<bool()>& holds) {
    return ReadUntil([&] { return static_cast<LRESULT>(holds()); }, [](LRESULT v) { return v != 0; }) != 0;
  }
  // Browse from the list button, in front, with its home list's rows.
  void OpenBrowse(HWND* opened) {
    Tap(On(kListButton));
    HWND browse = Await(u"Browse", kList);
    ASSERT_NE(browse, nullptr) << "Browse opened";
    ASSERT_TRUE(Holds([&] { return GetForegroundWindow() == browse && IsWindowVisible(browse); })) << "in front";
    // The home list's rows come after the window shows. The first row shows selected, in a
    // colour of its own at the list's left edge.
    const RECT list = ScreenRect(GetDlgItem(browse, kList));
    ASSERT_TRUE(Holds([&] { return ShowsRows(DeviceScreen(), list); })) << "the home list's rows";
    *opened = browse;
  }
  // Whether the list in `list` shows its rows, the first selected.
  static bool ShowsRows(const zb::screen::Picture& p, RECT list) {
    return p.width >= list.right && p.height >= list.bottom &&
           At(p, list.left + 2, list.top + 2) != At(p, list.left + 2, list.bottom - 2);
  }
  // The window's area on the screen.
  static RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
};

TEST_P(BrowseScanStatus, TheLineLeavesTheScreenWhenTheScanEnds) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND browse = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenBrowse(&browse));
  HWND status = GetDlgItem(browse, kStatusLine);
  ASSERT_TRUE(Holds([&] { return IsWindowVisible(status) != FALSE; })) << "the scan's counts show";
  const RECT line = ScreenRect(status);
  Shot("browse-scan-running");

  // A scan of a thousand songs on a loaded machine may take longer than one bound: it is given
  // the bound again each time its count grows, and fails only where the count stands still.
  LRESULT counted = -1;
  bool scanEnded = false;
  for (Deadline still; !scanEnded && !still.Passed(); RealSleep(100)) {
    const LRESULT count = Ask(125);
    scanEnded = count == kSongs && !IsWindowVisible(status);
    if (count != counted) {
      counted = count;
      still = Deadline();
    }
  }
  ASSERT_TRUE(scanEnded) << "the scan ended; " << counted << " songs listed";
  const RECT list = ScreenRect(GetDlgItem(browse, kList));
  const zb::screen::Picture ended =
      ShotShowing("browse-scan-ended", [&](const zb::screen::Picture& p) { return ShowsRows(p, list); });
  EXPECT_GE(list.bottom, line.bottom) << "the list takes the line's place";

  // Browse opened afresh after the scan: the same list, drawn with nothing of the line.
  TapOk();
  ASSERT_TRUE(Holds([&] { return !IsWindow(browse); })) << "Browse closed";
  HWND again = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenBrowse(&again));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(again, kStatusLine))) << "nothing to report";
  const zb::screen::Picture fresh =
      ShotShowing("browse-after-scan", [&](const zb::screen::Picture& p) { return ShowsRows(p, list); });
  EXPECT_FALSE(RegionDiffers(ended, fresh, RECT{0, line.top, GetParam().width, line.bottom}))
      << "the line's place shows what a fresh Browse shows there";
  EXPECT_FALSE(RegionDiffers(ended, fresh, list)) << "the list as a fresh Browse draws it";
  TapOk();
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, BrowseScanStatus, SmallAndLargeScreens(), ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
