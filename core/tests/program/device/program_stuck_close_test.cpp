// A player whose interface thread is stuck for good (a test plug-in's hook that never returns, or
// a lock of the device's tables that another program holds) still ends on the first SIGTERM,
// within five seconds, and every file it keeps is whole: the list between runs, the bookmarks and
// the registry read back as the last clean close left them, and nothing half written lies beside
// them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "device/device.h"
#include "device/kernel_segment.h"
#include "gwes/windows/wm_segment.h"
#include "player_process.h"
#include "testing/env_scope.h"
#include "testing/table_by_hand.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr WORD kStuckCommand = 4242;  // gen_stuck.dll's hook never returns from it

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How many values the player's settings key holds as the registry reads back; 0 without the key.
DWORD SettingsValues() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD values = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return values;
}

class StuckPlayerClose : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plug-in copied into the device's program folder, beside what the player keeps there.
    fs::create_directories(Kept(""));
    fs::copy_file(GEN_STUCK_PATH, Kept("gen_stuck.dll"));
    CreateDirectoryW(u"\\Music", nullptr);
    std::ofstream list(device.Host("Music/two.m3u"), std::ios::binary);
    for (const char* name : {"a", "b"}) {
      ASSERT_TRUE(MakeMp3(device.Host(std::string("Music/") + name + ".mp3"), 30));
      list << "\\Music\\" << name << ".mp3\r\n";
    }
  }
  fs::path Kept(const std::string& name) const { return device.Host("Program Files/Zonbrel/" + name); }

  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(StuckPlayerClose, TheFirstSigtermEndsItWithinFiveSecondsAndEveryFileItKeepsIsWhole) {
  KeepClosableWhilePlaying();
  // A clean run leaves the list, a bookmark and the settings behind.
  {
    PlayerProcess player({"\\Music\\two.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 125, 2), 2);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    ASSERT_TRUE(ChooseFromSkinMenu(kAddBookmark));
    ASSERT_TRUE(ReadUntil([&] { return static_cast<LRESULT>(fs::exists(Kept("bookmarks.dat"))); },
                          [](LRESULT v) { return v != 0; }))
        << "the bookmark written";
    ASSERT_EQ(player.Stop(), 0);
  }
  const fs::path registry = zb::device::StateFolder() / "registry.txt";
  ASSERT_EQ(SavedListEntries(Kept("current.dat")), 2);
  const std::string bookmarks = Bytes(Kept("bookmarks.dat"));
  ASSERT_FALSE(bookmarks.empty());
  ASSERT_TRUE(fs::exists(registry));

  // The next run changes its list, then its interface thread gets stuck.
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 125, 2), 2);
  SendMessageW(window, 1428, MAKELONG(130, 0), 3);  // its first entry removed
  ASSERT_EQ(AskUntil(window, 125, 1), 1);
  // The command as a button's press: the hook takes it and never returns.
  DWORD_PTR ignored = 0;
  ASSERT_FALSE(SendMessageTimeoutW(window, 1428, kStuckCommand, 1, SMTO_NORMAL, 2000, &ignored)) << "the thread is stuck";
  ASSERT_FALSE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored)) << "the thread is stuck";

  const auto signalled = std::chrono::steady_clock::now();
  player.Signal(SIGTERM);
  const int status = player.Wait(5000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  ASSERT_NE(status, -1) << "still running " << took.count() << " ms after the first SIGTERM";
  EXPECT_EQ(status, 128 + SIGTERM) << "ended as the signal ends a program";

  // Every file it keeps is whole: as the clean close left it, or as a whole later save wrote it.
  const int kept = SavedListEntries(Kept("current.dat"));
  EXPECT_TRUE(kept == 2 || kept == 1) << "current.dat holds " << kept << " entries";
  EXPECT_EQ(Bytes(Kept("bookmarks.dat")), bookmarks);
  for (const auto& entry : fs::directory_iterator(Kept("")))
    EXPECT_NE(entry.path().extension(), ".new") << entry.path() << ": a save left half done";
  // The next start reads them all: the list, and the bookmark on the menu's list.
  PlayerProcess next({});
  window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 125, kept), kept) << "the list the file holds";
  EXPECT_EQ(next.Stop(), 0);
  EXPECT_EQ(Bytes(Kept("bookmarks.dat")), bookmarks);
  // The registry file reads back whole, the player's settings in it.
  EXPECT_GT(SettingsValues(), 10u) << "the settings the clean close saved";
}

