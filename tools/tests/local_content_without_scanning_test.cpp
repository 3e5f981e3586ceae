// With "Automatically scan for media" off the player walks no folders, yet its Local Content is
// not empty after a restart: it lists the songs the library found when the card was last
// scanned, from the library, and they play. Songs added since wait for the next scan, and a
// folder that has gone takes its songs with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player_process.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class LocalContentWithoutScanning : public ::testing::Test {
 protected:
  ToolRun Zblibrary(std::vector<std::string> args) {
    args.insert(args.begin(), (fs::path(TOOLS_FOLDER) / "zblibrary").string());
    return RunTool(std::move(args));
  }

  // The number of entries the player's playlist holds once it started, its main window asked.
  LRESULT StartAndCount(LRESULT expected, bool play) {
    PlayerProcess player({});
    HWND window = WaitForShownWindow();
    EXPECT_NE(window, nullptr);
    if (!window) return -1;
    const LRESULT count = AskUntil(window, 125, expected);
    if (play && count > 0) {
      SendMessageW(window, 1428, 1, 1);  // play, pressed and released as the skin's button sends it
      SendMessageW(window, 1428, 1, 2);
      EXPECT_EQ(AskUntil(window, 121, 1), 1) << "a song of Local Content plays";
    }
    EXPECT_EQ(player.Stop(), 0);
    return count;
  }

  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(LocalContentWithoutScanning, LocalContentListsTheSongsOfTheLastScan) {
  for (const char* song : {"Jazz/one.mp3", "Jazz/two.mp3", "Rock/three.mp3"}) {
    fs::create_directories((device.card() / song).parent_path());
    ASSERT_TRUE(MakeTaggedMp3(device.card() / song, 20, song, "Artist", "1")) << song;
  }
  ASSERT_TRUE(MakeMp3(device.card() / "Jazz" / "short.mp3", 1));  // below the smallest size Local Content lists
  const ToolRun scan = Zblibrary({"scan", "\\Storage Card"});
  ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
  ASSERT_NE(scan.out.find("entries in the library: 3\n"), std::string::npos) << scan.out;
  KeepClosableWhilePlaying();
  const DWORD off = 1;
  WriteSetting(u"disableLocalContent", REG_DWORD, &off, sizeof off);

  EXPECT_EQ(StartAndCount(3, true), 3) << "the three songs the scan found";

  // Nothing walks the card while scanning is off: a new song waits for the next scan.
  ASSERT_TRUE(MakeTaggedMp3(device.card() / "Rock" / "four.mp3", 20, "four", "Artist", "4"));
  fs::remove_all(device.card() / "Jazz");
  EXPECT_EQ(StartAndCount(1, false), 1) << "the songs of a folder that went are gone with it";
  ASSERT_EQ(Zblibrary({"scan", "\\Storage Card"}).status, 0);
  EXPECT_EQ(StartAndCount(2, false), 2) << "the next scan brings the new song";
}

}  // namespace
}  // namespace zb::testing
