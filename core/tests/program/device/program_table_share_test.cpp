// What programs that fill a device-wide table leave of the player: a program no test started
// takes kernel objects, waits, queue buffers, windows, thread queues, sends, hooks, hot keys or
// message names until the platform refuses it, and holds them, taking again whatever frees. It is
// refused at its share of the table, with the device's out-of-room error; the running player stays
// among the running processes, spends less than half a core, answers, takes the user's change and
// ends on SIGTERM keeping it; and a player started while the program still holds its entries shows its
// window and plays. Five such programs fill the table of waits whole: the player's waits still
// end, without spinning. Four programs at their shares fill a table whole: the player still ends on
// SIGTERM keeping the user's change, and a player started then shows its window or ends saying why.
// Message names of programs that ended make room for others. A program joining entries others made
// takes them against its share as its own.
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

#include "crash_support.h"
#include "device/kernel_objects.h"
#include "device/table_share.h"
#include "device/test_harness.h"
#include "gwes/windows/wm_segment.h"
#include "player_process.h"
#include "process_readings.h"
#include "product_device.h"
#include "table_filler_process.h"
#include "testing/env_scope.h"
#include "testing/table_by_hand.h"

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
    {"message-names", device::ShareOf(wm::kMaxRegistered)},
    {"waits", device::ShareOf(kernel::kMaxWaiters), 5},
};

