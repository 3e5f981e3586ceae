// tools/run as a new user meets it: -h and --help, wherever they stand before "--", print its usage
// and start nothing, neither the packages' check, the build nor the player; after "--" they are
// the player's. It runs with a PATH holding only cat, which prints the usage: a run that goes on
// past the usage ends at its next command with a status of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player_process.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

TEST(RunCommand, HelpPrintsItsUsageAndStartsNothing) {
  TestDevice device;
  const fs::path commands = device.root().string() + "-commands";
  fs::create_directories(commands);
  fs::create_symlink("/usr/bin/cat", commands / "cat");
  struct Case {
    std::vector<std::string> args;
    bool usage;
  };
  const Case cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"song.mp3", "-h"}, true},
      {{"/ENQUEUE", "--help", "song.mp3"}, true},
      {{"--", "--help"}, false},  // the player's argument: the run goes on, to the build
      {{"song.mp3"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> command = {"/usr/bin/env", "-i", "PATH=" + commands.string(), "DISPLAY=:99",
                                        "ZONBREL_DEVICE=" + device.root().string(), "/bin/bash", RUN_COMMAND};
    command.insert(command.end(), c.args.begin(), c.args.end());
    const ToolRun run = RunTool(command);
    const std::string line = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
    if (c.usage) {
      EXPECT_EQ(run.status, 0) << line << "\n" << run.err;
      EXPECT_EQ(run.out.rfind("usage: tools/run", 0), 0u) << line << "\n" << run.out;
      EXPECT_NE(run.out.find("-h, --help"), std::string::npos) << line << "\n" << run.out;
      EXPECT_EQ(run.err, "") << line;
    } else {
      EXPECT_NE(run.status, 0) << line << ": it went on, and found no more than cat";
      EXPECT_EQ(run.out.find("usage:"), std::string::npos) << line << "\n" << run.out;
    }
  }
  EXPECT_FALSE(fs::exists(device.root() / ".zonbrel" / "debug.log")) << "no program of the device ran";
  fs::remove_all(commands);
}

// With no display the player would run with no window and say nothing: tools/run says so and
// starts nothing; a display of either kind, or the choice of none, lets it go on.
TEST(RunCommand, NoDisplayIsSaidAndStartsNothing) {
  TestDevice device;
  const fs::path commands = device.root().string() + "-commands";
  fs::create_directories(commands);
  fs::create_symlink("/usr/bin/cat", commands / "cat");
  struct Case {
    const char* display;  // an environment entry, or none
    bool goesOn;
  };
  const Case cases[] = {{nullptr, false}, {"DISPLAY=:99", true}, {"WAYLAND_DISPLAY=wayland-0", true}, {"ZONBREL_DISPLAY=none", true}};
  for (const Case& c : cases) {
    std::vector<std::string> command = {"/usr/bin/env", "-i", "PATH=" + commands.string(),
                                        "ZONBREL_DEVICE=" + device.root().string()};
    if (c.display) command.push_back(c.display);
    command.insert(command.end(), {"/bin/bash", RUN_COMMAND, "song.mp3"});
    const ToolRun run = RunTool(command);
    const std::string label = c.display ? c.display : "no display";
    EXPECT_NE(run.status, 0) << label;
    EXPECT_EQ(run.err.find("there is no display") != std::string::npos, !c.goesOn) << label << "\n" << run.err;
  }
  EXPECT_FALSE(fs::exists(device.root() / ".zonbrel" / "debug.log")) << "no program of the device ran";
  fs::remove_all(commands);
}

}  // namespace
}  // namespace zb::testing
