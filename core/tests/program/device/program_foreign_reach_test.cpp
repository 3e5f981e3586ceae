// How far another program of the device reaches into the running player, through the real path
// (this test is that other program): a control's set-messages and a dialog's control commands are
// refused, so the Open dialog's type box cannot be made to hand the dialog a stray pattern; posts
// to the player's threads, WM_QUIT among them, are refused; WM_CLOSE reaches the player's main
// window but none of its workers or hidden windows, so the bound list's saver still writes the
// user's edit; refusals without end leave the debug log small and the user's settings kept; and a
// program that answers for the player's id by any name is still refused as itself.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <dirent.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "gwes/windows/wm_window_list.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr LPARAM kForeignWord = 0x41414141;

class ForeignReach : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {}) {
    player.emplace(std::move(args));
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    playerPid = static_cast<int32_t>(pid);
  }

  // The player's windows, one of each class when `onePerClass`.
  std::vector<wm::ListedWindow> PlayerWindows(bool onePerClass) const {
    std::vector<wm::ListedWindow> found;
    std::set<std::u16string> classes;
    for (const wm::ListedWindow& w : wm::ListWindows())
      if (w.pid == playerPid && (!onePerClass || classes.insert(w.className).second)) found.push_back(w);
    return found;
  }

  // The ids of the player's threads.
  std::vector<DWORD> PlayerThreads() const {
    std::vector<DWORD> threads;
    const fs::path tasks = "/proc/" + std::to_string(playerPid) + "/task";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tasks, ec))
      threads.push_back(static_cast<DWORD>(std::stoul(entry.path().filename().string())));
    return threads;
  }

  // A send from here that the player refused: no answer but the refusal's.
  static ::testing::AssertionResult Refused(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SetLastError(0);
    const LRESULT result = SendMessageW(hwnd, message, wParam, lParam);
    if (result == 0 && GetLastError() == ERROR_ACCESS_DENIED) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answered " << result << ", error " << GetLastError();
  }

  // The user switches repeat on behind what came before: the player answers, ends by its own
  // close, and its next start has the repeat.
  void LivesOnAndItsExitKeepsTheUsersChange(const std::string& before) {
    ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3)) << "repeat on, behind " << before;
    ASSERT_EQ(AskUntil(window, 106, 1), 1) << "the player lives on past " << before;
    ASSERT_EQ(player->Stop(), 0) << "ended by its own close";
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(AskUntil(window, 106, 1), 1) << "the Exit kept the repeat";
    EXPECT_EQ(player->Stop(), 0);
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::optional<PlayerProcess> player;
  HWND window = nullptr;
  int32_t playerPid = 0;
};

