// zbplugins as a person runs it, and the player itself with gen_omnia in its folder: the tool
// lists nine records (eight while another process holds the updater's mutex) and dsp_omnia's
// eight; the player's scan starts every gen_omnia plug-in it took, the updater only when no other
// process holds its mutex.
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

// A file that an update retired, waiting in the updater's settings for its next start.
void RetireFile(ProductDevice& device, const char16_t* path) {
  std::ofstream(device.Host("old.dll")) << "retired";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\gen_omnia", 0, nullptr, 0, 0,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD bytes = static_cast<DWORD>((std::char_traits<char16_t>::length(path) + 1) * sizeof(char16_t));
  RegSetValueExW(key, u"UpdateRemove0", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), bytes);
  RegCloseKey(key);
}

TEST(PlayerWithGenOmnia, TheScanStartsEveryPluginItTook) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::filesystem::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"));

  // While another process holds the updater's mutex the player does not take it: its start,
  // which removes retired files, does not run.
  RetireFile(device, u"\\old.dll");
  HANDLE held = CreateMutexW(nullptr, FALSE, u"ZonbrelUpdaterPlugin");
  RunPlayerOnce();
  CloseHandle(held);
  EXPECT_TRUE(std::filesystem::exists(device.Host("old.dll")));

  // Taken, the updater starts with the others and removes it.
  RunPlayerOnce();
  EXPECT_FALSE(std::filesystem::exists(device.Host("old.dll")));
  // Every plug-in's start, quit and command is its own work: nothing says it is missing.
  const std::string log = DebugLog(device);
  EXPECT_EQ(log.find("not built yet"), std::string::npos) << log;
}

}  // namespace
}  // namespace zb::testing
