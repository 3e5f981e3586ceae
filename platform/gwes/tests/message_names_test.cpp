// Registered message names against programs that end, are killed, crowd one name or reuse a pid:
// a name keeps its number while any program that registered it runs, whoever else comes and goes,
// and no program holds more than its share of the device's names, however it came by them.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "cross_process_support.h"
#include "device/kernel_objects.h"
#include "device/table_share.h"
#include "gwes/windows/wm_segment.h"
#include "testing/deadline.h"
#include "testing/table_by_hand.h"

namespace {

using namespace wtest;
using zb::testing::TableByHand;
namespace wm = zb::wm;

constexpr uint32_t kNameShare = zb::device::ShareOf(wm::kMaxRegistered);

// A second program (gwes_helper hold-names) that registered PREFIX.0 .. PREFIX.<count-1> and holds
// them until it is let go (a clean exit) or killed.
class NameHolder {
 public:
  NameHolder(const zb::testing::TestDevice& device, const std::string& prefix, int count)
      : out_(device.Host("holder-" + std::to_string(++made_) + ".out")) {
    std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwes_helper").string();
    std::string command = "hold-names", outArg = out_.string(), prefixArg = prefix, countArg = std::to_string(count);
    char* argv[] = {path.data(), command.data(), outArg.data(), prefixArg.data(), countArg.data(), nullptr};
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~NameHolder() { Kill(); }

  // The numbers it was given, once it said them (empty when it did not as a loaded machine allows).
  std::vector<UINT> Numbers() {
    for (const zb::testing::Deadline deadline; numbers_.empty() && pid_ > 0 && !deadline.Passed(); Sleep(10)) {
      std::istringstream line(ReadFile(out_));
      for (UINT n = 0; line >> n;) numbers_.push_back(n);
    }
    return numbers_;
  }
  pid_t Pid() const { return pid_; }
  // Ends it cleanly and waits for its end.
  void LetGo() {
    if (pid_ <= 0) return;
    std::fclose(std::fopen((out_.string() + ".done").c_str(), "w"));
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static inline int made_ = 0;
  std::filesystem::path out_;
  pid_t pid_ = -1;
  std::vector<UINT> numbers_;
};

std::u16string Named(const std::string& prefix, int i) {
  const std::string name = prefix + "." + std::to_string(i);
  return std::u16string(name.begin(), name.end());
}

// Fills every free slot of the names table by hand with a name held by `holder` alone.
void FillFreeSlotsHeldBy(wm::NameHolder holder) {
  TableByHand<wm::Segment> table(wm::kSegmentFile);
  ASSERT_TRUE(table.Mapped());
  table.Lock();
  int i = 0;
  for (wm::RegisteredMessage& r : table->registered) {
    if (r.used) continue;
    r = wm::RegisteredMessage{};
    r.used = 1;
    r.holders[0] = holder;
    const std::u16string name = Named("Zb.Left", i++);
    std::copy(name.begin(), name.end(), r.name);
  }
}

// Writes by hand a slot of further holders of `name` held by `holder`, at the last free slot.
void AddMoreHoldersOf(const std::u16string& name, wm::NameHolder holder) {
  TableByHand<wm::Segment> table(wm::kSegmentFile);
  ASSERT_TRUE(table.Mapped());
  table.Lock();
  for (uint32_t i = wm::kMaxRegistered; i-- > 0;) {
    wm::RegisteredMessage& r = table->registered[i];
    if (r.used) continue;
    r = wm::RegisteredMessage{};
    r.used = wm::kMoreHolders;
    r.holders[0] = holder;
    std::copy(name.begin(), name.end(), r.name);
    return;
  }
  FAIL() << "no free slot";
}

// The name the table keeps under `number`, empty for a free slot.
std::u16string NameAt(UINT number) {
  TableByHand<wm::Segment> table(wm::kSegmentFile);
  if (!table.Mapped() || number < 0xC000 || number - 0xC000 >= wm::kMaxRegistered) return {};
  table.Lock();
  const wm::RegisteredMessage& r = table->registered[number - 0xC000];
  return r.used ? std::u16string(r.name) : std::u16string();
}

class MessageNamesTest : public CrossProcessTest {};

// A pid the system gave again to a new process: the names the earlier process of that pid held are
// a dead program's, and the new one's room for names is not kept from it by them.
TEST_F(MessageNamesTest, NamesOfAnEarlierProcessOfThisPidGoWhenTheTableIsFull) {
  const UINT mine = RegisterWindowMessageW(u"Zb.Mine");
  ASSERT_NE(mine, 0u);
  const uint64_t started = zb::kernel::ProcessStartTime(getpid());
  ASSERT_NE(started, 0u);
  ASSERT_NO_FATAL_FAILURE(FillFreeSlotsHeldBy({getpid(), started - 1}));

  const UINT fresh = RegisterWindowMessageW(u"Zb.Fresh");
  EXPECT_NE(fresh, 0u) << "the earlier process's names made room: " << GetLastError();
  EXPECT_NE(fresh, mine);
  EXPECT_EQ(RegisterWindowMessageW(u"zb.mine"), mine) << "this process's own name kept its number";
  EXPECT_EQ(NameAt(mine), u"Zb.Mine");
}

// Joining names other programs registered keeps them as long as the joiner runs: they count against
// its share as names of its own do, so no program holds more of the table by collecting others'.
TEST_F(MessageNamesTest, NamesJoinedFromOtherProgramsCountAgainstTheShare) {
  NameHolder first(device_, "Zb.First", kNameShare), second(device_, "Zb.Second", kNameShare);
  const std::vector<UINT> firsts = first.Numbers(), seconds = second.Numbers();
  ASSERT_EQ(firsts.size(), kNameShare);
  ASSERT_EQ(seconds.size(), kNameShare);

  for (int i = 0; i < static_cast<int>(kNameShare); ++i)
    ASSERT_EQ(RegisterWindowMessageW(Named("Zb.First", i).c_str()), firsts[i]) << "a peer meets the name's number";
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessageW(Named("Zb.Second", 0).c_str()), 0u) << "past its share of the names";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

  // The first program gone, what this one joined is its own share: the table keeps no more for it.
  first.Kill();
  EXPECT_EQ(RegisterWindowMessageW(Named("Zb.Second", 1).c_str()), 0u);
  EXPECT_EQ(RegisterWindowMessageW(Named("Zb.First", 0).c_str()), firsts[0]) << "what it holds it still meets";
}

// Sixteen running programs holding a name leave a seventeenth its number too; once they end, the
// name stays where it is for the one that still runs, and a new name gets another number.
TEST_F(MessageNamesTest, ASeventeenthProgramMeetsANameSixteenRunningProgramsHold) {
  std::vector<std::unique_ptr<NameHolder>> holders;
  for (uint32_t i = 0; i < wm::kNameHolders; ++i)
    holders.push_back(std::make_unique<NameHolder>(device_, "Zb.Crowded", 1));
  UINT crowded = 0;
  for (auto& holder : holders) {
    const std::vector<UINT> numbers = holder->Numbers();
    ASSERT_EQ(numbers.size(), 1u);
    if (!crowded) crowded = numbers[0];
    ASSERT_EQ(numbers[0], crowded) << "one number for every holder";
  }
  ASSERT_GE(crowded, 0xC000u);

  EXPECT_EQ(RegisterWindowMessageW(u"Zb.Crowded.0"), crowded) << "the seventeenth program too: " << GetLastError();

  const pid_t gone = holders[0]->Pid();
  const uint64_t goneStarted = zb::kernel::ProcessStartTime(gone);
  holders.clear();  // killed: what they held goes by the sweep
  ASSERT_NO_FATAL_FAILURE(FillFreeSlotsHeldBy({gone, goneStarted}));
  const std::filesystem::path out = device_.Host("names.out");
  ASSERT_EQ(Run("gwes_helper", {"register-names", "Zb.Newcomer"}, out), 0);
  UINT newcomer = 0;
  ASSERT_EQ(std::sscanf(ReadFile(out).c_str(), "%u", &newcomer), 1);
  EXPECT_NE(newcomer, 0u) << "the sweep made room";
  EXPECT_NE(newcomer, crowded) << "not the number this program still talks with";
  EXPECT_EQ(NameAt(crowded), u"Zb.Crowded.0");
  EXPECT_EQ(RegisterWindowMessageW(u"Zb.Crowded.0"), crowded);
}

// A program killed halfway through registering a new name, the table's lock held, leaves no name
// of its own behind: the next program to take the lock drops it. Its half-written name, the same
// text as a name another program holds, would otherwise give a newcomer of that name another
// number than the one its peers talk with.
// The held name with a slot of further holders (a seventeenth program's) as well: the half name's
// slot, left without holders, does not take them as its own.
class HalfNameTest : public MessageNamesTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(MessageNames, HalfNameTest, ::testing::Bool());

TEST_P(HalfNameTest, AProgramKilledHalfwayThroughRegisteringLeavesNoHalfName) {
  const bool withMoreHolders = GetParam();
  NameHolder early(device_, "Zb.Early", 1);
  ASSERT_EQ(early.Numbers().size(), 1u);
  const UINT half = RegisterWindowMessageW(u"Zb.Half");
  ASSERT_NE(half, 0u);
  early.LetGo();  // its slot, before the held name's, is free again
  EXPECT_EQ(NameAt(early.Numbers()[0]), u"");

  const std::filesystem::path out = device_.Host("names.out");
  if (withMoreHolders) ASSERT_NO_FATAL_FAILURE(AddMoreHoldersOf(u"Zb.Half", {getpid(), zb::kernel::ProcessStartTime(getpid())}));
  EXPECT_EQ(Run("gwes_helper", {"die-registering", "Zb.HalfX"}, out), -1) << "killed";
  ASSERT_EQ(Run("gwes_helper", {"register-names", "Zb.Half", "Zb.HalfX"}, out), 0);
  UINT met = 0, whole = 0;
  ASSERT_EQ(std::sscanf(ReadFile(out).c_str(), "%u %u", &met, &whole), 2);
  EXPECT_EQ(met, half) << "a newcomer meets the name under the number its peers use";
  EXPECT_NE(whole, 0u);
  EXPECT_EQ(RegisterWindowMessageW(u"Zb.Half"), half);
}

}  // namespace