// The Open dialog keeps its types' patterns in its own filter: another program's item data for the
// type box (or its list), its selection, and the dialog's own commands for the box are refused;
// what reads the box still answers, and the shell bar's cancel still closes the dialog.
TEST_F(ForeignReach, TheOpenDialogsTypeBoxTakesNoSetMessageOrCommandFromAnotherProgram) {
  const DWORD openFiles = 2;
  WriteSetting(u"useOpenFolder", REG_DWORD, &openFiles, sizeof openFiles);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(SendMessageW(window, 1428, 120, 3), 0) << "the Open dialog opens from the player's queue";
  // The type box (id 1001) and its list, in whichever of the dialog's windows holds them.
  HWND box = nullptr, boxList = nullptr;
  ReadUntil(
      [&] {
        for (const wm::ListedWindow& w : PlayerWindows(false)) {
          if (w.className == u"COMBOBOX" && GetDlgCtrlID(w.hwnd) == 1001) box = w.hwnd;
          if (w.className == u"ComboLBox") boxList = w.hwnd;
        }
        return reinterpret_cast<LRESULT>(box);
      },
      [](LRESULT w) { return w != 0; });
  ASSERT_NE(box, nullptr) << "the Open dialog's type box";
  const HWND dialog = GetParent(box);
  const LRESULT types = SendMessageW(box, CB_GETCOUNT, 0, 0);
  ASSERT_GT(types, 1) << "a read of the box answers";
  const LRESULT chosen = SendMessageW(box, CB_GETCURSEL, 0, 0);

  struct Sent {
    HWND to;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* what;
  };
  const std::vector<Sent> cases = {
      {box, CB_SETITEMDATA, 0, kForeignWord, "the box's item data"},
      {box, CB_SETITEMDATA, 1, kForeignWord, "the box's item data"},
      {box, CB_GETITEMDATA, 0, 0, "the box's item data, read"},
      {box, CB_SETCURSEL, static_cast<WPARAM>(types - 1), 0, "the box's selection"},
      {box, CB_DELETESTRING, 0, 0, "an item of the box"},
      {box, CB_RESETCONTENT, 0, 0, "the box's items"},
      {boxList, LB_SETITEMDATA, 0, kForeignWord, "the box's list's item data"},
      {boxList, LB_SETCURSEL, 1, 0, "the box's list's selection"},
      {dialog, WM_COMMAND, MAKEWPARAM(1001, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box), "the box's news"},
      {dialog, WM_COMMAND, MAKEWPARAM(1001, CBN_SELCHANGE), 0, "the box's news without its handle"},
      {dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), reinterpret_cast<LPARAM>(box), "an ok that names a control"},
  };
  for (const Sent& c : cases) {
    if (!c.to) continue;
    EXPECT_TRUE(Refused(c.to, c.message, c.wParam, c.lParam)) << c.what;
    PostMessageW(c.to, c.message, c.wParam, c.lParam);
  }
  EXPECT_EQ(AskUntil(window, 100, 351), 351) << "the player still answers";
  EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), types) << "the box keeps its items";
  EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), chosen) << "and its selection";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);  // as the shell's bar tells the dialog in front
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindow(dialog)); }, [](LRESULT w) { return w == 0; }), 0)
      << "the shell bar's cancel closed the dialog";
  EXPECT_EQ(player->Stop(), 0) << "ended by its close";
}

// Posts to each of the player's threads from here, WM_QUIT first: none ends the player or reaches
// it, so the repeat switched on afterwards is kept by its own Exit.
TEST_F(ForeignReach, PostsToThePlayersThreadsAreRefusedAndItsExitKeepsTheUsersChange) {
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::vector<DWORD> threads = PlayerThreads();
  ASSERT_FALSE(threads.empty());
  const UINT messages[] = {WM_QUIT, WM_CLOSE, WM_TIMER, WM_COMMAND, WM_USER + 1, 1428, WM_APP};
  int posted = 0;
  for (UINT message : messages)
    for (DWORD thread : threads) posted += PostThreadMessageW(thread, message, kForeignWord, kForeignWord) ? 1 : 0;
  EXPECT_GT(posted, 0) << "the player has threads that take posts";
  LivesOnAndItsExitKeepsTheUsersChange("the posts");
}

// The entries of a saved M3U list.
int M3uEntries(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  int entries = 0;
  for (std::string line; std::getline(in, line);) entries += line.find(".mp3") != std::string::npos;
  return entries;
}

