// The process-level message sweep: the player with its settings sheet open (each page shown
// once, so that every page's controls exist) and the Today screen with the player's item, every
// window of both sent every message number below 0x1000, WM_APP..WM_APP+0x100 and every number a
// registered message can have, with hostile arguments, by another program (message_sweep); before
// that each control its own messages with pointer-sized numbers and its dialog each notification
// code of its id, and every thread of both programs a post of each number; after it WM_CLOSE to
// every window of the player but its main one. Every program stays alive, answers, keeps its
// workers and takes the user's next change, and ends within 5 s of SIGTERM.
// In the suite the sweep takes one window of each class and, for each message, one pair of
// arguments chosen by the round (the day, or ZB_SWEEP_ROUND), within ZB_SWEEP_SECONDS (default
// 60); tools/fuzz message_sweep runs it over every window with every pair (ZB_SWEEP_EVERY=1).
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "gwes/windows/wm_window_list.h"
#include "sheet_in_player.h"
#include "today_screen_process.h"

namespace zb::testing {
namespace {

int EnvNumber(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : otherwise;
}

int32_t ProcessOf(HWND hwnd) {
  for (const zb::wm::ListedWindow& w : zb::wm::ListWindows())
    if (w.hwnd == hwnd) return w.pid;
  return 0;
}

// Whether `hwnd` answers a message of no meaning within `ms`.
bool Answers(HWND hwnd, UINT ms = 10000) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &result) != 0;
}

class MessageSweep : public SheetInPlayer {
 protected:
  MessageSweep() : SheetInPlayer("message-sweep") {}
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(MessageSweep, ThePlayerAndTheTodayScreenTakeEveryMessageFromAnotherProgramAndLive) {
  // The Today screen finds the player's item among the binaries.
  device.WriteProfile("[program]\nhost = " TODAY_BIN_FOLDER "\n");
  const DWORD trayIcon = 1;
  WriteSetting(u"showTodayIcon", REG_DWORD, &trayIcon, sizeof trayIcon);
  ASSERT_NO_FATAL_FAILURE(EnableThePlayersItem());
  KeepClosableWhilePlaying();

  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  // Each page once, so that the controls of every page are there to be sent to.
  const int pages = static_cast<int>(SendMessageW(ChildOfClass(sheet, WC_TABCONTROLW), TCM_GETITEMCOUNT, 0, 0));
  ASSERT_GT(pages, 1);
  for (int page = 0; page < pages; ++page) ASSERT_NE(ShowPage(sheet, page), nullptr);

  ChildProcess todayScreen(ZBTODAYSCREEN_PATH, {});
  ASSERT_TRUE(todayScreen.Started());
  const auto [screen, item] = WaitForTheItem();
  ASSERT_NE(item, nullptr) << "the Today screen shows the player's item";
  const int32_t playerPid = ProcessOf(window), todayPid = ProcessOf(screen);
  ASSERT_NE(playerPid, 0);
  ASSERT_NE(todayPid, 0);

  const int seconds = EnvNumber("ZB_SWEEP_SECONDS", 60);
  const int round = EnvNumber("ZB_SWEEP_ROUND", static_cast<int>(std::time(nullptr) / 86400));
  std::vector<std::string> args{"--pid=" + std::to_string(playerPid), "--pid=" + std::to_string(todayPid),
                                "--seconds=" + std::to_string(seconds), "--round=" + std::to_string(round),
                                "--pairs=1", "--controls", "--threads", "--close=" + std::to_string(playerPid),
                                "--keep-class=Zonbrel"};
  if (EnvNumber("ZB_SWEEP_EVERY", 0)) args.push_back("--every");
  const std::string report = device.root().string() + "-sweep.txt";
  FILE* out = std::fopen(report.c_str(), "w");
  ASSERT_NE(out, nullptr);
  int status = -1;
  {
    ChildProcess sweep(MESSAGE_SWEEP_PATH, args, out);
    ASSERT_TRUE(sweep.Started());
    // Its own bound, and the bounded waits of the sends it was in when time ran out.
    status = sweep.Wait((seconds + 60) * 1000);
  }
  std::fclose(out);
  std::stringstream said;
  said << std::ifstream(report).rdbuf();
  std::printf("%s", said.str().c_str());  // the sweep's figures, in the test's output
  EXPECT_EQ(status, 0) << "every window answered and every program lived:\n" << said.str();

  EXPECT_TRUE(Answers(window)) << "the player answers";
  DWORD_PTR version = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window, 1428, 100, 3, SMTO_ABORTIFHUNG, 10000, &version));
  EXPECT_EQ(version, 351u) << "and takes its control message";
  EXPECT_TRUE(Answers(screen)) << "the Today screen answers";
  // The closes to every window of the player but its main one left its workers, which take the
  // user's next edit.
  for (const char16_t* worker : {u"ZonbrelPlayListUpdater", u"ZonbrelPlayListDuplicator"})
    EXPECT_EQ(ProcessOf(FindWindowW(worker, nullptr)), playerPid) << "the player's worker is there";
  EXPECT_NE(FindWindowW(nullptr, u"Zonbrel Settings"), nullptr) << "the sheet, which no task list shows, stays open";
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3));
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "the user's repeat is taken";

  // Both end within 5 s of SIGTERM, as the device's close asks.
  for (ChildProcess* program : {static_cast<ChildProcess*>(&todayScreen), static_cast<ChildProcess*>(player.get())}) {
    program->Signal(SIGTERM);
    const int ended = program->Wait(5000);
    EXPECT_NE(ended, -1) << "ended within 5 s of SIGTERM";
    EXPECT_EQ(ended, 0);
  }
  std::remove(report.c_str());
}

}  // namespace
}  // namespace zb::testing
