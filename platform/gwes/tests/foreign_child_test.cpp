// A window of another program made a child of one of ours: our DestroyWindow takes it out of the
// window table with the tree without waiting on that program, which may never look at its queue,
// and leaves none of our sends waiting there.
#include <atomic>
#include <csignal>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>

#include "cross_process_support.h"
#include "gwes/windows/wm_segment.h"
#include "testing/deadline.h"
#include "testing/table_by_hand.h"

namespace wtest {
namespace {

class ForeignChild : public CrossProcessTest {};

TEST_F(ForeignChild, DestroyWindowTakesAChildOfAProgramThatDoesNotAnswer) {
  HWND parent = CreateWindowExW(0, kTraced, u"Parent", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  char hwnd[32];
  std::snprintf(hwnd, sizeof hwnd, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(parent)));
  std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwes_helper").string();
  char command[] = "deaf-child";
  char* argv[] = {path.data(), command, hwnd, nullptr};
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, u"gwes-test/child-made");
  ASSERT_EQ(posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ), 0);
  for (const zb::testing::Deadline deadline(20000); WaitForSingleObject(made, 0) != WAIT_OBJECT_0 && !deadline.Passed();) {
    Pump();
    Sleep(10);
  }
  ASSERT_EQ(WaitForSingleObject(made, 0), WAIT_OBJECT_0) << "the other program made its child";
  HWND child = GetWindow(parent, GW_CHILD);
  ASSERT_NE(child, nullptr);

  // Past the bound the other program is killed, so a destroy that waits on it still ends.
  std::atomic<bool> destroyed{false}, killed{false};
  std::thread watch([&] {
    for (const zb::testing::Deadline deadline(30000); !destroyed && !deadline.Passed();) Sleep(20);
    if (!destroyed) killed = kill(pid_, SIGKILL) == 0;
  });
  EXPECT_TRUE(DestroyWindow(parent));
  destroyed = true;
  watch.join();
  EXPECT_FALSE(killed) << "the destroy waited on the other program's queue";
  EXPECT_FALSE(IsWindow(child));
  zb::testing::TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
  ASSERT_TRUE(table.Mapped());
  table.Lock();
  int left = 0;
  for (const zb::wm::SendSlot& m : table->sends) left += m.state != zb::wm::SendState::Free && m.fromPid == getpid();
  EXPECT_EQ(left, 0) << "sends of ours left in the other program's queue";
  table.Unlock();
  CloseHandle(made);
}

}  // namespace
}  // namespace wtest