// WM_CLOSE, sent and posted to one window of each class of the player but its main window's: the
// workers and hidden windows stay, so the saver of the bound list writes the user's removal while
// the player runs, and a power loss after that keeps it.
TEST_F(ForeignReach, ACloseFromAnotherProgramLeavesThePlayersWorkersAndTheUsersEditIsWritten) {
  const fs::path list = device.Host("My Documents/three.m3u");
  {
    std::ofstream out(list, std::ios::binary);
    for (const char* name : {"a", "b", "c"}) {
      ASSERT_TRUE(MakeMp3(device.Host(std::string("My Documents/") + name + ".mp3"), 1));
      out << "\\My Documents\\" << name << ".mp3\r\n";
    }
  }
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start({"\\My Documents\\three.m3u"}));
  ASSERT_EQ(AskUntil(window, 125, 3), 3) << "the list of three";
  std::vector<std::string> closed;
  for (const wm::ListedWindow& w : PlayerWindows(true)) {
    if (w.hwnd == window) continue;
    closed.push_back(std::string(w.className.begin(), w.className.end()));
    SendMessageW(w.hwnd, WM_CLOSE, 0, 0);
    PostMessageW(w.hwnd, WM_CLOSE, 1, 0);
  }
  ASSERT_GT(closed.size(), 3u) << "the player's workers were there";
  ASSERT_EQ(AskUntil(window, 100, 351), 351) << "the player still answers";
  for (const wm::ListedWindow& w : PlayerWindows(true)) EXPECT_TRUE(IsWindow(w.hwnd));
  size_t left = 0;
  for (const wm::ListedWindow& w : PlayerWindows(true)) left += w.hwnd != window;
  EXPECT_EQ(left, closed.size()) << "a window of each class is still there";

  SendMessageW(window, 1428, MAKELONG(130, 0), 3);  // the user's removal of the first entry
  ASSERT_EQ(AskUntil(window, 125, 2), 2);
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(M3uEntries(list)); }, [](LRESULT n) { return n == 2; }), 2)
      << "the saver wrote the edit while the player runs";
  player->Signal(SIGKILL);  // the power goes
  EXPECT_EQ(player->Wait(kLoadedMachineMs), 128 + SIGKILL);
  EXPECT_EQ(M3uEntries(list), 2) << "the card keeps the edit";
}

// Refused sends without end cost the player a count, not its store: the debug log stays within
// its bound, tells the first refusal of each kind, and the user's change is kept at the Exit.
TEST_F(ForeignReach, RefusedSendsWithoutEndLeaveTheLogBoundedAndTheUsersChangeKept) {
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start());
  const HWND worker = FindWindowW(u"ZonbrelPlayListUpdater", nullptr);
  ASSERT_NE(worker, nullptr);
  for (int i = 0; i < 20000; ++i) {
    SendMessageW(worker, 1035 + i % 3, i, kForeignWord);
    PostMessageW(worker, 1035 + i % 3, i, kForeignWord);
  }
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3)) << "repeat on, behind the refusals";
  ASSERT_EQ(AskUntil(window, 106, 1), 1);
  const fs::path log = device.Host(".zonbrel/debug.log"), older = device.Host(".zonbrel/debug.log.old");
  std::error_code ec;
  const uintmax_t bytes = fs::file_size(log, ec) + (fs::exists(older) ? fs::file_size(older, ec) : 0);
  EXPECT_LE(bytes, 512u * 1024u) << "the log and its older half within their bound";
  std::ifstream in(log, std::ios::binary);
  int firsts = 0;
  for (std::string line; std::getline(in, line);)
    firsts += line.find("ZonbrelPlayListUpdater") != std::string::npos && line.find("refused") != std::string::npos;
  EXPECT_GE(firsts, 1) << "the first refusal is told";
  EXPECT_LE(firsts, 3) << "one line for each kind, not for each refusal";
  ASSERT_EQ(player->Stop(), 0);
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "the Exit kept the repeat";
  EXPECT_EQ(player->Stop(), 0);
}

// A program that answers for the player's id by every name an id could be asked through (the
// layer's own and the C library's getpid) asks the player's list updater for its worker, with a
// number where the pointer to fill would be: it is refused as the other program it is, the player
// lives on, and its Exit keeps the user's change.
TEST_F(ForeignReach, AProgramClaimingThePlayersIdIsRefusedAsItselfAndThePlayerLivesOn) {
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start());
  const fs::path said = device.Host("claim.out");
  FILE* out = std::fopen(said.c_str(), "w");
  ASSERT_NE(out, nullptr);
  ChildProcess claim(PID_CLAIM_PATH, {std::to_string(playerPid), "ZonbrelPlayListUpdater", "1035",
                                      std::to_string(0x20000), std::to_string(kForeignWord)},
                     out);
  const int status = claim.Wait(kLoadedMachineMs);
  std::fclose(out);
  ASSERT_EQ(status, 0) << "the claiming program ran";
  std::ifstream in(said);
  std::string answer;
  std::getline(in, answer);
  EXPECT_EQ(answer, "refused") << "the updater's worker query from another program";
  LivesOnAndItsExitKeepsTheUsersChange("the claiming program's query");
}

}  // namespace
}  // namespace zb::testing
