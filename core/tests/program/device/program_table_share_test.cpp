// What programs that fill a device-wide table leave of the player: a program no test started
// takes kernel objects, waits, queue buffers, windows, thread queues, sends, hooks or hot keys
// until the platform refuses it, and holds them, taking again whatever frees. It is refused at its
// share of the table, with the device's out-of-room error; the running player stays among the
// running processes, spends less than half a core, answers, takes the user's change and ends on
// SIGTERM keeping it; and a player started while the program still holds its entries shows its
// window and plays. Five such programs fill the table of waits whole: the player's waits still
// end, without spinning.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "device/kernel_objects.h"
#include "device/table_share.h"
#include "device/test_harness.h"
#include "gwes/windows/wm_segment.h"
#include "player_process.h"
#include "process_readings.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

struct Table {
  const char* name;
  uint32_t most;  // the most entries one filler may get: the share of one program
  int fillers = 1;
};
void PrintTo(const Table& table, std::ostream* os) { *os << table.name << " by " << table.fillers; }

// A queue made without a limit of its own takes 64 KB of the queue buffers.
constexpr uint32_t kQueueChunks = 64 * 1024 / kernel::kChunkBytes;

const Table kTables[] = {
    {"objects", device::ShareOf(kernel::kMaxObjects)},
    {"waits", device::ShareOf(kernel::kMaxWaiters)},
    {"queue-buffers", device::ShareOf(kernel::kChunks) / kQueueChunks},
    {"windows", device::ShareOf(wm::kMaxWindows)},
    {"thread-queues", device::ShareOf(wm::kMaxQueues)},
    {"sends", device::ShareOf(wm::kMaxSends)},
    {"hooks", device::ShareOf(wm::kMaxHooks)},
    {"hot-keys", device::ShareOf(wm::kMaxHotKeys)},
    {"waits", device::ShareOf(kernel::kMaxWaiters), 5},
};

// The filler, started as a user's program, once it said how many entries it got and the error
// that stopped it; it holds them until it is killed with the test.
struct Filler {
  Filler(const ProductDevice& device, const std::string& name, const std::string& table)
      : said(device.Host("filler-" + name + ".out")), out(std::fopen(said.c_str(), "w")) {
    EnvScope asAUser{device::kTestHarnessVariable, nullptr};
    process.emplace(TABLE_FILLER_PATH, std::vector<std::string>{table}, out);
  }
  ~Filler() {
    process.reset();
    if (out) std::fclose(out);
  }
  // False when it did not fill the table within the bound (or ended).
  bool Full() {
    for (const Deadline deadline(kLoadedMachineMs); !deadline.Passed() && process->Wait(0) == -1; RealSleep(20)) {
      unsigned long error = 0;
      if (std::sscanf(Said(said).c_str(), "full %d %lu", &got, &error) == 2) {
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
};

class TableShare : public ::testing::TestWithParam<Table> {};

TEST_P(TableShare, AProgramFillingItLeavesThePlayerWholeAndALaterPlayerPlays) {
  const Table& table = GetParam();
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  KeepClosableWhilePlaying();
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 30));
  std::optional<PlayerProcess> player(std::in_place, std::vector<std::string>{});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const int32_t pid = player->Pid();
  ASSERT_EQ(AskUntil(window, 106, 0), 0) << "repeat is off to begin with";

  // The first filler is refused at its share; the later ones of a row with several may find the
  // table full with the others' entries first (a wait then looks again later, refused by nobody).
  std::vector<std::unique_ptr<Filler>> fillers;
  for (int i = 0; i < table.fillers; ++i) {
    fillers.push_back(std::make_unique<Filler>(device, table.name + std::to_string(i), table.name));
    Filler& filler = *fillers.back();
    ASSERT_TRUE(filler.Full()) << Said(filler.said);
    EXPECT_LE(filler.got, static_cast<int>(table.most)) << "refused at its share of the table";
    if (i == 0) {
      EXPECT_GT(filler.got, 0);
      EXPECT_TRUE(filler.error == ERROR_NOT_ENOUGH_MEMORY || filler.error == ERROR_OUTOFMEMORY) << filler.error;
    }
  }

  EXPECT_EQ(AskUntil(window, 100, 351), 351) << "the player answers";
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3)) << "the user switches repeat on";
  EXPECT_EQ(AskUntil(window, 106, 1), 1);
  const double cpuBefore = CpuSeconds(pid);
  const auto before = std::chrono::steady_clock::now();
  RealSleep(2000);  // the span the player's spending is measured over
  const double cpu = CpuSeconds(pid) - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_LT(cpu, wall / 2) << "the player spent " << cpu << " s of CPU in " << wall << " s";
  EXPECT_TRUE(ListedAsRunning(pid)) << "the player is among the running processes";
  const std::vector<int32_t> running = kernel::RunningProcesses();
  EXPECT_NE(std::find(running.begin(), running.end(), pid), running.end());
  player->Signal(SIGTERM);
  EXPECT_EQ(player->Wait(kLoadedMachineMs), 0) << "ended on SIGTERM, as the device's close";

  player.emplace(std::vector<std::string>{"\\Music\\a.mp3"});
  window = WaitForShownWindow();
  ASSERT_NE(window, nullptr) << "a player started while the table is held shows its window";
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "and plays";
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "the earlier exit kept the user's change";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachTable, TableShare, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<Table>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return info.param.fillers == 1 ? name : name + "_by_" + std::to_string(info.param.fillers);
                         });

}  // namespace
}  // namespace zb::testing
