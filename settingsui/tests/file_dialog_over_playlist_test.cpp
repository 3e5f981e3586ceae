// The open dialog over the playlist in the real player, as a user adds a song: Menu > Add File,
// the card's music folder, the song's name typed, then a tap on Open, the dialog's own button
// at the top (over the playlist's Reorder key) or the soft key at the bottom (over its Menu key).
// The tap adds the song and closes the dialog, and nothing beneath it takes the tap: no menu
// opens. A folder and a song named with the characters a device's names refuse (which the device
// keeps as look-alike stand-ins) and Japanese show in the list, the folder line and the name box
// as the user wrote them, and the song so chosen is added from its file. At 240x320 and 480x640;
// the screens are kept for a person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tests/support/playlist_dialog_in_player.h"
#include "device/names.h"
#include "device/text.h"
#include "core/tests/support/product_device.h"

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
  // A tap on a row of the page's file list, on its name.
  void TapRow(HWND page, int row) {
    HWND files = GetDlgItem(page, kFiles);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(files, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)));
    POINT p{r.left + (r.bottom - r.top) * 2, (r.top + r.bottom) / 2};
    ClientToScreen(files, &p);
    Tap(p);
  }
  // A tap on a folder's row of the page's file list, once the page shows that folder open.
  void TapRow(HWND page, int row, const std::u16string& folder) {
    ASSERT_NO_FATAL_FAILURE(TapRow(page, row));
    std::u16string text;
    const auto opened = [&] {
      WCHAR shown[MAX_PATH] = {};
      GetDlgItemTextW(page, kFolder, shown, MAX_PATH);
      text = shown;
      return text.size() >= folder.size() && text.compare(text.size() - folder.size(), folder.size(), folder) == 0;
    };
    ASSERT_TRUE(ReadUntil([&] { return static_cast<LRESULT>(opened()); }, [](LRESULT v) { return v != 0; }))
        << "the tap opened " << zb::ToUtf8(folder) << "; the folder line shows " << zb::ToUtf8(text);
  }
  // The open dialog of the playlist's "Add File", its page showing the card's music folder; null
  // when it did not open.
  HWND AddFileInMusic(HWND playlistBar) {
    ChooseFromMenu([&] { TapWindow(playlistBar, 10); }, 1);  // "Add File"
    HWND dialog = Await(kTitle);
    EXPECT_NE(dialog, nullptr) << "Add File opened the open dialog";
    HWND page = dialog ? PageOf(dialog) : nullptr;
    if (!page) return nullptr;
    // The root's "Storage Card", then its "Music" under "(Up)".
    TapRow(page, 4, u"\\Storage Card");
    TapRow(page, 1, u"\\Music");
    return ::testing::Test::HasFatalFailure() ? nullptr : page;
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
    HWND page = AddFileInMusic(bar);
    ASSERT_NE(page, nullptr);
    HWND dialog = GetParent(page);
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

TEST_P(FileDialogOverPlaylist, NamesShowAsTheUserWroteThemAndTheSongChosenIsAdded) {
  // The folder's and the song's names on the host, in UTF-8: 夜の歌 is Japanese.
  const std::string folderName = "Live: A|B", songName = "Riff*Raff \"Hi\" <Now> A|B? \xE5\xA4\x9C\xE3\x81\xAE\xE6\xAD\x8C.mp3";
  const std::filesystem::path folder = device.card() / "Music" / folderName;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(MakeMp3(folder / songName, 5));
  const std::u16string devicePath = u"\\Storage Card\\Music\\" + zb::device::DeviceNameOf(zb::FromUtf8(folderName)) +
                                    u"\\" + zb::device::DeviceNameOf(zb::FromUtf8(songName));
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND playlist = OpenPlaylistDialog();
  ASSERT_NE(playlist, nullptr);
  HWND bar = MenuBarOf(playlist);
  ASSERT_NE(bar, nullptr);
  const LRESULT songs = Ask(125);
  HWND page = AddFileInMusic(bar);
  ASSERT_NE(page, nullptr);
  // The folder's row, after "(Up)" (folders before files): the folder line, its path cut to the
  // line's width on a small screen, then ends with the folder's name as the user wrote it.
  ASSERT_NO_FATAL_FAILURE(TapRow(page, 1, u": A|B"));
  const std::u16string shownSong = zb::FromUtf8(songName);
  // The song's row, after "(Up)", reached with the d-pad (a tap would open it at once): its name
  // in the box as the row shows it, which Open then takes.
  Key("Down");
  const std::u16string& boxed = shownSong;
  auto box = [&] {
    WCHAR text[MAX_PATH] = {};
    GetDlgItemTextW(page, kName, text, MAX_PATH);
    return std::u16string(text);
  };
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(box() == boxed); }, [](LRESULT v) { return v != 0; }), 1)
      << "the name box shows " << zb::ToUtf8(box());
  Shot("names-1-chosen");
  TapWindow(GetDlgItem(page, IDOK));
  EXPECT_EQ(ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, kTitle)); }, [](LRESULT w) { return w == 0; }), 0)
      << "the dialog closed";
  EXPECT_EQ(ReadUntil([this] { return Ask(125); }, [&](LRESULT n) { return n == songs + 1; }), songs + 1)
      << "the song was added";
  Stop();
  // The entry is the device's file, spelt as the device spells it.
  const std::vector<BYTE> kept = ReadBytes(device.ProgramFile("current.dat"));
  const std::string state(kept.begin(), kept.end());
  EXPECT_NE(state.find(zb::ToUtf8(devicePath)), std::string::npos) << state;
}

INSTANTIATE_TEST_SUITE_P(Screens, FileDialogOverPlaylist,
                         ::testing::Values(PlayerScreen{"file-dialog-240x320", 240, 320, 96, false},
                                           PlayerScreen{"file-dialog-480x640", 480, 640, 192, false}),
                         ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
