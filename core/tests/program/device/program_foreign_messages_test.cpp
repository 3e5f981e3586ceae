// The player program as other programs of the device reach it: system messages whose parameters
// point at memory, sent with zbdev from a process of its own. A stray address in them costs the
// sender an error, never the player its life; a real buffer of another process gets the text. The
// player's own messages, and every message of its other windows, are refused from another
// program, sent or posted; WM_COPYDATA's answers go only to the asking program's window, never
// waiting on it for long.
#include <gtest/gtest.h>
#include <zbcrossing.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/text.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

struct Sent {
  const char* message;
  const char* wParam;
  const char* lParam;
};

// The player running headless on a device of the test's own, its main window shown.
class ForeignMessages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(window, nullptr); }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  PlayerProcess player{std::vector<std::string>{}};
  HWND window = WaitForShownWindow();
};

TEST_F(ForeignMessages, StrayAddressesInSentSystemMessagesLeaveThePlayerRunning) {
  const Sent cases[] = {
      {"0x0D", "100", "0x41414141"},  // WM_GETTEXT
      {"0x0C", "0", "0x41414141"},    // WM_SETTEXT
      {"0x1A", "0", "0x41414141"},    // WM_SETTINGCHANGE
      {"0x47", "0", "0x41414141"},    // WM_WINDOWPOSCHANGED
      {"0x4E", "0", "0x41414141"},    // WM_NOTIFY
      {"0x87", "0", "0x41414141"},    // WM_GETDLGCODE
  };
  for (const Sent& c : cases) {
    const ToolRun sent = RunTool({ZBDEV_PATH, "send", "Zonbrel", c.message, c.wParam, c.lParam});
    EXPECT_EQ(sent.status, 0) << c.message << ": the sender lives on too";
    EXPECT_EQ(sent.out, "0\n") << c.message;
    EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351) << c.message << ": the player still answers";
  }
  const ToolRun posted = RunTool({ZBDEV_PATH, "post", "Zonbrel", "0x0C", "0", "0x41414141"});
  EXPECT_NE(posted.status, 0) << "a post that points into the sender is refused";

  // This test's own buffer is another process's memory to the player: the text comes back in it.
  WCHAR title[64];
  std::fill(std::begin(title), std::end(title), u'#');
  const LRESULT chars = SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(title));
  EXPECT_GT(chars, 0);
  EXPECT_EQ(title[chars], u'\0');
  WCHAR listed[64] = {};
  GetWindowTextW(window, listed, 64);
  EXPECT_EQ(std::u16string(title), std::u16string(listed));
  EXPECT_EQ(player.Stop(), 0) << "ended by the close, not by a signal";
}

// The player's own messages with a number that stands for memory of the player: another
// program's stray address in each, sent and then posted.
struct Own {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const char* what;
  LRESULT answer = 0;   // refused, or a buffer the player did not hand out
  bool posted = true;   // the window layer lets the post go
};
constexpr LPARAM kStray = 0x41414141;
constexpr Own kOwnMessages[] = {
    {1264, 6, kStray, "interface command: the title's text"},
    {1264, 8, kStray, "interface command: a device context"},
    {1264, 9, kStray, "interface command: a device context"},
    {1264, 10, kStray, "interface command: an element's name"},
    {1264, 16, kStray, "interface command: an element message's record"},
    {1264, 18, kStray, "interface command: a device context"},
    {1264, 21, kStray, "interface command: a media item"},
    {1264, 23, kStray, "interface command: a named command's record"},
    {1264, 29, kStray, "interface command: a status text"},
    {1264, 30, kStray, "interface command: an element's name"},
    {1264, 31, kStray, "interface command: a rectangle to write"},
    {1229, 0, kStray, "a device context for the skin"},
    {1329, 0, kStray, "a path to open"},
    {1330, 0, kStray, "a command line to open"},
    {1334, 0, kStray, "a title"},
    {1428, 8523, kStray, "a string command's buffer"},
    {1225, 0, kStray, "a skin element's click"},
    {WM_PAINT, kStray, 0, "a device context to paint into"},
    {WM_INITMENUPOPUP, kStray, 0, "a menu"},
    {WM_INITDIALOG, 0, kStray, "a dialog's creation value", 0, false},
};

