// The open dialog over the playlist in the real player, as a user adds a song: Menu > Add File,
// the card's music folder, the song's name typed, then a tap on Open, the dialog's own button
// at the top (over the playlist's Reorder key) or the soft key at the bottom (over its Menu key).
// The tap adds the song and closes the dialog, and nothing beneath it takes the tap: no menu
// opens. At 240x320 and 480x640; the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

#include "core/tests/support/playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

constexpr int kName = 1000, kFiles = 1002, kFolder = 1006;
constexpr LPCWSTR kTitle = u"Open file(s)";

class FileDialogOverPlaylist : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    MakeCardSong("Alpha.mp3", 5);  // too short for the scan: only Add File adds it
  }
  // The dialog's page: the child that holds its Open button.
  static HWND PageOf(HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgItem(c, IDOK) && GetDlgItem(c, kFiles)) return c;
    return nullptr;
  }
  // A tap on a folder's row of the page's file list, once the page shows that folder open.
  void TapRow(HWND page, int row, const std::u16string& folder) {
    HWND files = GetDlgItem(page, kFiles);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(files, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)));
    POINT p{r.left + (r.bottom - r.top) * 2, (r.top + r.bottom) / 2};
    ClientToScreen(files, &p);
    Tap(p);
    const auto opened = [&] {
      WCHAR shown[MAX_PATH] = {};
      GetDlgItemTextW(page, kFolder, shown, MAX_PATH);
      const std::u16string text = shown;
      return text.size() >= folder.size() && text.compare(text.size() - folder.size(), folder.size(), folder) == 0;
    };
    ASSERT_TRUE(ReadUntil([&] { return static_cast<LRESULT>(opened()); }, [](LRESULT v) { return v != 0; }))
        << "the tap opened " << std::string(folder.begin(), folder.end());
  }
};

TEST_P(FileDialogOverPlaylist, ATapOnOpenAddsTheSongAndOpensNothingBeneath) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND playlist = OpenPlaylistDialog();
  ASSERT_NE(playlist, nullptr);
  HWND bar = MenuBarOf(playlist);
  ASSERT_NE(bar, nullptr);
  struct Way {
    const char* name;
    bool softKey;
  };
  const Way ways[] = {{"open-button", false}, {"open-soft-key", true}};
  LRESULT songs = Ask(125);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ChooseFromMenu([&] { TapWindow(bar, 10); }, 1);  // "Add File"
    HWND dialog = Await(kTitle);
    ASSERT_NE(dialog, nullptr) << "Add File opened the open dialog";
    HWND page = PageOf(dialog);
    ASSERT_NE(page, nullptr);
    // The root's "Storage Card", then its "Music" under "(Up)".
    ASSERT_NO_FATAL_FAILURE(TapRow(page, 4, u"\\Storage Card"));
    ASSERT_NO_FATAL_FAILURE(TapRow(page, 1, u"\\Music"));
    TapWindow(GetDlgItem(page, kName));
    Type("Alpha.mp3");
    Shot(std::string(way.name) + "-1-chosen");
    if (way.softKey) {
      HWND keys = MenuBarOf(dialog);
      ASSERT_NE(keys, nullptr);
      TapSoftKey(keys, 0);
    } else {
      TapWindow(GetDlgItem(page, IDOK));
    }
    EXPECT_EQ(ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, kTitle)); }, [](LRESULT w) { return w == 0; }),
              0)
        << "the dialog closed";
    EXPECT_EQ(ReadUntil([this] { return Ask(125); }, [&](LRESULT n) { return n == songs + 1; }), songs + 1)
        << "the song was added";
    songs = Ask(125);
    RealSleep(500);
    Shot(std::string(way.name) + "-2-after");
    EXPECT_EQ(PopupsShown(), 0) << "no menu opened beneath the tap";
    EXPECT_EQ(GetForegroundWindow(), playlist) << "the playlist is in front again";
    if (PopupsShown()) Key("Escape");
  }
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, FileDialogOverPlaylist,
                         ::testing::Values(PlayerScreen{"file-dialog-240x320", 240, 320, 96, false},
                                           PlayerScreen{"file-dialog-480x640", 480, 640, 192, false}),
                         ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