// Another program holds the lock of the device's window table, or of its kernel table, for good:
// the first SIGTERM still ends the player within five seconds, and every file it keeps is whole.
TEST_F(StuckPlayerClose, TheFirstSigtermEndsItWithinFiveSecondsWhileAnotherProgramHoldsATablesLock) {
  KeepClosableWhilePlaying();
  {
    PlayerProcess player({"\\Music\\two.m3u"});
    ASSERT_NE(WaitForShownWindow(), nullptr);
    ASSERT_EQ(player.Stop(), 0) << "a clean run keeps the list";
  }
  ASSERT_EQ(SavedListEntries(Kept("current.dat")), 2);
  // Taken by hand, as any program of the device can: the layer hands out neither table nor lock.
  TableByHand<wm::Segment> windows(wm::kSegmentFile);
  TableByHand<kernel::Segment> objects(kernel::kSegmentFile);
  ASSERT_TRUE(windows.Mapped() && objects.Mapped()) << "the tables' files";
  const struct {
    const char* table;
    std::function<void()> take, release;
  } cases[] = {
      {"window", [&] { windows.Lock(); }, [&] { windows.Unlock(); }},
      {"kernel", [&] { objects.Lock(); }, [&] { objects.Unlock(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    PlayerProcess player({});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 125, 2), 2);
    c.take();
    const auto signalled = std::chrono::steady_clock::now();
    player.Signal(SIGTERM);
    const int status = player.Wait(5000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    c.release();
    ASSERT_NE(status, -1) << "still running " << took.count() << " ms after the first SIGTERM";
    EXPECT_EQ(status, 128 + SIGTERM) << "ended as the signal ends a program";
  }
  for (const auto& entry : fs::directory_iterator(Kept("")))
    EXPECT_NE(entry.path().extension(), ".new") << entry.path() << ": a save left half done";
  PlayerProcess next({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 125, 2), 2) << "the list the clean close kept";
  EXPECT_EQ(next.Stop(), 0);
}

// Another program holds the registry's lock for good: the player's close answers at once, then its
// settings save waits for that lock. The first SIGTERM still ends it within five seconds, and the
// registry file is as it was: the save never began.
TEST_F(StuckPlayerClose, TheFirstSigtermEndsItWithinFiveSecondsWhileAnotherProgramHoldsTheRegistrysLock) {
  KeepClosableWhilePlaying();
  const fs::path registry = zb::device::StateFolder() / "registry.txt";
  PlayerProcess player({"\\Music\\two.m3u"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  // Taken by hand, as any program of the device can; this process reads no setting while it holds it.
  const int lockFd = ::open((zb::device::StateFolder() / "registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lockFd, 0);
  ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
  const std::string before = Bytes(registry);
  const auto signalled = std::chrono::steady_clock::now();
  player.Signal(SIGTERM);
  const int status = player.Wait(5000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  ::close(lockFd);
  ASSERT_NE(status, -1) << "still running " << took.count() << " ms after the first SIGTERM";
  EXPECT_EQ(status, 128 + SIGTERM) << "ended as the signal ends a program";

  EXPECT_FALSE(before.empty());
  EXPECT_EQ(Bytes(registry), before) << "a save began without the lock";
  EXPECT_FALSE(fs::exists(registry.string() + ".tmp")) << "a save left half done";
  EXPECT_GT(SettingsValues(), 0u) << "the settings the file holds";
}

}  // namespace
}  // namespace zb::testing