TEST_F(ForeignMessages, ThePlayersOwnMessagesPointingIntoItAreRefusedFromAnotherProgram) {
  const ToolRun sent = RunTool({ZBDEV_PATH, "send", "Zonbrel", "1264", "10", "0x41414141"});
  EXPECT_EQ(sent.status, 0) << "the player answered";
  EXPECT_EQ(sent.out, "0\n");
  ASSERT_EQ(SendMessageW(window, 1428, 100, 3), 351) << "the player still answers";
  for (const Own& m : kOwnMessages) {
    EXPECT_EQ(SendMessageW(window, m.message, m.wParam, m.lParam), m.answer) << m.message << ": " << m.what;
    ASSERT_EQ(SendMessageW(window, 1428, 100, 3), 351) << m.message << ": " << m.what << ", sent";
  }
  // Posted in order, then a command that the player carries out after them.
  for (const Own& m : kOwnMessages)
    EXPECT_EQ(PostMessageW(window, m.message, m.wParam, m.lParam), m.posted ? TRUE : FALSE) << m.what;
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3));
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "the posts ahead of the repeat switch were taken";
  EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351) << "the player still answers";
  // Plain numbers still reach it from anywhere: the remote commands.
  EXPECT_EQ(SendMessageW(window, 1428, MAKELONG(107, 0), 3), 0);
  EXPECT_EQ(SendMessageW(window, 1428, 106, 3), 0);
  EXPECT_EQ(player.Stop(), 0) << "ended by the close, not by a signal";
}

// Three refresh periods of twelve days from another program: the refresh is the player's own
// message and no other program's to set, and the close still ends the player.
TEST_F(ForeignMessages, ARefreshPeriodFromAnotherProgramIsRefused) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(window, 1331, 1, kStray), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351);
  EXPECT_EQ(player.Stop(), 0) << "the close ended the player";
}

// The playlists' worker windows, there from the start, take nothing from another program: not a
// handle written through its address, not a move record read at it, not the close of a worker
// or a reset or removal in its copy of the list. Each is sent and then posted with zbdev.
TEST_F(ForeignMessages, ThePlaylistWorkersTakeNothingFromAnotherProgram) {
  struct Case {
    const char* worker;
    const char* message;
    const char* wParam;
    const char* lParam;
  };
  const Case cases[] = {
      {"ZonbrelPlayListDuplicator", "1035", "0x40000", "0x41414141"},  // finding a worker: a handle written
      {"ZonbrelPlayListUpdater", "1035", "0x20000", "0x41414141"},
      {"ZonbrelPlayListDuplicator", "1031", "-1", "-1"},  // a wide move: its record read
      {"ZonbrelPlayListUpdater", "1031", "-1", "-1"},
      {"ZonbrelPlayListDuplicator", "1025", "0", "0"},  // a reset of the copy
      {"ZonbrelPlayListDuplicator", "1028", "0", "0"},  // a removal from it
      {"ZonbrelPlayListDuplicator", "1036", "0", "0"},  // the worker's close
      {"ZonbrelPlayListUpdater", "1036", "0", "0"},
  };
  for (const Case& c : cases) ASSERT_NE(FindWindowW(FromUtf8(c.worker).c_str(), nullptr), nullptr) << c.worker;
  for (const std::string how : {"send", "post"}) {
    for (const Case& c : cases) {
      const ToolRun run = RunTool({ZBDEV_PATH, how, c.worker, c.message, c.wParam, c.lParam});
      EXPECT_EQ(run.status, 0) << how << " " << c.worker << " " << c.message << ": " << run.err;
      if (how == "send") {
        EXPECT_EQ(run.out, "0\n") << c.worker << " " << c.message;
      }
      ASSERT_EQ(AskUntil(window, 100, 351), 351) << how << " " << c.worker << " " << c.message << ": the player lives";
    }
  }
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3));
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "the posts ahead of the repeat switch were taken";
  for (const Case& c : cases)
    EXPECT_NE(FindWindowW(FromUtf8(c.worker).c_str(), nullptr), nullptr) << c.worker << " still works";
  EXPECT_EQ(player.Stop(), 0);
}

