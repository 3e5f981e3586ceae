// The playlist dialog's rows in the real player, as a user meets them: a double tap on a row
// plays that row, and the row that plays, still selected, reads on the built-in skin's dark
// selection instead of vanishing into it. At 240x320 and 480x640, with the screens kept for a
// person.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr POINT kListButton{74, 296};  // the built-in skin's, in 240x320 points

int Brightness(uint32_t p) { return (299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF)) / 1000; }

// The pixels of the band that stand out from its most common colour as text does: by a
// brightness a reader tells apart.
int ReadablePixels(const zb::screen::Picture& p, RECT band) {
  std::map<uint32_t, int> counts;
  for (int y = band.top; y < band.bottom; ++y)
    for (int x = band.left; x < band.right; ++x) ++counts[At(p, x, y)];
  uint32_t background = 0;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, background = colour;
  int readable = 0;
  for (const auto& [colour, n] : counts)
    if (std::abs(Brightness(colour) - Brightness(background)) >= 80) readable += n;
  return readable;
}

class PlaylistDialogRows : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    const fs::path first = MakeCardSong("Alpha.mp3", 20);
    for (const char* copy : {"Bravo.mp3", "Charlie.mp3"}) fs::copy_file(first, first.parent_path() / copy);
    KeepClosableWhilePlaying();
  }
};

TEST_P(PlaylistDialogRows, ADoubleTapPlaysTheRowAndThePlayingRowReads) {
  Start();
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 3; }), 3) << "the scan found the songs";
  const int k = GetParam().width / 240;
  Tap(POINT{kListButton.x * k, kListButton.y * k});
  HWND dialog = Await(u"Playlist", 1002);
  ASSERT_NE(dialog, nullptr);
  HWND rows = AwaitRows(dialog);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(ReadUntil([&] { return SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0); }, [](LRESULT n) { return n == 3; }), 3);
  // The second row, in the screen's points.
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(rows, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
  MapWindowPoints(rows, nullptr, reinterpret_cast<POINT*>(&row), 2);
  const int y = (row.top + row.bottom) / 2;
  std::vector<std::string> args = OnPresenter(shownOn, POINT{row.left + (row.right - row.left) / 3, y});
  ASSERT_FALSE(args.empty());
  args.insert(args.begin(), "xdotool");
  args.insert(args.end(), {"click", "--repeat", "2", "--delay", "120", "1"});
  ASSERT_EQ(RunTool(args).status, 0);
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "the double tap played";
  EXPECT_EQ(Ask(123), 1) << "the row tapped";
  const RECT band{row.left + 2, row.top + 1, row.right - 2, row.bottom - 1};
  const zb::screen::Picture shown =
      ShotShowing("rows-playing-row", [&](const zb::screen::Picture& p) { return ReadablePixels(p, band) > 20 * k; });
  EXPECT_GT(ReadablePixels(shown, band), 20 * k) << "the playing row's text stands out from its selection";
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaylistDialogRows, SmallAndLargeScreens(), ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