// A device where the player runs without a display or sound and may be closed while it plays a
// song of 30 s, "\\Music\\a.mp3".
struct PlayerDevice {
  PlayerDevice() {
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
  }
  bool SongMade() const { return MakeMp3(device.Host("Music/a.mp3"), 30); }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

class TableShare : public ::testing::TestWithParam<Table> {};

TEST_P(TableShare, AProgramFillingItLeavesThePlayerWholeAndALaterPlayerPlays) {
  const Table& table = GetParam();
  PlayerDevice world;
  const ProductDevice& device = world.device;
  ASSERT_TRUE(world.SongMade());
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

// The processes that hold the registered message `id` and its name, as the device's table keeps them.
struct HeldName {
  std::u16string name;
  std::vector<int32_t> holders;
};
HeldName HeldNameOf(UINT id) {
  HeldName held;
  TableByHand<wm::Segment> table(wm::kSegmentFile);
  if (!table.Mapped() || id < 0xC000 || id - 0xC000 >= wm::kMaxRegistered) return held;
  table.Lock();
  const wm::RegisteredMessage& r = table->registered[id - 0xC000];
  if (r.used != wm::kNameSlot) return held;  // free, or further holders of a name numbered elsewhere
  held.name = r.name;
  for (const wm::NameHolder& h : r.holders)
    if (h.pid) held.holders.push_back(h.pid);
  return held;
}
// The number of the registered message `name`, 0 when the device has none of that name.
UINT RegisteredId(const std::u16string& name) {
  for (UINT id = 0xC000; id < 0xC000 + wm::kMaxRegistered; ++id)
    if (HeldNameOf(id).name == name) return id;
  return 0;
}
bool Holds(const HeldName& held, int32_t pid) {
  return std::find(held.holders.begin(), held.holders.end(), pid) != held.holders.end();
}

// More runs of a program registering its share of fresh names than the table holds shares.
constexpr int kNameRuns = static_cast<int>(wm::kMaxRegistered / device::ShareOf(wm::kMaxRegistered)) + 2;

std::string Text(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(MessageNames, ProgramsRegisteringFreshNamesRunAfterRunLeaveRoomForThePlayersNames) {
  PlayerDevice world;
  const ProductDevice& device = world.device;
  ASSERT_TRUE(world.SongMade());
  // The plug-ins' library registers the guide's messages as the player loads it.
  std::filesystem::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"));

  for (int run = 0; run < kNameRuns; ++run) {
    Filler filler(device, "names" + std::to_string(run), "message-names");
    ASSERT_TRUE(filler.Full()) << Said(filler.said);
    EXPECT_EQ(filler.got, static_cast<int>(device::ShareOf(wm::kMaxRegistered)))
        << "run " << run << " registers its share: the names of the runs before it went with them";
  }  // killed: its names go by the sweep, not by its own exit

  PlayerProcess player({"\\Music\\a.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "the player plays";
  const UINT add = static_cast<UINT>(
      ReadUntil([] { return static_cast<LRESULT>(RegisteredId(u"ZonbrelBrowserUrlAdd")); }, [](LRESULT id) { return id != 0; }));
  ASSERT_NE(add, 0u) << "the player registered its names";
  EXPECT_TRUE(Holds(HeldNameOf(add), player.Pid()));
  EXPECT_EQ(RegisterWindowMessageW(u"zonbrelbrowserurladd"), add) << "and another program meets it under that number";
  EXPECT_EQ(player.Stop(), 0);
}

TEST(MessageNames, ANameHeldByARunningProgramKeepsItsNumberWhileOthersComeAndGo) {
  ProductDevice device;
  Filler holder(device, "holder", "message-names");
  ASSERT_TRUE(holder.Full()) << Said(holder.said);
  ASSERT_NE(holder.first, 0u);
  const std::string prefix = "ZbTableFiller." + std::to_string(holder.process->Pid()) + ".";
  const std::u16string prefixText(prefix.begin(), prefix.end());
  ASSERT_EQ(Text(HeldNameOf(holder.first).name), prefix + "0");

  for (int run = 0; run < kNameRuns; ++run) {
    Filler filler(device, "names" + std::to_string(run), "message-names");
    ASSERT_TRUE(filler.Full()) << Said(filler.said);
    EXPECT_EQ(filler.got, static_cast<int>(device::ShareOf(wm::kMaxRegistered))) << "run " << run;
  }

  // Every name of the running holder is where it was, held by it.
  int kept = 0;
  for (UINT id = 0xC000; id < 0xC000 + wm::kMaxRegistered; ++id) {
    const HeldName held = HeldNameOf(id);
    if (Text(held.name).rfind(prefix, 0) == 0) kept += Holds(held, holder.process->Pid());
  }
  EXPECT_EQ(kept, holder.got);
  EXPECT_EQ(Text(HeldNameOf(holder.first).name), prefix + "0");
  EXPECT_EQ(RegisterWindowMessageW((prefixText + u"0").c_str()), holder.first) << "a peer agrees on its number";
}

// An entry a program joins (a name another program registered, a queue another made, opened by
// its name) is one more that it holds: at its share of entries of its own, it is refused. Joining
// past its share, a program and a partner that makes entries for it to join, then ends and makes
// more, would fill the table whole by themselves.
struct Joined {
  const char* maker;
  const char* joiner;
  uint32_t most;  // a program's share, in the entries the filler takes
};
void PrintTo(const Joined& joined, std::ostream* os) { *os << joined.joiner; }

const Joined kJoined[] = {
    {"named-queue-buffers", "join-queue-buffers", device::ShareOf(kernel::kChunks) / kQueueChunks},
    {"message-names", "join-message-names", device::ShareOf(wm::kMaxRegistered)},
};

class JoinedShare : public ::testing::TestWithParam<Joined> {};

TEST_P(JoinedShare, AProgramAtItsShareIsRefusedTheEntriesItWouldJoin) {
  const Joined& joined = GetParam();
  ProductDevice device;
  Filler maker(device, "maker", joined.maker);
  ASSERT_TRUE(maker.Full()) << Said(maker.said);
  ASSERT_EQ(maker.got, static_cast<int>(joined.most));
  Filler joiner(device, "joiner", joined.joiner, std::to_string(maker.process->Pid()));
  ASSERT_TRUE(joiner.Full()) << Said(joiner.said);
  EXPECT_EQ(joiner.first, joined.most) << "its own share first";
  EXPECT_EQ(joiner.got, static_cast<int>(joined.most)) << "and none of the maker's entries past it";
  EXPECT_TRUE(joiner.error == ERROR_NOT_ENOUGH_MEMORY || joiner.error == ERROR_OUTOFMEMORY) << joiner.error;
}

INSTANTIATE_TEST_SUITE_P(EachJoinedTable, JoinedShare, ::testing::ValuesIn(kJoined),
                         [](const ::testing::TestParamInfo<Joined>& info) {
                           std::string name = info.param.joiner;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Four programs at their shares fill a table whole under the running player: its calls for more
// are refused from then on. It still ends on SIGTERM as the device's close, keeping the user's
// change, and a player started once they ended finds it.
class TableFull : public ::testing::TestWithParam<const char*> {};

TEST_P(TableFull, ThePlayerStillEndsOnSigtermKeepingTheUsersChange) {
  const std::string table = GetParam();
  PlayerDevice world;
  const ProductDevice& device = world.device;
  ASSERT_TRUE(world.SongMade());
  std::optional<PlayerProcess> player(std::in_place, std::vector<std::string>{"\\Music\\a.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "it plays";
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3)) << "the user switches repeat on";
  ASSERT_EQ(AskUntil(window, 106, 1), 1);

  std::vector<std::unique_ptr<Filler>> fillers;
  for (int i = 0; i < 4; ++i) {
    fillers.push_back(std::make_unique<Filler>(device, table + std::to_string(i), table));
    ASSERT_TRUE(fillers.back()->Full()) << Said(fillers.back()->said);
  }
  player->Signal(SIGTERM);
  EXPECT_EQ(player->Wait(kLoadedMachineMs), 0) << "ended on SIGTERM, as the device's close";

  // A player started while the table is still full shows its window, or ends by itself saying why.
  player.emplace(std::vector<std::string>{"\\Music\\a.mp3"});
  window = nullptr;
  for (const Deadline deadline(kLoadedMachineMs); !window && player->Wait(0) == -1 && !deadline.Passed();)
    window = WaitForShownWindow(100);
  if (window) {
    EXPECT_EQ(player->Stop(), 0) << "the later player ended on SIGTERM";
  } else {
    EXPECT_EQ(player->Wait(0), 0) << "the later player ended by itself, not by a signal";
    EXPECT_EQ(LogLines(device.root(), "Zonbrel: the main window could not be made").size(), 1u)
        << "and said why in the debug log";
  }

  fillers.clear();
  player.emplace(std::vector<std::string>{});
  window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "the user's change was kept";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachTable, TableFull,
                         ::testing::Values("objects", "queue-buffers", "windows", "thread-queues", "sends", "hooks",
                                           "hot-keys", "message-names"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace zb::testing
