// What another program's calls leave of the running player: a program no test started calls every
// name of the layer's libraries that takes a process, a thread, a kernel object, a window or the
// clock with the player's values (call_sweep), then the kernel's names again and again for three
// seconds. The player stays among the device's running processes for every program that asks,
// spends less than half a core while the calls go on, takes the user's change and keeps it at the
// exit SIGTERM asks for.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "device/kernel_objects.h"
#include "device/test_harness.h"
#include "player_process.h"
#include "process_readings.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

TEST(ProgramForeignCalls, EveryNameCalledWithThePlayersValuesLeavesThePlayerWhole) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  KeepClosableWhilePlaying();
  const DWORD trayIcon = 1;  // an icon of the player's for the shell's calls to be given
  WriteSetting(u"showTodayIcon", REG_DWORD, &trayIcon, sizeof trayIcon);
  std::optional<PlayerProcess> player(std::in_place, std::vector<std::string>{});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const int32_t pid = player->Pid();
  ASSERT_EQ(AskUntil(window, 106, 0), 0) << "repeat is off to begin with";

  const std::filesystem::path said = device.Host("sweep.out");
  FILE* out = std::fopen(said.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::optional<ChildProcess> sweep;
  {
    EnvScope asAUser{device::kTestHarnessVariable, nullptr};
    sweep.emplace(CALL_SWEEP_PATH, std::vector<std::string>{std::to_string(pid), "3000"}, out);
  }
  ASSERT_TRUE(sweep->Started());
  // The first pass sends the player's windows thousands of messages: a sanitized build on a
  // loaded machine takes its time.
  const Deadline repeating(2 * kLoadedMachineMs);
  while (Said(said).find("repeating") == std::string::npos && sweep->Wait(0) == -1 && !repeating.Passed())
    RealSleep(50);
  const double cpuBefore = CpuSeconds(pid);
  const auto before = std::chrono::steady_clock::now();
  const int status = sweep->Wait(2 * kLoadedMachineMs);
  const double cpu = CpuSeconds(pid) - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  std::fclose(out);
  ASSERT_EQ(status, 0) << "the calls ran to their end:\n" << Said(said);
  ASSERT_NE(Said(said).find("repeating"), std::string::npos);
  EXPECT_GT(wall, 2.0) << "the calls went on for their three seconds";
  EXPECT_LT(cpu, wall / 2) << "the player spent " << cpu << " s of CPU in " << wall << " s of the calls";

  EXPECT_TRUE(ListedAsRunning(pid)) << "the player is among the running processes";
  const std::vector<int32_t> running = kernel::RunningProcesses();
  EXPECT_NE(std::find(running.begin(), running.end(), pid), running.end());
  HANDLE process = OpenProcess(0, FALSE, static_cast<DWORD>(pid));
  ASSERT_NE(process, nullptr) << "and opens as one";
  EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "its record is not ended";
  CloseHandle(process);
  EXPECT_EQ(AskUntil(window, 100, 351), 351) << "the player answers";

  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3)) << "the user switches repeat on";
  ASSERT_EQ(AskUntil(window, 106, 1), 1);
  player->Signal(SIGTERM);
  EXPECT_EQ(player->Wait(kLoadedMachineMs), 0) << "ended on SIGTERM, as the device's close";
  player.emplace(std::vector<std::string>{});
  window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "its exit kept the user's change";
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
