// A row of the running player's playlist held once, as a user holds it, opens the row's menu on a
// loaded machine: the player measures the hold by the stylus's own times, so an interface thread
// the load keeps waiting still sees the second the user held. At 240x320 and 480x640.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

// Every core of the machine kept busy, besides whatever else loads it, for as long as this lives.
class MachineLoad {
 public:
  MachineLoad() {
    for (unsigned i = std::max(2u, std::thread::hardware_concurrency()); i > 0; --i)
      spinners_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) spins_.fetch_add(1, std::memory_order_relaxed);
      });
  }
  ~MachineLoad() {
    stop_ = true;
    for (std::thread& t : spinners_) t.join();
  }
  MachineLoad(const MachineLoad&) = delete;
  MachineLoad& operator=(const MachineLoad&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> spins_{0};
  std::vector<std::thread> spinners_;
};

class PlaylistHoldInPlayer : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
  }
};

TEST_P(PlaylistHoldInPlayer, OneHoldOpensTheRowsMenuOnALoadedMachine) {
  MakeCardSong("Evening Walk.mp3", 20);
  Start({"\\Storage Card\\Music\\Evening Walk.mp3"});
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the song plays";
  Press(4);  // stop
  ASSERT_EQ(AskUntil(window, 121, 0), 0);
  HWND rows = OpenPlaylistRows(window);
  ASSERT_NE(rows, nullptr);
  {
    const MachineLoad load;
    ASSERT_NO_FATAL_FAILURE(HoldRow(rows, 0));
  }
  Key("Escape");
  EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0)
      << "the menu closed";
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaylistHoldInPlayer, SmallAndLargeScreens(), ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
