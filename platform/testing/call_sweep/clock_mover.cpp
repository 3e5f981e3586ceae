// A user's program of the device that names itself a test in its own environment, as any program
// can, then takes the device's test clock and moves it on in a loop for the given time, through
// the kernel's exported names. For the tests of what that costs the other programs.
// usage: clock_mover <ms>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/kernel_objects.h"
#include "device/test_harness.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::atoi(argv[1]));
  // Before the layer first reads the switch.
  ::setenv(zb::device::kTestHarnessVariable, std::to_string(::getpid()).c_str(), 1);
  zb::kernel::TakeOverClock(0);
  std::printf("moving\n");
  std::fflush(stdout);
  while (Clock::now() < until) zb::kernel::AdvanceClock(1);
  zb::kernel::ReleaseClock();
  std::printf("done\n");
  return 0;
}
