// A save of a list that the player's end cut short, then the Open dialog over that list's folder
// in the next run, as a user meets it: the file the save wrote beside the list is nowhere in the
// dialog, even with "All files (*.*)" chosen, and it goes as the folder is listed; the list keeps
// the entries it held before or the new ones, whole. The player is killed (SIGKILL) by a library
// preloaded into it, the moment it made that file or at a later step of the save.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/window/main_window_protocol.h"
#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kName = 1000, kType = 1001, kFiles = 1002, kFolder = 1006;
constexpr LPCWSTR kTitle = u"Open file(s)";
constexpr WCHAR kList[] = u"\\My Documents\\saved.m3u";

// The songs an M3U list names, by their files' names, in order.
std::string Songs(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string songs;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t name = line.rfind('\\') + 1, end = line.find(".mp3");
    if (end != std::string::npos && end > name) songs += line.substr(name, end - name) + " ";
  }
  return songs;
}

class KilledSaveInOpenDialog : public PlaylistDialogInPlayer {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(PlayerScreen{"240x320", 240, 320, 96, false});
    MakeCardSong("Alpha.mp3", 5);
    MakeCardSong("Beta.mp3", 5);
    std::ofstream(list, std::ios::binary) << "\\Storage Card\\Music\\Beta.mp3\r\n";
    std::ofstream(device.Host("My Documents/notes.txt"), std::ios::binary) << "the user's own";
    KeepClosableWhilePlaying();
  }
  // The player, without a display, killed at `step` of its work on the list's file as it saves
  // its playlist (Alpha) there (just before the step's call, or once it returned when `after`);
  // false when it was not killed (the save ended first).
  bool SaveKilledAt(int step, bool after = false) {
    EnvScope headless{"ZONBREL_DISPLAY", "none"};
    const char* options = std::getenv("ASAN_OPTIONS");
    // The sanitizer's runtime would otherwise refuse to come after the preloaded library.
    EnvScope asan{"ASAN_OPTIONS", std::string(options ? options : "") + ":verify_asan_link_order=0"};
    EnvScope preload{"LD_PRELOAD", KILL_AT_STEP_PATH};
    EnvScope file{"ZB_KILL_FILE", "saved.m3u"};
    EnvScope at{"ZB_KILL_STEP", std::to_string(step)};
    EnvScope when{"ZB_KILL_AFTER", after ? "1" : "0"};
    PlayerProcess killable({"\\Storage Card\\Music\\Alpha.mp3"});
    HWND shown = WaitForShownWindow();
    EXPECT_NE(shown, nullptr);
    if (!shown) return false;
    EXPECT_EQ(AskUntil(shown, 125, 1), 1);
    COPYDATASTRUCT request{COPYDATA_SAVE_PLAYLIST, sizeof kList, const_cast<WCHAR*>(kList)};
    SendMessageW(shown, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
    return killable.Stop() == 128 + SIGKILL;
  }

  // The next run's Open dialog over the list's folder, every file of it shown: the file the
  // killed save left is not among them and goes as the folder is listed; the list holds `kept`.
  void ExpectTheLeftFileUnlistedAndGone(const std::string& kept) {
    ASSERT_NO_FATAL_FAILURE(Start());
    HWND playlist = OpenPlaylistDialog();
    ASSERT_NE(playlist, nullptr);
    HWND bar = MenuBarOf(playlist);
    ASSERT_NE(bar, nullptr);
    ChooseFromMenu([&] { TapWindow(bar, 10); }, 1);  // "Add File"
    HWND dialog = Await(kTitle);
    ASSERT_NE(dialog, nullptr) << "Add File opened the open dialog";
    HWND page = nullptr;
    for (HWND c = GetWindow(dialog, GW_CHILD); c && !page; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgItem(c, IDOK) && GetDlgItem(c, kFiles)) page = c;
    ASSERT_NE(page, nullptr);
    // The folder typed as its name and opened, then every file of it.
    TapWindow(GetDlgItem(page, kName));
    Type("\\My Documents");
    TapWindow(GetDlgItem(page, IDOK));
    ASSERT_EQ(ReadUntil(
                  [&] {
                    WCHAR shown[MAX_PATH] = {};
                    GetDlgItemTextW(page, kFolder, shown, MAX_PATH);
                    return static_cast<LRESULT>(std::u16string(shown).ends_with(u"My Documents"));
                  },
                  [](LRESULT v) { return v != 0; }),
              1)
        << "the dialog shows the list's folder";
    HWND type = GetDlgItem(page, kType);
    const int all = static_cast<int>(SendMessageW(type, CB_GETCOUNT, 0, 0)) - 1;  // "All files (*.*)" ends the types
    ASSERT_NO_FATAL_FAILURE(ChooseInBox(type, all));
    ASSERT_EQ(SendMessageW(type, CB_GETCURSEL, 0, 0), all);
    // "(Up)", notes.txt and saved.m3u: the save's file would be a fourth row.
    HWND files = GetDlgItem(page, kFiles);
    EXPECT_EQ(ReadUntil([&] { return SendMessageW(files, LVM_GETITEMCOUNT, 0, 0); }, [](LRESULT n) { return n == 3; }), 3);
    EXPECT_FALSE(fs::exists(leftover)) << "the killed save's file went as its folder was listed";
    EXPECT_EQ(Songs(list), kept) << "the list as the killed save left it";
    Key("Escape");
    Stop();
  }

  fs::path list = device.Host("My Documents/saved.m3u");
  fs::path leftover = device.Host("My Documents/saved.m3u.zonbrel-saving");
};

