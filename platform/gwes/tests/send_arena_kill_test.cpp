// What a program killed in the middle of its sends leaves of the data arena that carries
// WM_COPYDATA between programs: a second copy of the player handing its files to the first, or
// any program sending data, may be ended by SIGKILL at any moment, the copy of its data into the
// arena among them. Round after round of such kills, the arena holds only what live sends hold,
// and a program started then still sends its share of data.
#include <csignal>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

#include "cross_process_support.h"
#include "gwes/windows/wm_segment.h"
#include "testing/table_by_hand.h"

namespace wtest {
namespace {

using zb::testing::TableByHand;

// The arena's chunks marked used, and the chunks that sends hold, read under the table's lock.
struct ArenaUse {
  uint32_t marked = 0;
  uint32_t held = 0;
};
ArenaUse ReadArena() {
  ArenaUse use;
  TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
  if (!table.Mapped()) return use;
  table.Lock();
  for (uint32_t word : table->chunkUsed) use.marked += static_cast<uint32_t>(__builtin_popcount(word));
  for (const zb::wm::SendSlot& m : table->sends)
    if (m.state != zb::wm::SendState::Free && m.hasData) use.held += m.chunks;
  return use;
}

std::string HelperPath() { return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwes_helper").string(); }

class SendArenaKill : public CrossProcessTest {
 protected:
  // Starts a sender of copies to `window` and kills it `ms` after its first send came back.
  static void KillASenderAfter(HWND window, int ms) {
    char hwnd[32];
    std::snprintf(hwnd, sizeof hwnd, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    std::string path = HelperPath();
    char command[] = "send-copies";
    char* argv[] = {path.data(), command, hwnd, nullptr};
    HANDLE sending = CreateEventW(nullptr, TRUE, FALSE, u"gwes-test/sending");
    ResetEvent(sending);
    pid_t sender = -1;
    ASSERT_EQ(posix_spawn(&sender, path.c_str(), nullptr, nullptr, argv, environ), 0);
    EXPECT_EQ(WaitForSingleObject(sending, 20000), WAIT_OBJECT_0) << "the sender's first send came back";
    Sleep(static_cast<DWORD>(ms));
    kill(sender, SIGKILL);
    waitpid(sender, nullptr, 0);
    CloseHandle(sending);
  }
};

TEST_F(SendArenaKill, SendersKilledMidSendLeaveTheArenaToTheLivingAndALaterProgramSendsItsShare) {
  Start("player");
  HWND player = FindWindowW(u"Zonbrel", u"Zonbrel");
  ASSERT_NE(player, nullptr);
  std::mt19937 random(113);
  // More kills in the copy than the arena holds shares: each leaves the most one program holds.
  for (int round = 0; round < 6; ++round) {
    KillASenderAfter(player, std::uniform_int_distribution<int>(0, 12)(random));
    EXPECT_EQ(Run("gwes_helper", {"die-copying-a-send", "-"}, device_.Host("died.out")), -1) << "killed in the copy";
  }

  // A program started now sends the most one program may hold of the arena, and it arrives.
  std::vector<char16_t> data(120 * 1024, 0);
  COPYDATASTRUCT copy{7, static_cast<DWORD>(data.size() * sizeof(char16_t)), data.data()};
  SetLastError(0);
  SendMessageW(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  EXPECT_EQ(GetLastError(), 0u) << "the send found room in the arena";
  EXPECT_TRUE(Logged("copydata 7 ")) << "and reached the window";

  const ArenaUse use = ReadArena();
  EXPECT_EQ(use.marked, use.held) << "the arena holds only what live sends hold";
}

}  // namespace
}  // namespace wtest
