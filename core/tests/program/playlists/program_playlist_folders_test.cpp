// The folder chooser in the real player, on the small and the large screen: "New Playlist from
// Folders..." from the dialog's select bar, two folders found with the keys in the folder tree
// (the first added from the tree's own menu, the second from the menu bar with "Include
// Subfolders" taken off), and "Done" writing a playlist of exactly the first folder's tree and
// the second folder's own songs, checked against the files on the device. A network path added
// in the chooser is kept in the recent list's file over a restart and removed again. A folder
// named with the characters a device's names refuse and in Japanese shows as written in the
// tree, the path box and the chosen ones, and its playlist holds that folder's own songs.
#include <gtest/gtest.h>
#include <windows.h>

#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/common/name_as_title.h"
#include "device/text.h"
#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSelectBar = 1070, kPathBox = 1067, kTree = 1072, kTreeControl = 9101, kResults = 1069;

// The device's folders as the tree lists a level: only folders, shown as written, sorted without case.
std::vector<std::u16string> TreeLevel(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + u"\\*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::u16string name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u"." && name != u"..")
      names.push_back(NameAsTitle(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

int PlaceIn(const std::vector<std::u16string>& level, const std::u16string& name) {
  return static_cast<int>(std::find(level.begin(), level.end(), name) - level.begin());
}

// A window's text as another process reads it; a combo box's text is its edit's.
std::u16string WindowText(HWND window) {
  WCHAR name[32] = {};
  GetClassNameW(window, name, 32);
  if (_wcsicmp(name, u"COMBOBOX") == 0)
    if (HWND edit = GetWindow(window, GW_CHILD)) window = edit;
  WCHAR text[MAX_PATH] = {};
  GetWindowTextW(window, text, MAX_PATH);
  return text;
}

// The entries of an M3U file (its lines that are no comments), as device paths.
std::vector<std::string> Entries(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line[0] != '#') entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

class PlaylistFolders : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    const fs::path music = device.card() / "Music";
    for (const char* folder : {"Rock/Live", "Jazz/Old"}) fs::create_directories(music / folder);
    ASSERT_TRUE(MakeMp3(music / "Rock" / "r1.mp3", 20));
    for (const char* copy : {"Rock/r2.mp3", "Rock/Live/l1.mp3", "Jazz/j1.mp3", "Jazz/Old/o1.mp3"})
      fs::copy_file(music / "Rock" / "r1.mp3", music / copy);
    std::ofstream(music / "Rock" / "notes.txt") << "not a song";
  }
  // A tap-and-hold on the tree's selected folder, found where a user sees it: the label drawn in
  // the highlight colour (the screen keeps 16 bits a pixel, so colours are compared at that depth).
  void HoldSelectedFolder(HWND chooser) {
    HWND tree = GetDlgItem(GetDlgItem(chooser, kTree), kTreeControl);
    ASSERT_NE(tree, nullptr) << "the folder tree";
    RECT r{};
    ASSERT_TRUE(GetWindowRect(tree, &r));
    auto to565 = [](uint32_t rgb) { return (rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x001F); };
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t highlight = to565(static_cast<uint32_t>(GetRValue(h)) << 16 | GetGValue(h) << 8 | GetBValue(h));
    auto selected = [&](const zb::screen::Picture& p, int x, int y) { return to565(At(p, x, y)) == highlight; };
    // The tree drawn with its selected folder in the highlight.
    const zb::screen::Picture screen = ShotShowing("tree", [&](const zb::screen::Picture& p) {
      for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, p.height); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, p.width); ++x)
          if (selected(p, x, y)) return true;
      return false;
    });
    RECT found{r.right, r.bottom, r.left, r.top};
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, screen.height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, screen.width); ++x)
        if (selected(screen, x, y)) {
          found.left = std::min<LONG>(found.left, x), found.right = std::max<LONG>(found.right, x);
          found.top = std::min<LONG>(found.top, y), found.bottom = std::max<LONG>(found.bottom, y);
        }
    ASSERT_LE(found.top, found.bottom) << "a folder is shown selected";
    Hold(POINT{(found.left + found.right) / 2, (found.top + found.bottom) / 2});
  }
  // From the playlist dialog's select bar, "New Playlist from Folders..." (above "Organize
  // Playlists") and the proposed name: the chooser, once its path box is there.
  HWND OpenChooserForNewPlaylist(HWND dialog) {
    ChooseFromMenu([&] { TapWindow(GetDlgItem(dialog, kSelectBar), 25); }, 0, 2);
    if (HasFatalFailure()) return nullptr;
    HWND save = Await(u"Save Playlist");
    EXPECT_NE(save, nullptr) << "the name is asked for";
    if (!save) return nullptr;
    HWND page = ShownPage(save);
    PostMessageW(page ? page : save, WM_COMMAND, IDOK, 0);
    return Await(u"Choose Folders", kPathBox);
  }
  // In the chooser's tree, from "My Device" down to \Storage Card\Music\<name> with the keys.
  void WalkToMusic() {
    Key("Down", PlaceIn(TreeLevel(u""), u"Storage Card") + 1);
    Key("Right");
    Key("Down", PlaceIn(TreeLevel(u"\\Storage Card"), u"Music") + 1);
    Key("Right");
  }
};

