// Windows across processes, with a second real process standing in for the player: its window
// is found, its words read and its visibility seen without its help; sends return its answer,
// WM_COPYDATA carries data both ways, and a reply sent back during our own send completes. A
// process that dies leaves no window behind, and a send to it returns instead of hanging; a send
// with a time-out gets the answer in time, or gives up on a process that does not answer. Only
// what the window's class declared crosses from another process.
#include <algorithm>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "cross_process_support.h"
#include "gwes/input/input.h"
#include "gwes/windows/wm_segment.h"
#include "testing/table_by_hand.h"

namespace {

using namespace wtest;

std::u16string g_reply;
ULONG_PTR g_replyTag = 0;

LRESULT CALLBACK AskerProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
    g_replyTag = cds->dwData;
    g_reply.assign(static_cast<const char16_t*>(cds->lpData));
    return 1;
  }
  return TracedProc(hwnd, m, w, l);
}

TEST_F(CrossProcessTest, AnotherProcessWindowIsFoundReadAndAnswersCopyDataWithANestedReply) {
  Start("player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(player, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(pid_));
  EXPECT_TRUE(IsWindow(player));
  EXPECT_TRUE(IsWindowVisible(player));
  EXPECT_EQ(GetWindowLongW(player, 0), 12);
  EXPECT_EQ(GetWindowLongW(player, 4), 4321);
  EXPECT_EQ(GetWindowLongW(player, 8), -1);
  EXPECT_EQ(GetWindowLongW(player, GWL_USERDATA), 1);
  char16_t text[16];
  EXPECT_EQ(GetClassNameW(player, text, 16), 7);
  EXPECT_EQ(GetWindowTextW(player, text, 16), 7);
  EXPECT_EQ(std::u16string(text), u"Zonbrel");
  EXPECT_EQ(SetWindowLongW(player, 4, 0), 0) << "another process's words are read-only";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  RegisterTraced(0, AskerProc, u"Asker", {{WM_COPYDATA, ZBCROSS_COPIED}});
  HWND asker = Make(0, nullptr, {0, 0, 1, 1}, u"Asker");
  std::u16string line = u"/ENQUEUE \\My Music\\song.mp3";
  COPYDATASTRUCT hand{0, static_cast<DWORD>((line.size() + 1) * 2), line.data()};
  EXPECT_EQ(SendMessageW(player, WM_COPYDATA, reinterpret_cast<WPARAM>(asker), reinterpret_cast<LPARAM>(&hand)),
            static_cast<LRESULT>(line.size()));
  EXPECT_TRUE(Logged("copydata 0 /ENQUEUE \\My Music\\song.mp3"));

  COPYDATASTRUCT query{221, 0, nullptr};
  EXPECT_EQ(SendMessageW(player, WM_COPYDATA, reinterpret_cast<WPARAM>(asker), reinterpret_cast<LPARAM>(&query)), 2)
      << "the player's answer: its own send's result plus one";
  EXPECT_EQ(g_replyTag, 221u);
  EXPECT_EQ(g_reply, u"\\Storage Card\\a.mp3") << "the reply arrived during our send";

  EXPECT_EQ(SendMessageW(player, WM_USER + 404, MAKELONG(100, 0), 3), 351);
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(player, WM_USER + 11, 0, 0)), GetCurrentProcessId())
      << "the helper's window procedure knows it serves this process";
  EXPECT_TRUE(PostMessageW(player, WM_USER + 7, 1, 2));
  EXPECT_TRUE(Logged("1031 1 2"));
}

