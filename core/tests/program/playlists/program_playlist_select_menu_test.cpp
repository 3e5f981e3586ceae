// The playlist dialog's "Select Playlist" menu in the real player with thirty saved playlists, on
// the small and the large screen: the menu stays on the screen, with the lists that do not fit
// under "More Playlists...", and its last row, "Organize Playlists", is there for the stylus; the
// submenu of the other lists, taller than the screen, scrolls within it until the last list is in
// reach. The screens are kept for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <prsht.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

constexpr int kSelectBar = 1070, kNameList = 1023, kSavedLists = 30;

class SelectPlaylistMenu : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    MakeCardSong("Alpha.mp3", 5);
    MakeCardSong("Omega.mp3", 5);
    // The last list alone holds two songs: the list the player opens tells which was chosen.
    for (int i = 0; i < kSavedLists; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "My Documents/List %02d.m3u", i);
      std::ofstream(device.Host(name), std::ios::binary)
          << "#EXTM3U\r\n\\Storage Card\\Music\\Alpha.mp3\r\n"
          << (i == kSavedLists - 1 ? "\\Storage Card\\Music\\Omega.mp3\r\n" : "");
    }
  }
  // The scan finds the saved playlists in its own time: the organising sheet (the menu's last
  // row, reached with the keys) lists them all once it has.
  void AwaitSavedLists(HWND bar) {
    LRESULT listed = 0;
    for (int tries = 0; tries < 20 && listed != kSavedLists; ++tries) {
      ASSERT_NO_FATAL_FAILURE(ChooseFromMenu([&] { TapWindow(bar, 25); }, 0, 1));
      HWND sheet = OrganiseSheet();
      ASSERT_NE(sheet, nullptr) << "the last row organises the playlists";
      listed = ReadUntil([&] { return ListedIn(sheet); }, [](LRESULT n) { return n >= 0; });
      Close(sheet);
      if (listed != kSavedLists) RealSleep(1000);
    }
    ASSERT_EQ(listed, kSavedLists) << "the scan found the saved playlists";
  }
  // The organising sheet once it is up, and the number of saved playlists it lists.
  static HWND OrganiseSheet() { return Await(u"Organize Playlists"); }
  static LRESULT ListedIn(HWND sheet) {
    HWND page = ShownPage(sheet);
    return page ? SendMessageW(GetDlgItem(page, kNameList), LB_GETCOUNT, 0, 0) : -1;
  }
  static void Close(HWND sheet) {
    HWND page = ShownPage(sheet);
    PostMessageW(page ? page : sheet, WM_COMMAND, IDCANCEL, 0);
    ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, u"Organize Playlists")); },
              [](LRESULT w) { return w == 0; });
  }
};

TEST_P(SelectPlaylistMenu, ThirtySavedPlaylistsLeaveTheMenusOwnRowsOnTheScreen) {
  const PlayerScreen& s = GetParam();
  Start();
  HWND dialog = OpenPlaylistDialog();
  ASSERT_NE(dialog, nullptr) << "the playlist dialog opened";
  Shot("dialog");
  HWND bar = GetDlgItem(dialog, kSelectBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_NO_FATAL_FAILURE(AwaitSavedLists(bar));

  TapWindow(bar, 25);
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 1; }), 1)
      << "the menu opened";
  const HWND menu = Shown("ZbPopupMenu").front();
  RECT r{};
  ASSERT_TRUE(GetWindowRect(menu, &r));
  Shot("select-playlist-menu");
  EXPECT_GE(r.top, 0) << s.name;
  EXPECT_LE(r.bottom, s.height) << s.name << ": the menu runs off the screen, its last rows out of reach";
  if (r.bottom > s.height) {
    Key("Escape");
    Stop();
    return;
  }
  // Its last row, "Organize Playlists", taken with the stylus.
  const int row = 22 * s.dpi / 96, border = 2 * s.dpi / 96;
  Tap(POINT{(r.left + r.right) / 2, r.bottom - border - row / 2});
  HWND sheet = OrganiseSheet();
  EXPECT_NE(sheet, nullptr) << s.name << ": a tap on the menu's last row organises the playlists";
  if (sheet) Close(sheet);
  Stop();
}

// "More Playlists..." holds the lists the menu leaves out, more than the screen has rows for: its
// submenu stays on the screen, and taps on its bottom arrow strip bring the last list within the
// stylus's reach, where a tap opens it.
TEST_P(SelectPlaylistMenu, TheOtherListsScrollWithinTheScreenToTheLast) {
  const PlayerScreen& s = GetParam();
  Start();
  HWND dialog = OpenPlaylistDialog();
  ASSERT_NE(dialog, nullptr) << "the playlist dialog opened";
  HWND bar = GetDlgItem(dialog, kSelectBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_NO_FATAL_FAILURE(AwaitSavedLists(bar));
  ASSERT_NE(Ask(125), 2) << "the list shown before is not the last one";

  // From the menu's end: Organize, New Playlist from Folders, Save As, (the separator) and
  // "More Playlists...", whose submenu the right key opens.
  TapWindow(bar, 25);
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 1; }), 1)
      << "the menu opened";
  const HWND menu = Shown("ZbPopupMenu").front();
  Key("Up", 4);
  Key("Right");
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 2; }), 2)
      << "the other lists opened";
  HWND more = nullptr;
  for (HWND w : Shown("ZbPopupMenu"))
    if (w != menu) more = w;
  ASSERT_NE(more, nullptr);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(more, &r));
  Shot("more-playlists");
  EXPECT_GE(r.top, 0) << s.name;
  ASSERT_LE(r.bottom, s.height) << s.name << ": the other lists run off the screen, the last ones out of reach";

  // Each tap on the bottom strip moves the lists up by a row; at the end the last list sits
  // just above the strip.
  const int row = 22 * s.dpi / 96, strip = 16 * s.dpi / 96;
  const POINT down{(r.left + r.right) / 2, r.bottom - strip / 2};
  for (int i = 0; i < kSavedLists; ++i) Tap(down);
  Shot("more-playlists-at-the-end");
  Tap(POINT{(r.left + r.right) / 2, r.bottom - strip - row / 2});
  EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0)
      << "the tap on the last list chose it";
  EXPECT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 2; }), 2)
      << s.name << ": the last list, with its two songs, is open";
  Shot("last-list-open");
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Devices, SelectPlaylistMenu,
                         ::testing::Values(PlayerScreen{"select-240x320", 240, 320, 96, false},
                                           PlayerScreen{"select-480x640", 480, 640, 192, false}),
                         ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
