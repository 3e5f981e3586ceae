// zbplugins as a person runs it, and the player itself with gen_omnia in its folder: the tool
// lists nine records (eight while another process holds the updater's mutex) and dsp_omnia's
// eight; the player's scan starts every gen_omnia plug-in it took.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

int Lines(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
  return n;
}

TEST(Zbplugins, ListsGenOmniasNineRecordsAndEightWhileTheUpdaterIsHeld) {
  TestDevice device;
  ToolRun run = RunTool({ZBPLUGINS_PATH, "list", GEN_OMNIA_PATH});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("0\tversion 2\tKestrane Local Content Browser\tconfig,about,init,quit,command-hook,player-callback"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("1\tversion 2\tLegacy Bluetooth Controls Plugin\tconfig,about,init,quit,player-callback"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("8\tversion 2\tPlugin Updater 1.0\tconfig,about,init,quit,command-hook,player-callback"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("9 modules"), std::string::npos) << run.out;

  HANDLE held = CreateMutexW(nullptr, FALSE, u"ZonbrelUpdaterPlugin");
  run = RunTool({ZBPLUGINS_PATH, "list", GEN_OMNIA_PATH});
  CloseHandle(held);
  EXPECT_NE(run.out.find("8 modules"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Plugin Updater"), std::string::npos) << run.out;
}

TEST(Zbplugins, ListsDspOmniasEightAndRefusesWhatIsNoLibrary) {
  TestDevice device;
  ToolRun run = RunTool({ZBPLUGINS_PATH, "list", DSP_OMNIA_PATH});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("8 modules"), std::string::npos) << run.out;
  EXPECT_EQ(Lines(run.out, "\tversion 1\t"), 8) << run.out;
  EXPECT_NE(RunTool({ZBPLUGINS_PATH, "list", "/nonexistent/gen_none.dll"}).status, 0);
  EXPECT_EQ(RunTool({ZBPLUGINS_PATH}).status, 2);
  EXPECT_EQ(RunTool({ZBPLUGINS_PATH, "--help"}).status, 0);
}

std::string DebugLog(const TestDevice& device) {
  std::ifstream in(device.Host(".zonbrel/debug.log"));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunPlayerOnce() {
  PlayerProcess player({"/SILENT"});
  EXPECT_NE(WaitForShownWindow(), nullptr);
  EXPECT_EQ(player.Stop(), 0);
}

TEST(PlayerWithGenOmnia, TheScanStartsEveryPluginItTook) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::filesystem::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"));
  RunPlayerOnce();
  std::string log = DebugLog(device);
  // The plug-ins whose stop is not built yet say so when the player stops them: three at quit,
  // the updater among them; every start is built.
  EXPECT_EQ(Lines(log, ": init\r"), 0) << log;
  EXPECT_EQ(Lines(log, "Kestrane Local Content Browser"), 0) << log;
  EXPECT_EQ(Lines(log, ": quit\r"), 3) << log;
  EXPECT_EQ(Lines(log, "Plugin Updater 1.0: quit"), 1) << log;
  EXPECT_EQ(Lines(log, "Kestrane Podcast Handler"), 0) << log;
  EXPECT_EQ(Lines(log, "Kestrane Local Content Search"), 0) << log;

  std::filesystem::remove(device.Host(".zonbrel/debug.log"));
  HANDLE held = CreateMutexW(nullptr, FALSE, u"ZonbrelUpdaterPlugin");
  RunPlayerOnce();
  CloseHandle(held);
  log = DebugLog(device);
  EXPECT_EQ(Lines(log, ": quit\r"), 2) << log;
  EXPECT_EQ(Lines(log, "Plugin Updater 1.0"), 0) << log;
}

}  // namespace
}  // namespace zb::testing
