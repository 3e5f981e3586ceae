// The device's close for a program asked to end from outside. A signal handler may do almost
// nothing, so it only writes the signal's number to a pipe; a thread of its own reads it and
// posts the WM_CLOSE messages, which the program's threads handle in their own time. A program
// whose windows' thread does not look at its queue for seconds after the request is stuck and
// would never close: it ends as the signal would have ended it. Whatever it keeps on disk it
// writes by replacing whole files, so nothing it keeps is left half written.
#include "gwes/windows/close_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "device/device.h"
#include "gwes/messages/modal_end.h"
#include "gwes/windows/wm_session.h"

namespace zb::wm {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
// How long the windows' thread may leave a message unanswered after the close was asked: the
// program ends within five seconds of the signal either way.
constexpr UINT kAnswerMs = 4000;

int wakeFds[2] = {-1, -1};
struct sigaction before[std::size(kSignals)];  // what each signal did until now
// Once the process is exiting, the window system is being taken down: no more closing through it.
// The exit waits for a look at whether the program is stuck, which uses the window system.
std::mutex closing;
std::condition_variable looked;
bool exiting = false;
bool exitAsked = false;
bool looking = false;

void Arrived(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
  errno = saved;
}

void EndAsBefore(int signal) {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == signal) ::sigaction(signal, &before[i], nullptr);
  }
  ::kill(::getpid(), signal);
}

// The process's top-level windows that no other window owns: the shown ones, or every one when
// none is shown. Owned windows close with their owner; windows that never activate (the shell's
// bars and bubbles, which live in the program here) are not the program's main windows.
std::vector<HWND> MainWindows() {
  Session& session = CurrentSession();
  Segment& s = *session.seg;
  std::vector<HWND> shown, hidden;
  Locked lock(s);
  for (uint32_t i = s.topFirst; i != kNone; i = s.windows[i].next) {
    const WindowSlot& w = s.windows[i];
    if (w.pid != session.pid || w.owner || (w.exStyle & WS_EX_NOACTIVATE)) continue;
    ((w.style & WS_VISIBLE) ? shown : hidden).push_back(HandleOf(s, w));
  }
  return shown.empty() ? hidden : shown;
}

// Whether a main window's thread leaves a message unanswered for kAnswerMs, while the program is
// not on its way out. A thread that runs its queue, in a box's loop too, answers at once: sends
// come before the posted close.
bool Stuck() {
  std::vector<HWND> windows;
  {
    std::lock_guard guard(closing);
    if (exiting || exitAsked) return false;
    looking = true;
    windows = MainWindows();
  }
  bool unanswered = false;
  for (HWND hwnd : windows) {
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &ignored) && IsWindow(hwnd)) {
      unanswered = true;
      break;
    }
  }
  std::lock_guard guard(closing);
  looking = false;
  looked.notify_all();
  return unanswered && !exitAsked;
}

void Watch() {
  bool asked = false;
  for (;;) {
    unsigned char signal = 0;
    const ssize_t n = ::read(wakeFds[0], &signal, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return;
    // A program that does not end after the first request is ended by the next. Open questions
    // end first, as refused: with no display nobody could answer them.
    bool closed = false;
    {
      std::lock_guard guard(closing);
      if (!exiting && !asked) {
        closed = EndModalLoopsThen([signal] {
          if (!CloseProgram(CloseKind::kExit)) EndAsBefore(signal);
        });
        if (!closed) closed = CloseProgram(CloseKind::kExit);
      }
    }
    if (!closed) EndAsBefore(signal);
    if (!asked && Stuck()) {
      zb::device::DebugLog("Close: the program's windows did not answer after the close was asked; ended\r\n");
      EndAsBefore(signal);
    }
    asked = true;
  }
}

}  // namespace

bool CloseProgram(CloseKind kind) {
  bool posted = false;
  for (HWND hwnd : MainWindows()) posted |= PostMessageW(hwnd, WM_CLOSE, static_cast<WPARAM>(kind), 0) != FALSE;
  return posted;
}

void CloseOnSignals() {
  static std::once_flag armed;
  std::call_once(armed, [] {
    if (::pipe2(wakeFds, O_CLOEXEC) != 0) return;
    // Registered after the window system's own state, so it runs before that is destroyed.
    std::atexit([] {
      std::unique_lock guard(closing);
      exitAsked = true;
      looked.wait(guard, [] { return !looking; });
      exiting = true;
    });
    std::thread(Watch).detach();
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      ::sigaction(kSignals[i], nullptr, &before[i]);
      if (before[i].sa_handler == SIG_IGN) continue;  // started to ignore it: it stays ignored
      struct sigaction action {};
      action.sa_handler = Arrived;
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
      ::sigaction(kSignals[i], &action, nullptr);
    }
  });
}

}  // namespace zb::wm
