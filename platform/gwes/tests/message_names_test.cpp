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
#include "gwes/windows/wm_segment.h"
#include "testing/deadline.h"
#include "testing/table_by_hand.h"

namespace {

using namespace wtest;
using zb::testing::TableByHand;
namespace wm = zb::wm;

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

}  // namespace