// A window of this process that takes WM_COPYDATA, on a thread that takes no message until it is
// let go: an asking program whose window never answers.
class DeafWindow {
 public:
  DeafWindow() {
    thread_ = std::thread([this] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = DefWindowProcW;
      windowClass.lpszClassName = u"ZbDeafAsker";
      static const ZB_CROSSING kAnswers[] = {{WM_COPYDATA, ZBCROSS_COPIED}};
      ZbRegisterClassW(&windowClass, kAnswers);
      window_ = CreateWindowExW(0, u"ZbDeafAsker", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      made_ = true;
      while (!letGo_) RealSleep(10);
      for (const Deadline deadline(2000); !deadline.Passed();) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        RealSleep(10);
      }
      DestroyWindow(window_);
    });
    while (!made_) RealSleep(10);
  }
  ~DeafWindow() {
    letGo_ = true;
    thread_.join();
  }
  DeafWindow(const DeafWindow&) = delete;
  DeafWindow& operator=(const DeafWindow&) = delete;
  HWND window() const { return window_; }
  void LetGo() { letGo_ = true; }

 private:
  std::atomic<bool> made_{false}, letGo_{false};
  HWND window_ = nullptr;
  std::thread thread_;
};

// The title asked with an answer window named in wParam: the player itself, which would answer
// itself without end, and a window of the asking program that never takes its messages, which
// would hold the player's interface until it did. Neither costs the player more than a moment,
// and the asking program's own window that takes the answer still gets it.
TEST_F(ForeignMessages, AnAnswerGoesOnlyToTheAskingProgramAndWaitsOnItOnlyAMoment) {
  COPYDATASTRUCT ask{222, 0, nullptr};
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&ask)), 0);
  ASSERT_EQ(AskUntil(window, 100, 351), 351) << "the player named itself and lives";

  DeafWindow deaf;
  std::atomic<bool> answered{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread asker([&] {
    SendMessageW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(deaf.window()), reinterpret_cast<LPARAM>(&ask));
    answered = true;
  });
  for (const Deadline deadline(20000); !answered && !deadline.Passed();) RealSleep(20);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(answered) << "the player still waits on a window that takes nothing";
  deaf.LetGo();
  asker.join();
  EXPECT_LT(waited, std::chrono::seconds(10));
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3));
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "a posted command runs";

  TitleReader reader;
  EXPECT_FALSE(reader.Until(window, [](const std::u16string& t) { return !t.empty(); }).empty());
  EXPECT_EQ(player.Stop(), 0);
}


// A client that registers event waiters through WM_COPYDATA 232 without end: each is an object of
// the device's kernel table, which every program shares. The player holds a bounded number, the
// device's programs can still make their events, and a client that unregisters makes room again.
TEST_F(ForeignMessages, AClientRegisteringEventsWithoutEndLeavesTheDeviceItsKernelTable) {
  const std::u16string name = u"Zonbrel/Stream/Title";
  COPYDATASTRUCT record{232, static_cast<DWORD>((name.size() + 1) * 2), const_cast<char16_t*>(name.c_str())};
  std::vector<LRESULT> held;
  for (int i = 0; i < 2500; ++i) {
    const LRESULT number = SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    if (number) held.push_back(number);
  }
  EXPECT_GE(held.size(), 9u) << "a client event for each of the player's names fits";
  EXPECT_LE(held.size(), 64u);
  std::vector<HANDLE> mine;
  for (int i = 0; i < 100; ++i) mine.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  EXPECT_EQ(std::count(mine.begin(), mine.end(), nullptr), 0) << "another program still makes its events";
  for (HANDLE h : mine) CloseHandle(h);
  ASSERT_FALSE(held.empty());
  SendMessageW(window, 1428, MAKELONG(136, held.front()), 3);  // the client lets one go
  EXPECT_GT(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)), held.back());
  EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351) << "the player still answers";
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
