// Sends a program gave up on that another program took and never answers: they are the other
// program's doing, and count against its share of the device's sends, not against the sender's;
// past its share it takes no more of them.
// A player answering a hostile program's requests with sends that time out keeps its own sends
// between its threads, however many such answers it gave up on.
#include <thread>

#include "cross_process_support.h"
#include "device/table_share.h"
#include "gwes/windows/wm_segment.h"
#include "testing/table_by_hand.h"

namespace wtest {
namespace {

class HeldSends : public CrossProcessTest {};

TEST_F(HeldSends, SendsAnotherProgramTookAndNeverAnswersLeaveTheSenderItsShare) {
  Start("hold-sends");
  HWND holder = FindWindowW(u"ZbHolder", nullptr);
  ASSERT_NE(holder, nullptr);
  for (uint32_t i = 0; i < zb::device::ShareOf(zb::wm::kMaxSends) + 4; ++i) {
    DWORD_PTR answer = 0;
    EXPECT_EQ(SendMessageTimeoutW(holder, WM_USER + 20, 0, 0, SMTO_NORMAL, 50, &answer), 0) << "send " << i;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT)) << "send " << i;
  }

  {
    // The holder keeps no more of them than its share.
    zb::testing::TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
    ASSERT_TRUE(table.Mapped());
    table.Lock();
    uint32_t held = 0;
    for (const zb::wm::SendSlot& m : table->sends) held += m.state == zb::wm::SendState::Taken && m.fromPid == getpid();
    EXPECT_LE(held, zb::device::ShareOf(zb::wm::kMaxSends));
  }

  // A send between this program's own threads still finds a slot.
  HWND worker = nullptr;
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> done{false};
  std::thread thread([&] {
    worker = CreateWindowExW(0, kTraced, u"Worker", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetEvent(made);
    while (!done) {
      Pump();
      Sleep(5);
    }
    DestroyWindow(worker);
  });
  ASSERT_EQ(WaitForSingleObject(made, 20000), WAIT_OBJECT_0);
  SetLastError(0);
  EXPECT_EQ(SendMessageW(worker, WM_USER + 3, 0, 0), 3) << "error " << GetLastError();
  done = true;
  thread.join();
  CloseHandle(made);
}

}  // namespace
}  // namespace wtest
