// The player killed at each step of a whole-file save, as a real process: its playlist between
// runs ("current.dat"), saved at its close, is found whole under its name after a kill at any
// step, holding the earlier list or the new one, and the next start shows that list and leaves
// nothing of the killed save beside it (neither the player's own file nor the device's copy made
// on the way), while a user's file of a name like theirs stays. The kill
// comes from a library preloaded into the player that ends it (SIGKILL) just before the chosen
// call that makes, renames or removes the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "player_process.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// What is beside `file` with its name in its own: every leftover of a save of it.
std::vector<std::string> Beside(const fs::path& file) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name != file.filename().string() && name.find(file.filename().string()) != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SaveKilled : public ::testing::Test {
 protected:
  // The player started with the killing library preloaded, set to kill it at `step`.
  void StartKillable(int step) {
    const char* options = std::getenv("ASAN_OPTIONS");
    // The sanitizer's runtime would otherwise refuse to come after the preloaded library.
    EnvScope asan{"ASAN_OPTIONS", std::string(options ? options : "") + ":verify_asan_link_order=0"};
    EnvScope preload{"LD_PRELOAD", KILL_AT_STEP_PATH};
    EnvScope file{"ZB_KILL_FILE", "current.dat"};
    EnvScope at{"ZB_KILL_STEP", std::to_string(step)};
    player.emplace(std::vector<std::string>{});
  }

  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  fs::path state = device.Host("Program Files/Zonbrel/current.dat");
  std::optional<PlayerProcess> player;
};

TEST_F(SaveKilled, AKillAtAnyStepOfTheSaveLeavesTheEarlierOrTheNewListUnderItsName) {
  CreateDirectoryW(u"\\Music", nullptr);
  std::ofstream list(device.Host("Music/three.m3u"), std::ios::binary);
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_TRUE(MakeMp3(device.Host(std::string("Music/") + name + ".mp3"), 1));
    list << "\\Music\\" << name << ".mp3\r\n";
  }
  list.close();
  KeepClosableWhilePlaying();
  player.emplace(std::vector<std::string>{"\\Music\\three.m3u"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 125, 3), 3) << "the list of three";
  ASSERT_EQ(player->Stop(), 0);
  ASSERT_EQ(SavedListEntries(state), 3) << "saved at the close";
  // The list stands on its own from here, kept in current.dat alone, not bound to its .m3u.
  WriteSettingText(u"Source", u"");
  const std::string earlier = Bytes(state);
  std::ofstream(state.string() + ".new", std::ios::binary) << "the user's own";
  const std::vector<std::string> users = {"current.dat.new"};

  bool ended = false;
  for (int step = 1; step <= 30 && !ended; ++step) {
    SCOPED_TRACE("killed before step " + std::to_string(step));
    std::ofstream(state, std::ios::binary | std::ios::trunc) << earlier;
    StartKillable(step);
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 125, 3), 3) << "the earlier list read back";
    SendMessageW(window, 1428, MAKELONG(130, 0), 3);  // its first entry removed
    ASSERT_EQ(AskUntil(window, 125, 2), 2);
    const int status = player->Stop();
    ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
    ended = status == 0;
    const int kept = SavedListEntries(state);
    ASSERT_TRUE(kept == 3 || kept == 2) << "current.dat holds the earlier list or the new one, not " << kept;
    if (ended) break;

    // The next start shows that list, and its close keeps it.
    player.emplace(std::vector<std::string>{});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AskUntil(window, 125, kept), kept) << "the next start shows the list the file holds";
    EXPECT_EQ(Beside(state), users) << "what the killed save left beside it went as it was read";
    EXPECT_EQ(player->Stop(), 0);
    EXPECT_EQ(SavedListEntries(state), kept);
  }
  EXPECT_TRUE(ended) << "a start without a kill saved the new list";
  EXPECT_EQ(Beside(state), users);
  EXPECT_EQ(Bytes(state.string() + ".new"), "the user's own");
  EXPECT_EQ(SavedListEntries(state), 2);
}

}  // namespace
}  // namespace zb::testing
