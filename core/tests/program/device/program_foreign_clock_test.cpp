// What the player spends while a user's program, no test's, names itself a test in its own
// environment and moves the device's test clock on in a loop: the player keeps the host's clock
// and idles meanwhile as it does alone, then answers and ends on SIGTERM.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "device/test_harness.h"
#include "player_process.h"
#include "process_readings.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

TEST(ProgramForeignClock, AProgramNamingItselfATestCostsThePlayerNoCoreByMovingTheClock) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::optional<PlayerProcess> player(std::in_place, std::vector<std::string>{});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const int32_t pid = player->Pid();

  const std::filesystem::path said = device.Host("mover.out");
  FILE* out = std::fopen(said.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::optional<ChildProcess> mover;
  {
    EnvScope asAUser{device::kTestHarnessVariable, nullptr};
    mover.emplace(CLOCK_MOVER_PATH, std::vector<std::string>{"3000"}, out);
  }
  ASSERT_TRUE(mover->Started());
  const Deadline moving(kLoadedMachineMs);
  while (Said(said).find("moving") == std::string::npos && mover->Wait(0) == -1 && !moving.Passed()) RealSleep(50);
  ASSERT_NE(Said(said).find("moving"), std::string::npos) << Said(said);
  const double cpuBefore = CpuSeconds(pid);
  const auto before = std::chrono::steady_clock::now();
  const int status = mover->Wait(2 * kLoadedMachineMs);
  const double cpu = CpuSeconds(pid) - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  std::fclose(out);
  ASSERT_EQ(status, 0) << Said(said);
  // Alone it idles at well under a hundredth of a core.
  EXPECT_LT(cpu, wall / 10) << "the player spent " << cpu << " s of CPU in " << wall << " s of the clock's moves";

  EXPECT_EQ(AskUntil(window, 100, 351), 351) << "the player answers";
  EXPECT_EQ(player->Stop(), 0) << "ended on SIGTERM, as the device's close";
}

}  // namespace
}  // namespace zb::testing