TEST_P(PlaylistFolders, TwoChosenFoldersMakeAPlaylistOfTheFirstsTreeAndTheSecondAlone) {
  Start();
  EXPECT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 5; }), 5) << "the scan found the songs";
  HWND dialog = OpenPlaylistDialog();
  ASSERT_NE(dialog, nullptr) << "the playlist dialog opened";
  // A tap on a dialog still being laid out can miss its bar: the screen settles first.
  Shot("dialog");
  HWND chooser = OpenChooserForNewPlaylist(dialog);
  ASSERT_NE(chooser, nullptr) << "the folder chooser opened";
  HWND box = GetDlgItem(chooser, kPathBox);
  Shot("opened");
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(WindowText(box) == u"\\"); }, [](LRESULT v) { return v; }), 1)
      << "the tree starts at the device and says so in the path box";
  const std::vector<std::u16string> genres = TreeLevel(u"\\Storage Card\\Music");
  // Rock, with its subfolders, from the tree's own menu (a hold on its row).
  WalkToMusic();
  Key("Down", PlaceIn(genres, u"Rock") + 1);
  EXPECT_EQ(WindowText(box), u"\\Storage Card\\Music\\Rock\\");
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(
      [&] {
        HoldSelectedFolder(chooser);
        Shot("tree-menu");
      },
      1));
  // Jazz from the menu bar's "Add To Results", then "Include Subfolders" off for it.
  Key("Up", PlaceIn(genres, u"Rock") - PlaceIn(genres, u"Jazz"));
  EXPECT_EQ(WindowText(box), u"\\Storage Card\\Music\\Jazz\\");
  HWND bar = MenuBarOf(chooser);
  ASSERT_NE(bar, nullptr);
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu([&] { TapSoftKey(bar, 1); }, 1));
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu([&] { TapSoftKey(bar, 1); }, 2));
  Shot("chooser");
  TapSoftKey(bar, 0);  // Done

  const fs::path written = device.Host("My Documents/Playlist.m3u8");
  ReadUntil([&] { return static_cast<LRESULT>(Entries(written).size()); }, [](LRESULT n) { return n >= 4; });
  const std::vector<std::string> expected = {
      "\\Storage Card\\Music\\Jazz\\j1.mp3", "\\Storage Card\\Music\\Rock\\Live\\l1.mp3",
      "\\Storage Card\\Music\\Rock\\r1.mp3", "\\Storage Card\\Music\\Rock\\r2.mp3"};
  EXPECT_EQ(Entries(written), expected) << "Rock's tree and Jazz alone (no Jazz\\Old), songs only";
  EXPECT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 4; }), 4) << "the dialog shows the new list";
  Shot("new-playlist");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  Stop();
}

TEST_P(PlaylistFolders, AFolderNamedWithRefusedCharactersShowsAsWrittenAndItsPlaylistHoldsItsSongs) {
  // On the host, in UTF-8: the folder as the user named it, "夜の歌: Riff*Raff?".
  const std::string named = "\xE5\xA4\x9C\xE3\x81\xAE\xE6\xAD\x8C: Riff*Raff?";
  const fs::path music = device.card() / "Music";
  fs::create_directories(music / named);
  for (const char* song : {"n1.mp3", "n2.mp3"}) fs::copy_file(music / "Rock" / "r1.mp3", music / named / song);
  const std::u16string written = zb::FromUtf8(named);
  Start();
  EXPECT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 7; }), 7) << "the scan found the songs";
  HWND dialog = OpenPlaylistDialog();
  ASSERT_NE(dialog, nullptr) << "the playlist dialog opened";
  Shot("names-dialog");
  HWND chooser = OpenChooserForNewPlaylist(dialog);
  ASSERT_NE(chooser, nullptr) << "the folder chooser opened";
  HWND box = GetDlgItem(chooser, kPathBox);
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(WindowText(box) == u"\\"); }, [](LRESULT v) { return v; }), 1);
  WalkToMusic();
  Key("Down", PlaceIn(TreeLevel(u"\\Storage Card\\Music"), written) + 1);
  // The tree and the chosen ones are kept for a person to look at; the path box is read.
  EXPECT_EQ(WindowText(box), u"\\Storage Card\\Music\\" + written + u"\\") << "the path box shows the name as written";
  Shot("names-tree");
  HWND bar = MenuBarOf(chooser);
  ASSERT_NE(bar, nullptr);
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu([&] { TapSoftKey(bar, 1); }, 1));  // Add To Results
  EXPECT_EQ(ListView_GetItemCount(GetDlgItem(chooser, kResults)), 1) << "the folder chosen";
  Shot("names-chooser");
  TapSoftKey(bar, 0);  // Done

  // The playlist names the device's own folder, whose songs it holds.
  const std::string folder = "\\Storage Card\\Music\\" + zb::ToUtf8(PathFromTitle(written));
  const fs::path list = device.Host("My Documents/Playlist.m3u8");
  ReadUntil([&] { return static_cast<LRESULT>(Entries(list).size()); }, [](LRESULT n) { return n >= 2; });
  EXPECT_EQ(Entries(list), (std::vector<std::string>{folder + "\\n1.mp3", folder + "\\n2.mp3"}));
  EXPECT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 2; }), 2) << "the dialog shows the new list";
  Shot("names-playlist");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaylistFolders,
                         ::testing::Values(PlayerScreen{"folders-240x320", 240, 320, 96, false},
                                           PlayerScreen{"folders-480x640", 480, 640, 192, false}),
                         ScreenTestName<PlayerScreen>);