TEST_F(KilledSaveInOpenDialog, TheFileAKilledSaveLeftIsNotListedAndGoes) {
  bool left = false;
  for (int step = 2; step <= 8 && !left; ++step) left = SaveKilledAt(step) && fs::exists(leftover);
  ASSERT_TRUE(left) << "no kill left the save's file beside the list";
  const std::string kept = Songs(list);
  ASSERT_TRUE(kept == "Beta " || kept == "Alpha ") << "the list holds its earlier song or the new one, not " << kept;
  ExpectTheLeftFileUnlistedAndGone(kept);
}

// Killed the moment the save made its file beside the list, before anything else of the save:
// that file is the save's own already, never an ordinary one, and the list is untouched.
TEST_F(KilledSaveInOpenDialog, TheFileASaveKilledAsItWasMadeLeftIsNotListedAndGoes) {
  ASSERT_TRUE(SaveKilledAt(1, true)) << "the save made its file";
  ASSERT_TRUE(fs::exists(leftover)) << "the kill left the save's file beside the list";
  ASSERT_EQ(Songs(list), "Beta ");
  ExpectTheLeftFileUnlistedAndGone("Beta ");
}

// Killed after the save marked the file it was about to make, before it made it: nothing is left
// beside the list, and once the folder was listed, a file the user puts there under that name is
// the user's, listed and kept.
TEST_F(KilledSaveInOpenDialog, ASaveKilledBeforeItMadeItsFileLeavesNothingThatHidesALaterFile) {
  ASSERT_TRUE(SaveKilledAt(1)) << "the save came to making its file";
  ASSERT_FALSE(fs::exists(leftover));
  const auto listed = [] {
    int count = 0;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(u"\\My Documents\\*.zonbrel-saving", &found);
    if (find == INVALID_HANDLE_VALUE) return count;
    do ++count;
    while (FindNextFileW(find, &found));
    FindClose(find);
    return count;
  };
  EXPECT_EQ(listed(), 0);
  std::ofstream(leftover, std::ios::binary) << "the user's own";
  EXPECT_EQ(listed(), 1) << "the user's file is listed";
  EXPECT_TRUE(fs::exists(leftover)) << "and kept";
}

}  // namespace
}  // namespace zb::testing
