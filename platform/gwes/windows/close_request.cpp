// The device's close for a program asked to end from outside. A signal handler may do almost
// nothing, so it only writes the signal's number to a pipe; a thread of its own reads it and has
// another post the WM_CLOSE messages, which the program's threads handle in their own time. A
// program whose windows' thread does not answer within seconds of the request is stuck and would
// never close: it ends as the signal would have ended it. So does one whose close, answered, waits
// past that deadline for a lock another program holds (the registry's, say): a close slow for any
// other reason is left to finish. That watch takes no lock another program can hold (the device's
// tables, the debug log), so such a lock cannot keep the program alive.
// Whatever it keeps on disk it writes by replacing whole files, so nothing is left half written.
#include "gwes/windows/close_request.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device/device.h"
#include "device/shared_lock_wait.h"
#include "gwes/messages/modal_end.h"
#include "gwes/windows/wm_session.h"

namespace zb::wm {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSignals[] = {SIGINT, SIGTERM};
// How long after the close was asked the windows' thread may take to answer: the program ends
// within five seconds of the signal either way.
constexpr auto kAnswerTime = std::chrono::milliseconds(4000);
// How long the end waits for its line in the debug log, whose lock another program may hold.
constexpr auto kLogTime = std::chrono::milliseconds(200);
// How often a close that answered is looked at after the deadline, for a wait on another
// program's lock, and how long such a wait lasts before it is more than a moment's contention.
constexpr auto kLockLook = std::chrono::milliseconds(100);
constexpr auto kHeldLock = std::chrono::milliseconds(1000);
// What the close's own thread tells the watch through the pipe, beside the signals' numbers.
constexpr unsigned char kAnswered = 0xF0, kUnanswered = 0xF1;

int wakeFds[2] = {-1, -1};
struct sigaction before[std::size(kSignals)];  // what each signal did until now
// Once the process is exiting, the window system is being taken down: no more closing through it.
// The exit waits for a look at whether the program is stuck, which uses the window system.
std::mutex closing;
std::condition_variable looked;
std::atomic<bool> exiting{false};  // read by the watch, which takes no lock the close may hold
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

// Whether the window's thread leaves a message unanswered until the deadline. Only a send that
// timed out says so: one the device refused for want of room (other programs may hold all of its
// sends, queues or objects) says nothing of the program, which is then left to its close as one
// that answered. Asking again would spend the time its close has: the look comes before the close.
bool Unanswered(HWND hwnd, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  DWORD_PTR ignored = 0;
  if (SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(std::max<long long>(left, 1)), &ignored))
    return false;
  const DWORD error = GetLastError();
  return error == ERROR_TIMEOUT && IsWindow(hwnd);
}

// Whether a main window's thread leaves a message unanswered until the deadline, while the program
// is not on its way out. A thread that runs its queue, in a box's loop too, answers at once.
bool Stuck(Clock::time_point deadline) {
  {
    std::lock_guard guard(closing);
    if (exiting || exitAsked) return false;
    looking = true;
  }
  bool unanswered = false;
  for (HWND hwnd : MainWindows()) {
    if (Unanswered(hwnd, deadline)) {
      unanswered = true;
      break;
    }
  }
  std::lock_guard guard(closing);
  looking = false;
  looked.notify_all();
  return unanswered && !exitAsked;
}

void Tell(unsigned char verdict) { [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &verdict, 1); }

// The close of the first request, on a thread of its own: looking whether the program answers and
// asking it both take the device's table lock, which another program may hold for good. The look
// comes first: a thread idle in its loop takes a close posted before it at once, and a close that
// takes seconds (the settings written, the folder watches dropped) then left the look unanswered
// and was ended as stuck. Open questions end first, as refused: with no display nobody could
// answer them.
void LookThenClose(int signal, Clock::time_point deadline) {
  if (Stuck(deadline)) {
    Tell(kUnanswered);
    return;
  }
  bool closed = false;
  {
    std::lock_guard guard(closing);
    if (!exiting) {
      closed = EndModalLoopsThen([signal] {
        if (!CloseProgram(CloseKind::kExit)) EndAsBefore(signal);
      });
      if (!closed) closed = CloseProgram(CloseKind::kExit);
    }
  }
  if (!closed) {
    EndAsBefore(signal);
    return;
  }
  Tell(kAnswered);
}

// Ends a program that did not answer its close, unless its exit is taking it down already.
void EndStuck(int signal) {
  if (exiting) return;
  struct Written {
    std::mutex lock;
    std::condition_variable done;
    bool written = false;
  };
  auto line = std::make_shared<Written>();
  std::thread([line] {
    zb::device::DebugLog("Close: the program's windows did not answer after the close was asked; ended\r\n");
    std::lock_guard guard(line->lock);
    line->written = true;
    line->done.notify_all();
  }).detach();
  {
    std::unique_lock guard(line->lock);
    line->done.wait_for(guard, kLogTime, [&] { return line->written; });
  }
  EndAsBefore(signal);
}

// Whether a thread waits, at `now`, for a lock another program may hold: one it began waiting for
// before the deadline and not for a moment only, or one it has waited for as long as the close had
// to answer.
bool StuckOnALock(Clock::time_point deadline, Clock::time_point now) {
  const auto since = zb::device::OldestSharedLockWait();
  return since && now - *since >= (*since < deadline ? kHeldLock : kAnswerTime);
}

// Reads the signals and the close's verdict. A program that does not end after the first request
// is ended by the next, and one that has not answered by the deadline is ended then; one that
// answered, once past the deadline, when it waits for another program's lock.
void Watch() {
  constexpr Clock::time_point kNoDeadline = Clock::time_point::max();
  int asked = 0;
  Clock::time_point deadline = kNoDeadline;  // while the close waits for the program's answer
  Clock::time_point answered = kNoDeadline;  // the deadline of a close that answered
  Clock::time_point look = kNoDeadline;      // when that close is next looked at
  for (;;) {
    int timeout = -1;
    if (const Clock::time_point next = std::min(deadline, look); next != kNoDeadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      timeout = static_cast<int>(std::max<long long>(left, 0));
    }
    pollfd wake{wakeFds[0], POLLIN, 0};
    const int ready = ::poll(&wake, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return;
    if (ready == 0 && deadline != kNoDeadline) {
      deadline = kNoDeadline;
      EndStuck(asked);
      continue;
    }
    if (ready == 0) {
      const Clock::time_point now = Clock::now();
      if (now < look) continue;
      look = now + kLockLook;
      if (StuckOnALock(answered, now)) {
        answered = look = kNoDeadline;
        EndStuck(asked);
      }
      continue;
    }
    unsigned char byte = 0;
    const ssize_t n = ::read(wakeFds[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return;
    if (byte == kAnswered || byte == kUnanswered) {
      if (deadline == kNoDeadline) continue;
      if (byte == kUnanswered) {
        deadline = kNoDeadline;
        EndStuck(asked);
      } else {
        answered = look = deadline;
        deadline = kNoDeadline;
      }
      continue;
    }
    if (asked || exiting) EndAsBefore(byte);
    asked = byte;
    deadline = Clock::now() + kAnswerTime;
    std::thread(LookThenClose, asked, deadline).detach();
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
