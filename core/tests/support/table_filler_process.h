// The table filler (platform/testing/table_filler) started on the test's device as a user's
// program, for the tests of what programs holding the device's tables leave of the player: what
// it said once it filled its table, and the process, killed with the test.
#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/test_harness.h"
#include "player_process.h"
#include "process_readings.h"
#include "product_device.h"
#include "testing/deadline.h"
#include "testing/env_scope.h"

namespace zb::testing {

// The filler, started as a user's program, once it said how many entries it got and the error
// that stopped it; it holds them until it is killed with the test.
struct Filler {
  Filler(const ProductDevice& device, const std::string& name, const std::string& table,
         const std::string& other = {})
      : said(device.Host("filler-" + name + ".out")), out(std::fopen(said.c_str(), "w")) {
    EnvScope asAUser{device::kTestHarnessVariable, nullptr};
    std::vector<std::string> args{table};
    if (!other.empty()) args.push_back(other);
    process.emplace(TABLE_FILLER_PATH, args, out);
  }
  ~Filler() {
    process.reset();
    if (out) std::fclose(out);
  }
  // False when it did not fill the table within the bound (or ended).
  bool Full() {
    for (const Deadline deadline(kLoadedMachineMs); !deadline.Passed() && process->Wait(0) == -1; RealSleep(20)) {
      unsigned long error = 0;
      if (std::sscanf(Said(said).c_str(), "full %d %lu %u", &got, &error, &first) == 3) {
        this->error = static_cast<DWORD>(error);
        return true;
      }
    }
    return false;
  }

  std::filesystem::path said;
  FILE* out;
  std::optional<ChildProcess> process;
  int got = -1;
  DWORD error = 0;
  unsigned first = 0;  // the number of the first entry it took, where a table numbers them
};

}  // namespace zb::testing
