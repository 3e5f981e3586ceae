// Fuzz target: the player's own messages as another program of the device sends them. A second
// process (this program started again as a sender) sends each input's message, with the input's
// wParam and lParam, to the player's real main window or the visualisation host's mailbox, made
// once in this process with a recording command target in place of the transport; this process
// serves the send as the player serves it. A number that stands for memory of the player must be
// refused, and nothing done with any other number may fault (the sanitizers watch).
//
// Left out are the messages that end the window (WM_CLOSE, WM_DESTROY) or wait for a person: the
// tray's menu (1237 with a tap), the commands and keys that open the player's menus and dialogs,
// help; their dialogs are other targets' work.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/vis/vis_refresh.h"
#include "main_window_fuzz.h"
#include "skin/elements/skin_messages.h"

extern char** environ;

namespace {

constexpr char kSenderVariable[] = "ZB_FOREIGN_SENDER";

struct Request {
  uint64_t window;
  uint64_t wParam;
  uint64_t lParam;
  uint32_t message;
  uint32_t padding;
};

// The sender's side: every request read is sent and its answer written back, until the fuzzing
// process goes.
[[noreturn]] void ServeAsSender(int requests, int answers) {
  Request r{};
  while (read(requests, &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(reinterpret_cast<HWND>(r.window), r.message, static_cast<WPARAM>(r.wParam),
                        static_cast<LPARAM>(r.lParam), SMTO_NORMAL, 60000, &result);
    const int64_t answer = static_cast<int64_t>(result);
    if (write(answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) break;
  }
  _exit(0);
}

// Started again as the sender, this program serves as one before anything else runs.
const bool g_sender = [] {
  if (const char* fds = std::getenv(kSenderVariable)) {
    int requests = -1, answers = -1;
    if (std::sscanf(fds, "%d,%d", &requests, &answers) == 2) ServeAsSender(requests, answers);
    _exit(2);
  }
  return false;
}();

void Require(bool ok, const char* why) {
  if (ok) return;
  std::fprintf(stderr, "foreign_messages: %s\n", why);
  std::abort();
}

// The sender process, started at the first input on the fuzzing device.
class Sender {
 public:
  Sender() {
    int toSender[2], fromSender[2];
    Require(pipe(toSender) == 0 && pipe(fromSender) == 0, "no pipes");
    // This side's ends stay out of the sender: holding the request pipe's write end itself, the
    // sender would never see it close and would outlive the run.
    fcntl(toSender[1], F_SETFD, FD_CLOEXEC);
    fcntl(fromSender[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) variables.push_back(*e);
    // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
    std::string& pipes = variables.emplace_back(kSenderVariable);
    pipes.append("=").append(std::to_string(toSender[0])).append(",").append(std::to_string(fromSender[1]));
    std::vector<char*> env;
    for (auto& v : variables) env.push_back(v.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = -1;
    Require(posix_spawn(&pid, self, nullptr, nullptr, argv, env.data()) == 0, "the sender did not start");
    close(toSender[0]);
    close(fromSender[1]);
    requests_ = toSender[1];
    answers_ = fromSender[0];
  }

  // Has the sender send the message, serving this thread's sends until it answers.
  LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Request r{reinterpret_cast<uint64_t>(window), wParam, static_cast<uint64_t>(lParam), message, 0};
    Require(write(requests_, &r, sizeof r) == static_cast<ssize_t>(sizeof r), "the sender is gone");
    for (;;) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // serves the send
      pollfd answer{answers_, POLLIN, 0};
      if (poll(&answer, 1, 1) <= 0) continue;
      int64_t result = 0;
      Require(read(answers_, &result, sizeof result) == static_cast<ssize_t>(sizeof result), "the sender died");
      return static_cast<LRESULT>(result);
    }
  }

 private:
  int requests_ = -1, answers_ = -1;
};

template <class T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = std::min(sizeof value, size);
  if (n) std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

// Every message the main window takes that another program can send without ending it or
// waiting for a person.
constexpr UINT kMainMessages[] = {
    WM_SIZE, WM_ACTIVATE, WM_PAINT, WM_ERASEBKGND, WM_NOTIFY, WM_TIMER, WM_INITMENUPOPUP, WM_INITDIALOG,
    WM_MOUSEMOVE, 1122, 1123, 1224, SKN_CLICKED, SKN_DRAGGING, SKN_RELEASED, SKN_TOGGLED, 1229,
    SKN_LABELTAPPED, 1236, 1237, 1249, 1264, 1329, 1330, 1331, 1332, 1333, 1334, 1335, 1336, 1357, 1358, 1360,
    1361, 1362, 1374, 1428,
};
constexpr UINT kMailboxMessage = WM_USER + 1;

// Values that reach a person or end the window: the tray's menu, the repeat timer of the key that
// opens the playlist dialog, the open-file dialog and that key through the control message.
bool WaitsForAPerson(UINT message, WPARAM wParam, LPARAM lParam) {
  constexpr WORD kPlaylistDialogKey = 31, kOpenFiles = 120;
  switch (message) {
    case 1237:
      return lParam == WM_LBUTTONDOWN;
    case WM_TIMER:
    case 1332:
      return (wParam & 0xFFFF) == 0x100 && (wParam >> 16) == kPlaylistDialogKey;
    case 1428:
      return LOWORD(wParam) == kPlaylistDialogKey || LOWORD(wParam) == kOpenFiles;
    case WM_MOUSEMOVE:
      return (wParam & MK_LBUTTON) != 0;
    default:
      return false;
  }
}

// A value for a parameter: a small number, a number the player's tables know, or any.
uint64_t ValueOf(uint8_t kind, uint64_t raw) {
  switch (kind % 4) {
    case 0:
      return raw & 0xFF;
    case 1:
      return raw & 0xFFFF;
    case 2:
      return 0x41414141;  // a stray address
    default:
      return raw;
  }
}

void SendOne(const zb::testing::FuzzMainWindow& main, Sender& sender, const uint8_t* data, size_t size) {
  const uint8_t pick = Take<uint8_t>(data, size);
  const uint8_t kinds = Take<uint8_t>(data, size);
  const WPARAM wParam = static_cast<WPARAM>(ValueOf(kinds, Take<uint64_t>(data, size)));
  const LPARAM lParam = static_cast<LPARAM>(ValueOf(kinds >> 2, Take<uint64_t>(data, size)));
  HWND mailbox = FindWindowW(u"ZonbrelVisHost", nullptr);
  const bool toMailbox = pick == 0xFF && mailbox;
  const UINT message = toMailbox ? kMailboxMessage : kMainMessages[pick % std::size(kMainMessages)];
  if (WaitsForAPerson(message, wParam, lParam)) return;
  main.target->Take();
  sender.Send(toMailbox ? mailbox : main.window, message, wParam, lParam);
  StopRefresh();  // a refresh started by the message ends with the input
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::testing::MainWindowThread& thread = zb::testing::MainWindowForFuzzing();
  static Sender sender;  // after the window: the device is the run's own by then
  thread.Run([&] { SendOne(thread.Window(), sender, data, size); });
  return 0;
}