// A window procedure tells another program's post from one of its own process: only its own can
// carry a pointer of its process.
TEST_F(CrossProcessTest, APostedMessageKnowsTheProcessThatPostedIt) {
  Start("player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(PostMessageW(player, WM_USER + 12, 0, 0));
  EXPECT_TRUE(Logged("poster " + std::to_string(GetCurrentProcessId()))) << "posted by this test";
  ASSERT_TRUE(PostMessageW(player, WM_USER + 13, 0, 0));
  EXPECT_TRUE(Logged("poster " + std::to_string(pid_))) << "posted by the helper to itself";
}

TEST_F(CrossProcessTest, ForegroundAndKeysCrossToTheOtherProcess) {
  Start("hidden-player");
  HWND mine = Make(WS_VISIBLE);
  HWND player = FindWindowW(u"Zonbrel", u"Zonbrel");
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(IsWindowVisible(player));
  Pump();
  TheTrace().Take();
  ASSERT_TRUE(SetForegroundWindow(player));
  EXPECT_EQ(GetForegroundWindow(), player);
  EXPECT_TRUE(Logged("6 1 0")) << "the player activated itself on its own thread";
  Pump();
  std::vector<Entry> expected = {{mine, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(player)},
                                 {mine, WM_KILLFOCUS, reinterpret_cast<WPARAM>(player), 0}};
  EXPECT_EQ(TheTrace().Take(), expected);
  EXPECT_TRUE(zb::input::Deliver({zb::input::Kind::KeyDown, 0, 0, VK_F1}));
  EXPECT_TRUE(Logged("256 112 1")) << "the key went to the foreground process";
}

TEST_F(CrossProcessTest, DeadProcessLeavesNoWindowAndItsSendsReturn) {
  Start("hanging-player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  std::atomic<bool> returned{false};
  LRESULT result = -1;
  std::thread sender([&] {
    result = SendMessageW(player, WM_USER + 9, 0, 0);  // the player never answers this one
    returned = true;
  });
  Sleep(100);
  EXPECT_FALSE(returned);
  Kill();
  sender.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(IsWindow(player));
  EXPECT_EQ(FindWindowW(u"Zonbrel", nullptr), nullptr);
  EXPECT_FALSE(PostMessageW(player, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(CrossProcessTest, SendWithATimeOutGetsTheAnswerInTime) {
  Start("player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(player, WM_USER + 9, 0, 0, SMTO_NORMAL, 20000, &answer));
  EXPECT_EQ(answer, 9u);
  // The nested reply of WM_COPYDATA is served while the sender waits with its time-out.
  RegisterTraced(0, AskerProc, u"Asker", {{WM_COPYDATA, ZBCROSS_COPIED}});
  HWND asker = Make(0, nullptr, {0, 0, 1, 1}, u"Asker");
  g_reply.clear();
  COPYDATASTRUCT query{221, 0, nullptr};
  EXPECT_TRUE(SendMessageTimeoutW(player, WM_COPYDATA, reinterpret_cast<WPARAM>(asker), reinterpret_cast<LPARAM>(&query),
                                  SMTO_ABORTIFHUNG, 20000, &answer));
  EXPECT_EQ(answer, 2u);
  EXPECT_EQ(g_reply, u"\\Storage Card\\a.mp3");
}

TEST_F(CrossProcessTest, SendWithATimeOutGivesUpOnAProcessThatDoesNotAnswer) {
  Start("hanging-player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  DWORD_PTR answer = 77;
  EXPECT_FALSE(SendMessageTimeoutW(player, WM_USER + 9, 0, 0, SMTO_NORMAL, 200, &answer)) << "the player never answers";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(answer, 0u);
  // The hung receiver still holds the first send; later ones queue behind it and time out too.
  EXPECT_FALSE(SendMessageTimeoutW(player, WM_USER + 404, MAKELONG(100, 0), 3, SMTO_NORMAL, 100, &answer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  Kill();
  EXPECT_FALSE(IsWindow(player));
}

// A program killed while it takes back a send it gave up on, holding the window table's lock,
// leaves every other send to the same thread served: what the lock's recovery sweeps away is
// the dead program's, never the count of the sends still waiting.
TEST_F(CrossProcessTest, AProgramKilledTakingBackItsSendLeavesTheOtherSendsServed) {
  RegisterTraced(0, TracedProc, u"Receiver", {{WM_USER + 7, ZBCROSS_VALUES}});
  HWND receiver = Make(0, nullptr, {0, 0, 1, 1}, u"Receiver");
  std::atomic<bool> returned{false};
  BOOL answered = FALSE;
  DWORD_PTR answer = 0;
  std::thread sender([&] {
    answered = SendMessageTimeoutW(receiver, WM_USER + 8, 0, 0, SMTO_NORMAL, 40000, &answer);
    returned = true;
  });
  auto waiting = [] {
    zb::testing::TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
    table.Lock();
    int n = 0;
    if (table.Mapped())
      for (const auto& m : table->sends) n += m.state == zb::wm::SendState::Pending && m.message == WM_USER + 8;
    return n;
  };
  for (int tries = 0; tries < 20000 && waiting() != 1; ++tries) Sleep(1);
  ASSERT_EQ(waiting(), 1) << "the first send never reached the receiver";
  const std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwes_helper").string();
  char hex[32];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(receiver)));
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("die-taking-back-a-send"), hex, nullptr};
  pid_t killed = -1;
  ASSERT_EQ(posix_spawn(&killed, path.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the helper ended by itself: " << status;
  // The receiver looks at its queue until the first sender has its answer.
  const uint64_t until = GetTickCount() + 20000;
  while (!returned && GetTickCount() < until) {
    Pump();
    Sleep(1);
  }
  EXPECT_TRUE(returned) << "the send waiting beside the killed program's was never served";
  sender.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(answer, 8u);
}

TEST_F(CrossProcessTest, TextsOfSystemMessagesAreCarriedBothWays) {
  Start("player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  char16_t text[32];
  std::fill(std::begin(text), std::end(text), u'#');
  EXPECT_EQ(SendMessageW(player, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text)), 7);
  EXPECT_EQ(std::u16string(text), u"Zonbrel");
  std::fill(std::begin(text), std::end(text), u'#');
  EXPECT_EQ(SendMessageW(player, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(text)), 3) << "cut to the buffer";
  EXPECT_EQ(std::u16string(text), u"Zon");
  EXPECT_EQ(text[4], u'#') << "nothing written past the buffer";
  EXPECT_EQ(SendMessageW(player, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_EQ(text[0], u'Z');

  const std::u16string title = u"Renamed from outside";
  EXPECT_TRUE(SendMessageW(player, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str())));
  EXPECT_EQ(GetWindowTextW(player, text, 32), static_cast<int>(title.size()));
  EXPECT_EQ(std::u16string(text), title);
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(player, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &answer));
  EXPECT_EQ(answer, title.size());
  EXPECT_EQ(std::u16string(text), title);
}

TEST_F(CrossProcessTest, StrayAddressesInSystemMessagesCostTheSenderAnErrorNotTheReceiverItsLife) {
  Start("player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  const LPARAM stray = 0x41414141;
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD error;
  };
  const Case cases[] = {
      {WM_GETTEXT, 100, stray, ERROR_NOACCESS},         // the answer cannot be written here
      {WM_SETTEXT, 0, stray, ERROR_NOACCESS},           // the text cannot be read here
      {WM_SETTINGCHANGE, 0, stray, ERROR_NOACCESS},
      {WM_WINDOWPOSCHANGED, 0, stray, ERROR_NOACCESS},  // a record
      {WM_GETDLGCODE, 0, stray, ERROR_NOACCESS},
      {WM_HELP, 0, stray, ERROR_NOACCESS},
      {EM_GETRECT, 0, 0, ERROR_INVALID_PARAMETER},      // a record that must be there
      {WM_NOTIFY, 0, stray, ERROR_ACCESS_DENIED},       // never carried
      {WM_CREATE, 0, stray, ERROR_ACCESS_DENIED},
      {WM_DRAWITEM, 0, stray, ERROR_ACCESS_DENIED},
      {WM_INITDIALOG, 0, stray, ERROR_ACCESS_DENIED},   // the dialog's creator's value
      {LB_GETTEXT, 0, stray, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(SendMessageW(player, c.message, c.wParam, c.lParam), 0) << c.message;
    EXPECT_EQ(GetLastError(), c.error) << c.message;
    DWORD_PTR answer = 5;
    EXPECT_FALSE(SendMessageTimeoutW(player, c.message, c.wParam, c.lParam, SMTO_NORMAL, 5000, &answer)) << c.message;
    EXPECT_EQ(answer, 0u) << c.message;
    if (!c.lParam) continue;  // a post that points at nothing is a post of numbers
    EXPECT_FALSE(PostMessageW(player, c.message, c.wParam, c.lParam)) << c.message;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY)) << c.message;
  }
  EXPECT_TRUE(PostMessageW(player, WM_SETTINGCHANGE, 224, 0)) << "the shell's own notice of the input panel";
  EXPECT_FALSE(SendNotifyMessageW(player, WM_GETTEXT, 10, stray)) << "no answer would bring the text back";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  EXPECT_EQ(SendMessageW(player, WM_USER + 404, MAKELONG(100, 0), 3), 351) << "the receiver lives on";
  char16_t text[16] = {};
  EXPECT_EQ(GetWindowTextW(player, text, 16), 7);
  EXPECT_EQ(std::u16string(text), u"Zonbrel") << "and its title is its own";
  PostMessageW(player, WM_CLOSE, 0, 0);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The lines of the device's debug log that name a refused message.
std::vector<std::string> RefusalLines(const std::filesystem::path& log) {
  std::vector<std::string> lines;
  std::istringstream text(ReadFile(log));
  for (std::string line; std::getline(text, line);)
    if (line.find("refused") != std::string::npos) lines.push_back(line);
  return lines;
}

// A message the class did not declare, sent or posted from this process, never reaches the
// procedure, whatever it is: the window's own number, its destruction, a key or a paint. The
// sender learns it was refused, the log tells the first refusal of each message and counts the
// rest, and what the class declared (the close among it) still arrives after it.
TEST_F(CrossProcessTest, OnlyWhatTheClassDeclaredCrossesFromAnotherProcess) {
  Start("player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  const std::filesystem::path debugLog = device_.Host(".zonbrel/debug.log");
  const std::vector<std::string> before = RefusalLines(debugLog);
  const UINT undeclared[] = {WM_USER + 8, WM_DESTROY, WM_KEYDOWN, WM_PAINT, WM_COMMAND, WM_APP + 5};
  for (UINT m : undeclared) {
    SetLastError(0);
    EXPECT_EQ(SendMessageW(player, m, 0x40000, 0x41414141), 0) << m;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << m;
    DWORD_PTR answer = 5;
    EXPECT_FALSE(SendMessageTimeoutW(player, m, 0x40000, 0x41414141, SMTO_NORMAL, 5000, &answer)) << m;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << m;
    EXPECT_TRUE(PostMessageW(player, m, 0x40000, 0x41414141)) << m << ": the post is refused where it arrives";
  }
  ASSERT_TRUE(PostMessageW(player, WM_USER + 7, 3, 4));
  EXPECT_TRUE(Logged("1031 3 4")) << "a declared message after the refused ones";
  EXPECT_EQ(SendMessageW(player, WM_USER + 404, MAKELONG(100, 0), 3), 351) << "the window lives on";
  const std::string log = ReadFile(log_);
  EXPECT_EQ(log.find("1032 "), std::string::npos) << "WM_USER + 8 reached the procedure";
  EXPECT_EQ(log.find("256 "), std::string::npos) << "a key made by another program reached the procedure";

  std::vector<std::string> refused = RefusalLines(debugLog);
  refused.erase(refused.begin(), refused.begin() + static_cast<std::ptrdiff_t>(before.size()));
  const std::string tail = " to a window of class Zonbrel from process " + std::to_string(GetCurrentProcessId()) + " refused";
  for (UINT m : undeclared) {
    const std::string line = "gwes: message " + std::to_string(m) + tail;
    EXPECT_EQ(std::count_if(refused.begin(), refused.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; }), 1)
        << line << ": the first of its kind";
  }
  EXPECT_LE(refused.size(), std::size(undeclared) + 1) << "the rest counted in one line at most";

  PostMessageW(player, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Logged("quit"));
}

// A declaration the window system could not keep is refused with the class: a message of plain
// numbers cannot be carried as a copy, nor can a message that points at memory cross as numbers.
TEST(ClassCrossingTest, ADeclarationTheWindowSystemCannotCarryFailsTheRegistration) {
  zb::testing::TestDevice device;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Declared";
  const ZB_CROSSING wrong[][1] = {{{WM_USER + 1, ZBCROSS_COPIED}},
                                  {{WM_SETTEXT, ZBCROSS_VALUES}},
                                  {{WM_COPYDATA, ZBCROSS_CHECKED}},
                                  {{WM_CREATE, ZBCROSS_COPIED}},
                                  {{WM_USER + 1, 0}}};
  for (const auto& w : wrong) {
    SetLastError(0);
    EXPECT_EQ(ZbRegisterClassW(&wc, w), 0) << w[0].message;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << w[0].message;
  }
  const ZB_CROSSING right[] = {{WM_USER + 1, ZBCROSS_VALUES}, {WM_SETTEXT, ZBCROSS_COPIED}, {WM_COPYDATA, ZBCROSS_COPIED}};
  EXPECT_NE(ZbRegisterClassW(&wc, right), 0);
  EXPECT_TRUE(UnregisterClassW(u"Declared", nullptr));
}

TEST_F(CrossProcessTest, ClosedProcessTakesItsWindowsAlong) {
  Start("player");
  HWND player = FindWindowW(u"Zonbrel", nullptr);
  ASSERT_NE(player, nullptr);
  PostMessageW(player, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Logged("quit"));
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(IsWindow(player));
}

TEST_F(CrossProcessTest, AProgramsMessageNamesGoWithItsEndWhileNamesOthersHoldStay) {
  const UINT shared = RegisterWindowMessageW(u"Zb.Shared.Name");
  ASSERT_NE(shared, 0u);
  const auto out = device_.Host("names.out");
  ASSERT_EQ(Run("gwes_helper", {"register-names", "Zb.Shared.Name", "Zb.Own.Name"}, out), 0);
  unsigned sharedThere = 0, own = 0;
  ASSERT_EQ(std::sscanf(ReadFile(out).c_str(), "%u %u", &sharedThere, &own), 2) << ReadFile(out);
  EXPECT_EQ(sharedThere, shared) << "the other program met the name under its number";
  ASSERT_GE(own, 0xC000u);

  zb::testing::TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
  ASSERT_TRUE(table.Mapped());
  table.Lock();
  EXPECT_FALSE(table->registered[own - 0xC000].used) << "the name only the ended program held is free";
  const zb::wm::RegisteredMessage& kept = table->registered[shared - 0xC000];
  ASSERT_TRUE(kept.used);
  EXPECT_EQ(std::u16string(kept.name), u"Zb.Shared.Name");
  std::vector<int32_t> holders;
  for (const zb::wm::NameHolder& h : kept.holders)
    if (h.pid) holders.push_back(h.pid);
  EXPECT_EQ(holders, std::vector<int32_t>{getpid()}) << "held by this program alone now";
  table.Unlock();
  EXPECT_EQ(RegisterWindowMessageW(u"zb.shared.name"), shared);
}

}  // namespace
