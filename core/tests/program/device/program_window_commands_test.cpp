// The player program's main window asked as the shell, its menus and the user ask it: the playlist
// row's "add to favourites" puts the playing song in the favourites file; closing by hand while music plays
// (with "noCloseWhilePlaying") keeps the player running but saves everything a close would
// lose; help opens the device's help viewer on the player's page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <winuser_help.h>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// Whether the file's bytes hold `text`, as 8-bit or as UTF-16 text.
bool Holds(const fs::path& file, const std::string& text) {
  const std::vector<BYTE> bytes = ReadBytes(file);
  const std::string all(bytes.begin(), bytes.end());
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  return all.find(text) != std::string::npos || all.find(wide) != std::string::npos;
}

class WindowCommands : public ::testing::Test {
 protected:
  void Start() {
    CreateDirectoryW(u"\\Music", nullptr);
    ASSERT_TRUE(MakeMp3(device.Host("Music/favourite.mp3"), 30));
    player.emplace(std::vector<std::string>{"\\Music\\favourite.mp3"});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  }
  bool Appears(const fs::path& file, const std::string& text) {
    return ReadUntil([&] { return static_cast<LRESULT>(fs::exists(file) && Holds(file, text)); },
                     [](LRESULT v) { return v != 0; }) != 0;
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::optional<PlayerProcess> player;
  HWND window = nullptr;
};

TEST_F(WindowCommands, AddToFavouritesPutsThePlayingSongInTheFavouritesFile) {
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start());
  const fs::path favourites = device.ProgramFile("Favorites.dat");
  EXPECT_FALSE(fs::exists(favourites) && Holds(favourites, "favourite.mp3"));
  // The playlist dialog's row of the playing song, added to the favourites from its hold menu.
  HWND rows = OpenPlaylistRows(window);
  ASSERT_NE(rows, nullptr) << "the playlist dialog's rows";
  ASSERT_TRUE(AddFirstRowTo(rows, 2)) << "the row's menu";
  EXPECT_TRUE(Appears(favourites, "favourite.mp3")) << "the playing song is a favourite";
  EXPECT_EQ(player->Stop(), 0);
}

TEST_F(WindowCommands, ClosingByHandWhilePlayingKeepsPlayingAndSavesTheListsBookmarksAndPresets) {
  ASSERT_NO_FATAL_FAILURE(Start());  // "noCloseWhilePlaying" is on by default
  ReadUntil([this] { return SendMessageW(window, 1428, 105, 3); }, [](LRESULT ms) { return ms >= 2000; });
  const char* kept[] = {"bookmarks.dat", "current.dat", "mrulist.dat", "Presets.EQF", "AutoLoad.EQF"};
  for (const char* name : kept) EXPECT_FALSE(fs::exists(device.ProgramFile(name))) << name << " before the close";
  // A bookmark is written when it is made; taken away again, only the close can bring it back.
  ASSERT_TRUE(ChooseFromSkinMenu(kAddBookmark));  // a bookmark here
  ASSERT_TRUE(Appears(device.ProgramFile("bookmarks.dat"), "favourite.mp3"));
  fs::remove(device.ProgramFile("bookmarks.dat"));
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window)) << "the player runs on";
  EXPECT_EQ(SendMessageW(window, 1428, 121, 3), 1) << "and plays on";
  for (const char* name : kept) EXPECT_TRUE(fs::exists(device.ProgramFile(name))) << name << " was saved";
  EXPECT_TRUE(Holds(device.ProgramFile("bookmarks.dat"), "favourite.mp3")) << "with the bookmark";
  EXPECT_TRUE(Holds(device.ProgramFile("current.dat"), "favourite.mp3")) << "with the playlist";
  PostMessageW(window, WM_CLOSE, 1, 0);  // the program's own close ends it, playing or not
  EXPECT_EQ(player->Wait(kLoadedMachineMs), 0);
}

TEST_F(WindowCommands, HelpOpensTheHelpViewerOnThePlayersPage) {
  CreateDirectoryW(u"\\Windows", nullptr);
  fs::copy_file(CMDLINE_PROBE_PATH, device.Host("Windows/peghelp.exe"));
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start());
  // The shell's Help asks the window in front, from its own process.
  HELPINFO help{};
  help.cbSize = sizeof help;
  help.iContextType = HELPINFO_WINDOW;
  help.hItemHandle = window;
  SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  EXPECT_TRUE(Appears(device.Host("cmdline.txt"), "file:zonbrel.htm#Main_Contents"));
  EXPECT_EQ(ReadDeviceText(u"\\cmdline.txt"), "file:zonbrel.htm#Main_Contents");
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
