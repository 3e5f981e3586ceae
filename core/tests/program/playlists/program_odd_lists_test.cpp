// The player program given playlist files that no list can be, as a real process: a FIFO named
// .m3u (whose reader would wait for a writer that never comes) and a file of almost 4 GB (held
// sparse on the host, so the test stores nothing of it). Neither is read: the debug log says
// why, the playlist stays empty, and the player answers and closes as ever.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "player_process.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

struct OddList {
  const char* name;
  void (*plant)(const fs::path& file);
  const char* logged;  // what the debug log says of it
};

void Fifo(const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }

void Huge(const fs::path& file) {
  std::ofstream(file, std::ios::binary) << "#EXTM3U\n";
  fs::resize_file(file, 0xFFFFFF00u);
}

class OddListFile : public ::testing::TestWithParam<OddList> {
 protected:
  int Logged(const std::string& text) {
    std::ifstream log(device.Host(".zonbrel/debug.log"), std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(text) != std::string::npos;
    return count;
  }

  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(OddListFile, ItIsNotReadAndThePlayerAnswers) {
  const OddList& odd = GetParam();
  CreateDirectoryW(u"\\Music", nullptr);
  odd.plant(device.Host(std::string("Music/") + odd.name));
  PlayerProcess player({std::string("\\Music\\") + odd.name});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr) << "the start ended with the window shown";
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Logged(odd.logged)); }, [](LRESULT n) { return n > 0; }), 1)
      << "the debug log says why it was not read";
  EXPECT_EQ(SendMessageW(window, 1428, 125, 3), 0) << "the playlist holds nothing of it";
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, OddListFile,
                         ::testing::Values(OddList{"pipe.m3u", Fifo, "pipe.m3u cannot be opened"},
                                           OddList{"huge.m3u", Huge, "huge.m3u is larger than a list may be (32 MB)"}),
                         [](const ::testing::TestParamInfo<OddList>& info) {
                           const std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace zb::testing