// The recent list's records: a 32-bit id and a UTF-16 name with its terminator, one after another.
std::vector<std::pair<uint32_t, std::u16string>> RecentRecords(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<uint32_t, std::u16string>> records;
  size_t at = 0;
  while (at + 6 <= bytes.size()) {
    uint32_t id = 0;
    std::memcpy(&id, bytes.data() + at, 4);
    at += 4;
    std::u16string name;
    for (; at + 2 <= bytes.size(); at += 2) {
      const char16_t c = static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
      if (!c) break;
      name += c;
    }
    at += 2;
    if (name.empty()) break;
    records.emplace_back(id, name);
  }
  return records;
}

class NetworkPaths : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
  }
};

TEST_P(NetworkPaths, AddedInTheChooserKeptOverARestartAndRemoved) {
  const fs::path recent = device.ProgramFile("mrulist.dat");
  const std::pair<uint32_t, std::u16string> share{2, u"\\\\nas\\music"};
  auto openChooser = [this]() -> HWND {
    HWND dialog = OpenPlaylistDialog();
    if (!dialog) return nullptr;
    HWND bar = MenuBarOf(dialog);
    if (!bar) return nullptr;
    // The bar drawn where it lies, so that the tap meets it.
    ShotShowing("dialog", [&](const zb::screen::Picture& p) {
      RECT r{};
      return GetWindowRect(bar, &r) && !NothingWrittenIn(p, r);
    });
    // The bar's menu key, then "Add Folder".
    ChooseFromMenu([&] { TapWindow(bar, 10); }, 2);
    if (HasFatalFailure()) return nullptr;
    return Await(u"Choose Folders", kPathBox);
  };
  auto closeAll = [](HWND chooser) {
    PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
    RealSleep(500);
    if (HWND dialog = FindWindowW(nullptr, u"Playlist")) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    RealSleep(500);
  };

  Start();
  HWND chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  HWND box = GetDlgItem(chooser, kPathBox);
  // The tree put the root in the box: the caret to its end, the text away, the share typed.
  TapWindow(box, 30);
  Key("End");
  Key("BackSpace", 3);
  Type("\\\\nas\\music");
  EXPECT_EQ(WindowText(box), share.second) << "typed into the path box";
  HWND bar = MenuBarOf(chooser);
  ASSERT_NE(bar, nullptr);
  ChooseFromMenu([&] { TapSoftKey(bar, 1); }, 0, 3);  // "Add Network Path"
  EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 1) << "offered in the box";
  Shot("added");
  closeAll(chooser);
  Stop();
  const auto records = RecentRecords(recent);
  EXPECT_NE(std::find(records.begin(), records.end(), share), records.end()) << "kept in the recent list's file";

  Start();
  chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  box = GetDlgItem(chooser, kPathBox);
  EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 1) << "offered again after the restart";
  // The share typed again, as a person names the one to take away.
  TapWindow(box, 30);
  Key("End");
  Key("BackSpace", static_cast<int>(WindowText(box).size()));
  Type("\\\\nas\\music");
  EXPECT_EQ(WindowText(box), share.second);
  Shot("kept");
  bar = MenuBarOf(chooser);
  ASSERT_NE(bar, nullptr);
  ChooseFromMenu([&] { TapSoftKey(bar, 1); }, 0, 2);  // "Remove Network Path"
  EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 0) << "no longer offered";
  closeAll(chooser);
  Stop();
  const auto after = RecentRecords(recent);
  EXPECT_EQ(std::find(after.begin(), after.end(), share), after.end()) << "gone from the recent list's file";
}

INSTANTIATE_TEST_SUITE_P(Screens, NetworkPaths,
                         ::testing::Values(PlayerScreen{"network-240x320", 240, 320, 96, false},
                                           PlayerScreen{"network-480x640", 480, 640, 192, false}),
                         ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
