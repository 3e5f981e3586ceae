// The player program on a store that is full, as a real process on a small tmpfs of the test's
// own: started on a full store it runs on its own (its tables cannot be shared) and says why on
// standard error, instead of ending with SIGBUS at its first write to a table; started with room
// and then filled, it plays on and ends cleanly, and the settings it stored before stay readable.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gwes/dialogs/message_box.h"
#include "player_process.h"
#include "product_device.h"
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

// Another program asks the player to save its playlist (WM_COPYDATA 223, the file's name): the
// answer is the save's result, 1 with room and 0 once the store is full, given at once without a
// box that would hold the sender; the file saved before keeps what it held.
TEST(FullStore, ASaveAnotherProgramAsksForAnswersThatNothingWasSavedOnAFullStore) {
  SmallStore store(64 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  KeepClosableWhilePlaying();
  CreateDirectoryW(u"\\Music", nullptr);
  CreateDirectoryW(u"\\My Documents", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 30));
  PlayerProcess player({"\\Music\\a.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  auto save = [&](const std::u16string& name) {
    COPYDATASTRUCT record{223, static_cast<DWORD>((name.size() + 1) * 2), const_cast<char16_t*>(name.c_str())};
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
  };
  EXPECT_EQ(save(u"\\My Documents\\Kept.m3u"), 1) << "saved with room";
  const std::vector<BYTE> kept = ReadBytes(device.Host("My Documents/Kept.m3u"));
  ASSERT_NE(std::string(kept.begin(), kept.end()).find("a.mp3"), std::string::npos);

  store.Fill();
  zb::wm::ClearShownMessageBoxes();
  EXPECT_EQ(save(u"\\My Documents\\Kept.m3u"), 0) << "the save over the file that finds no room";
  EXPECT_EQ(save(u"\\My Documents\\New.m3u"), 0) << "a new file that finds no room";
  EXPECT_EQ(ReadBytes(device.Host("My Documents/Kept.m3u")), kept) << "the file keeps what it held";
  EXPECT_FALSE(std::filesystem::exists(device.Host("My Documents/New.m3u")));
  EXPECT_TRUE(zb::wm::ShownMessageBoxes().empty()) << "nothing is shown to a user who did not ask";
  EXPECT_EQ(SendMessageW(window, 1428, 121, 3), 1) << "plays on";
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
