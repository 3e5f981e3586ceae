// The player program on a store that is full, as a real process on a small tmpfs of the test's
// own: started on a full store it runs on its own (its tables cannot be shared) and says why on
// standard error, instead of ending with SIGBUS at its first write to a table; started with room
// and then filled, it plays on and ends cleanly, and the settings it stored before stay readable.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "player_process.h"
#include "testing/env_scope.h"
#include "testing/small_store.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

// The player with its standard error kept, ended by SIGTERM as the device's close.
class PlayerWithErrors {
 public:
  PlayerWithErrors() : err_(::memfd_create("player-stderr", 0)) {
    std::string path = ZONBREL_PATH;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err_, STDERR_FILENO);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~PlayerWithErrors() {
    if (pid_ > 0 && status_ == -1) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(err_);
  }
  // The exit status once it ended within `ms`; -1 while it runs.
  int Wait(int ms) {
    for (int waited = 0; pid_ > 0 && status_ == -1 && waited <= ms; waited += 10) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      else RealSleep(10);
    }
    return status_;
  }
  int Stop() {
    if (pid_ > 0 && status_ == -1) ::kill(pid_, SIGTERM);
    return Wait(kLoadedMachineMs);
  }
  std::string Errors() const {
    std::string text(static_cast<size_t>(::lseek(err_, 0, SEEK_END)), '\0');
    [[maybe_unused]] const ssize_t n = ::pread(err_, text.data(), text.size(), 0);
    return text;
  }

 private:
  int err_;
  pid_t pid_ = -1;
  int status_ = -1;
};

TEST(FullStore, StartedOnAFullStoreThePlayerRunsOnItsOwnAndSaysWhy) {
  SmallStore store(64 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  store.Fill();
  PlayerWithErrors player;
  EXPECT_EQ(player.Wait(3000), -1) << "still running\n" << player.Errors();
  EXPECT_EQ(player.Stop(), 0) << player.Errors();
  const std::string said = player.Errors();
  EXPECT_NE(said.find("cannot share the device's window table; windows stay in this process (gwes-v1.seg: No space "
                      "left on device)"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
}

TEST(FullStore, AStoreThatFillsWhileThePlayerRunsLeavesItPlayingAndWhatItStoredWhole) {
  SmallStore store(64 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  KeepClosableWhilePlaying();
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 30));
  {
    PlayerProcess player({"\\Music\\a.mp3"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    SendMessageW(window, 1428, MAKELONG(111, 150), 3);  // a volume to keep
    EXPECT_EQ(SendMessageW(window, 1428, 128, 3), ERROR_SUCCESS) << "settings saved while there is room";
    store.Fill();
    SendMessageW(window, 1428, MAKELONG(111, 90), 3);
    SendMessageW(window, 1428, 128, 3);  // the save that finds no room
    EXPECT_EQ(SendMessageW(window, 1428, 121, 3), 1) << "plays on";
    EXPECT_EQ(player.Stop(), 0) << "ended by its close, which saves what it can";
  }
  store.Free();
  PlayerProcess again({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const LRESULT volume = SendMessageW(window, 1428, 110, 3);
  EXPECT_TRUE(volume == 150 || volume == 90) << "the settings read back whole: " << volume;
  EXPECT_EQ(again.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
