// The player program with plug-in libraries in its folder that it cannot use, as a real process:
// a library cut short (the first half of the DSP library's loaded part, as an interrupted copy or
// a pulled card leaves it), a library whose getter is data and not code, and one whose getter
// hands out a new record at every call. Each start ends with the window shown and the library
// left out, said in the debug log, and the close ends the player cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crash_support.h"
#include "player_process.h"
#include "testing/elf_image.h"
#include "testing/env_scope.h"
#include "testing/file_bytes.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

struct OddLibrary {
  const char* name;        // its name in the program folder
  const char* logged;      // what the debug log says of it
};

// The program's own DSP library, cut to the first `part` of its loadable segments.
void CopyCut(const fs::path& from, const fs::path& to, double part) {
  std::vector<char> bytes = FileBytes(from);
  bytes.resize(static_cast<size_t>(static_cast<double>(SegmentsEnd(bytes)) * part));
  std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class OddPlugin : public ::testing::TestWithParam<OddLibrary> {
 protected:
  void SetUp() override { fs::create_directories(program); }

  // The debug log's lines that hold `text`.
  std::vector<std::string> Logged(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : LogLines(device.root(), ""))
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  }

  TestDevice device;
  fs::path program = device.Host("Program Files/Zonbrel");
  fs::path binaries = fs::path(ZONBREL_PATH).parent_path();
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(OddPlugin, TheStartEndsWithTheLibraryLeftOutAndSaid) {
  const OddLibrary& odd = GetParam();
  const std::string name = odd.name;
  if (name == "dsp_cut.dll") {
    CopyCut(binaries / "dsp_omnia.dll", program / name, 0.5);
  } else {
    fs::copy_file(fs::path(ODD_PLUGIN_FOLDER) / name, program / name);
  }
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr) << "the start ended with the window shown";
  EXPECT_EQ(player.Wait(0), -1) << "the player runs";
  const std::vector<std::string> said = Logged(name);
  ASSERT_FALSE(said.empty()) << "the debug log names the library";
  EXPECT_NE(said.front().find(odd.logged), std::string::npos) << said.front();
  EXPECT_EQ(player.Stop(), 0) << "the close ends it";
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, OddPlugin,
    ::testing::Values(OddLibrary{"dsp_cut.dll", "the file is cut short: a loadable segment ends at byte"},
                      OddLibrary{"gen_data.dll", "its getter failed with exception C0000005"},
                      OddLibrary{"gen_endless.dll", "those past the first 64 are left out"}),
    [](const ::testing::TestParamInfo<OddLibrary>& info) {
      std::string name = info.param.name;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace zb::testing
