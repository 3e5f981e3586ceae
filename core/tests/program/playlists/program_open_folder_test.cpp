// A folder handed to the player as a user or another program hands it: on the command line, in a
// second start's "/ENQUEUE" and in WM_COPYDATA. Its media files, those of its subfolders too, take
// the playlist's place (or join it when enqueued) and play; the mark the main window puts before a
// folder never becomes an entry, nor the playlist's binding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/text.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class OpenFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(device.Host("Music/Album/Disc 2"));
    ASSERT_TRUE(MakeMp3(device.Host("Music/Album/01 One.mp3"), 20));
    fs::copy_file(device.Host("Music/Album/01 One.mp3"), device.Host("Music/Album/Disc 2/02 Two.mp3"));
    fs::copy_file(device.Host("Music/Album/01 One.mp3"), device.Host("Music/single.mp3"));
    KeepClosableWhilePlaying();
  }

  // The entries of the playlist the player kept when it closed.
  std::vector<std::string> SavedEntries() {
    std::ifstream in(device.Host("Program Files/Zonbrel/current.dat"), std::ios::binary);
    std::vector<std::string> entries;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("File", 0) == 0 && line.find('=') != std::string::npos) entries.push_back(line.substr(line.find('=') + 1));
    }
    return entries;
  }

  std::string Binding() {
    HKEY key = nullptr;
    WCHAR source[MAX_PATH] = u"(none)";
    DWORD size = sizeof source;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      if (RegQueryValueExW(key, u"Source", nullptr, nullptr, reinterpret_cast<BYTE*>(source), &size) != ERROR_SUCCESS)
        source[0] = 0;
      RegCloseKey(key);
    }
    return zb::ToUtf8(source);
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope silent{"ZONBREL_AUDIO", "null"};
  const std::vector<std::string> album{"\\Music\\Album\\01 One.mp3", "\\Music\\Album\\Disc 2\\02 Two.mp3"};
};

TEST_F(OpenFolder, AFolderOnTheCommandLinePlaysItsFiles) {
  // With and without the backslash that ends a folder's name.
  for (const char* folder : {"\\Music\\Album", "\\Music\\Album\\"}) {
    SCOPED_TRACE(folder);
    PlayerProcess player({folder});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AskUntil(window, 125, 2), 2) << "the folder's two files";
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    EXPECT_EQ(SendMessageW(window, 1428, 123, 3), 0) << "from the first";
    EXPECT_EQ(player.Stop(), 0);
    EXPECT_EQ(SavedEntries(), album);
    EXPECT_NE(Binding().rfind("-", 0), 0u) << "not bound to Local Content: " << Binding();
  }
}

TEST_F(OpenFolder, AFolderEnqueuedBySecondStartJoinsThePlaylist) {
  PlayerProcess player({"\\Music\\single.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1);
  PlayerProcess second({"/ENQUEUE", "\\Music\\Album"});
  EXPECT_EQ(second.Wait(kLoadedMachineMs), 0);
  EXPECT_EQ(AskUntil(window, 125, 3), 3) << "the folder's two files after the single";
  EXPECT_EQ(SendMessageW(window, 1428, 123, 3), 0) << "the single stays current";
  EXPECT_EQ(SendMessageW(window, 1428, 121, 3), 1) << "and plays on";
  EXPECT_EQ(player.Stop(), 0);
  std::vector<std::string> expected{"\\Music\\single.mp3"};
  expected.insert(expected.end(), album.begin(), album.end());
  EXPECT_EQ(SavedEntries(), expected);
}

TEST_F(OpenFolder, AFolderSentByCopyDataPlaysItsFiles) {
  PlayerProcess player({"\\Music\\single.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1);
  const ToolRun sent = RunTool({ZBDEV_PATH, "copydata", "Zonbrel", "0", "\\Music\\Album"});
  EXPECT_EQ(sent.status, 0) << sent.out;
  EXPECT_EQ(AskUntil(window, 125, 2), 2) << "the folder's files in the single's place";
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  EXPECT_EQ(player.Stop(), 0);
  EXPECT_EQ(SavedEntries(), album);
}

}  // namespace
}  // namespace zb::testing
