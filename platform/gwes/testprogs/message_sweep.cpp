// A program of the test's device (ZONBREL_DEVICE) that sends the windows of other programs every
// message they could be sent, with hostile arguments, from one process and with a bounded wait:
// every message number below 0x1000, WM_APP..WM_APP+0x100 and every number the device can give a
// registered message, each with wParam and lParam taken from 0, -1, 0x41414141, a huge count,
// another window's handle and the window itself. It says which window stopped answering and which
// program ended under it.
//   message_sweep [--pid=P ...] [--seconds=N] [--every] [--pairs=N] [--round=R] [--wait-ms=N]
//   --pid      only the windows of these processes (every other process's without it)
//   --seconds  stops sending after N seconds (default 60), saying how far it came
//   --every    every window and every pair of arguments; without it one window of each class of a
//              process and, for each message, N pairs of arguments (--pairs, default 1) chosen by
//              the round, so that runs with other rounds cover other pairs
// WM_COPYDATA carries a record of the sweep's own whose word is the hostile value. The messages
// that close a window or a program by design (WM_CLOSE, WM_DESTROY, WM_QUIT,
// WM_ENDSESSION, WM_SYSCOMMAND) are not sent. Prints lines "no-answer ...", "ended ..." as it
// meets them ("held ..." for a send that ran on in a dialog or menu it opened while the window
// went on answering) and a last line "sweep ..." with its figures; exits 0 when every window
// answered and every program lived.
#include <signal.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gwes/windows/wm_segment.h"
#include "gwes/windows/wm_window_list.h"

namespace {

struct Target {
  HWND hwnd;
  int32_t pid;
  std::string className;
};

struct Options {
  std::set<int32_t> pids;
  int seconds = 60;
  bool every = false;
  unsigned pairs = 1;
  unsigned round = 0;
  UINT waitMs = 3000;
};

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Whether the process runs: one that ended and was not waited for yet is a zombie, and counts
// as ended.
bool Alive(int32_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() || (line[paren + 2] != 'Z' && line[paren + 2] != 'X');
}

// The windows to sweep: of the chosen processes, all of them or one of each class.
std::vector<Target> Targets(const Options& o) {
  std::vector<Target> targets;
  std::set<std::pair<int32_t, std::u16string>> classes;
  const int32_t self = static_cast<int32_t>(GetCurrentProcessId());
  for (const zb::wm::ListedWindow& w : zb::wm::ListWindows()) {
    if (w.pid == self || (!o.pids.empty() && !o.pids.count(w.pid))) continue;
    if (!o.every && !classes.insert({w.pid, w.className}).second) continue;
    targets.push_back(Target{w.hwnd, w.pid, Narrow(w.className)});
  }
  return targets;
}

// The message numbers swept, less those that close a window or a program by design.
std::vector<UINT> Messages() {
  constexpr UINT kNcDestroy = 0x82, kEndSession = 0x16;  // the platform's headers do not name them
  static const std::set<UINT> kClosing = {WM_CLOSE, WM_DESTROY, kNcDestroy, WM_QUIT, kEndSession, WM_SYSCOMMAND};
  std::vector<UINT> messages;
  for (UINT m = 0; m < 0x1000; ++m)
    if (!kClosing.count(m)) messages.push_back(m);
  for (UINT m = WM_APP; m <= WM_APP + 0x100; ++m) messages.push_back(m);
  for (UINT i = 0; i < zb::wm::kMaxRegistered; ++i) messages.push_back(0xC000 + i);
  return messages;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strncmp(a, "--pid=", 6)) o.pids.insert(std::atoi(a + 6));
    else if (!std::strncmp(a, "--seconds=", 10)) o.seconds = std::atoi(a + 10);
    else if (!std::strcmp(a, "--every")) o.every = true;
    else if (!std::strncmp(a, "--pairs=", 8)) o.pairs = static_cast<unsigned>(std::atoi(a + 8));
    else if (!std::strncmp(a, "--round=", 8)) o.round = static_cast<unsigned>(std::strtoul(a + 8, nullptr, 0));
    else if (!std::strncmp(a, "--wait-ms=", 10)) o.waitMs = static_cast<UINT>(std::atoi(a + 10));
    else {
      std::fprintf(stderr, "message_sweep: unknown argument %s\n", a);
      return 2;
    }
  }
  std::vector<Target> targets = Targets(o);
  const std::vector<UINT> messages = Messages();
  if (targets.empty()) {
    std::printf("sweep windows=0\n");
    return 1;
  }
  std::printf("sweep of %zu windows, %zu messages, round %u%s\n", targets.size(), messages.size(), o.round,
              o.every ? ", every pair of arguments" : "");
  std::fflush(stdout);

  static char copied[16];
  std::memset(copied, 0x41, sizeof copied);
  const auto began = std::chrono::steady_clock::now();
  const auto deadline = began + std::chrono::seconds(o.seconds);
  std::set<HWND> gone;           // windows that were destroyed meanwhile
  std::set<int32_t> silent;      // processes that stopped answering or ended: no more is sent them
  uint64_t sends = 0, answered = 0, refusedOrGone = 0;
  int noAnswer = 0, ended = 0, held = 0;
  size_t reached = 0;
  bool timeUp = false;
  for (size_t mi = 0; mi < messages.size() && !timeUp; ++mi) {
    const UINT message = messages[mi];
    for (size_t ti = 0; ti < targets.size() && !timeUp; ++ti) {
      const Target& t = targets[ti];
      if (gone.count(t.hwnd) || silent.count(t.pid)) continue;
      // Another window's handle: the next one of another process, else simply the next one.
      HWND other = targets[(ti + 1) % targets.size()].hwnd;
      for (size_t k = 1; k < targets.size(); ++k)
        if (targets[(ti + k) % targets.size()].pid != t.pid) {
          other = targets[(ti + k) % targets.size()].hwnd;
          break;
        }
      const uint64_t values[] = {0, ~uint64_t{0}, 0x41414141, 0x7fffffff, reinterpret_cast<uint64_t>(other),
                                 reinterpret_cast<uint64_t>(t.hwnd)};
      constexpr size_t kValues = sizeof values / sizeof values[0], kPairs = kValues * kValues;
      // Without --every, `pairs` of them, spread by a step prime to their count.
      const size_t first = (message * 7 + ti * 13 + o.round * 5) % kPairs;
      const size_t count = o.every ? kPairs : std::min<size_t>(o.pairs, kPairs);
      for (size_t k = 0; k < count; ++k) {
        const size_t pair = o.every ? k : (first + k * 11) % kPairs;
        if (std::chrono::steady_clock::now() >= deadline) {
          timeUp = true;
          break;
        }
        const WPARAM wParam = static_cast<WPARAM>(values[pair / kValues]);
        LPARAM lParam = static_cast<LPARAM>(values[pair % kValues]);
        // WM_COPYDATA's record is read in this process to be carried: a record of ours holds
        // the hostile value instead of pointing at nothing here.
        COPYDATASTRUCT record{static_cast<ULONG_PTR>(lParam), sizeof copied, copied};
        if (message == WM_COPYDATA && lParam) lParam = reinterpret_cast<LPARAM>(&record);
        DWORD_PTR result = 0;
        SetLastError(0);
        ++sends;
        if (SendMessageTimeoutW(t.hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, o.waitMs, &result)) {
          ++answered;
          continue;
        }
        const DWORD error = GetLastError();
        if (!Alive(t.pid)) {
          std::printf("ended pid=%d under message=0x%X to hwnd=%p class=%s wParam=0x%llx lParam=0x%llx\n", t.pid,
                      message, static_cast<void*>(t.hwnd), t.className.c_str(), static_cast<unsigned long long>(wParam),
                      static_cast<unsigned long long>(lParam));
          ++ended;
          silent.insert(t.pid);
          break;
        }
        if (error == ERROR_TIMEOUT) {
          // A send still running in a loop that serves others (a dialog or a menu it opened) holds
          // only itself; a window that takes no other message stopped answering.
          DWORD_PTR probe = 0;
          const bool serves = SendMessageTimeoutW(t.hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, o.waitMs, &probe) != 0;
          std::printf("%s pid=%d message=0x%X hwnd=%p class=%s wParam=0x%llx lParam=0x%llx\n",
                      serves ? "held" : "no-answer", t.pid, message, static_cast<void*>(t.hwnd), t.className.c_str(),
                      static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
          if (serves) {  // one such send of a message tells it: the window's next message comes
            ++held;
            break;
          }
          ++noAnswer;
          silent.insert(t.pid);
          break;
        }
        ++refusedOrGone;
        if (!IsWindow(t.hwnd)) {
          gone.insert(t.hwnd);
          break;
        }
      }
      std::fflush(stdout);
    }
    if (!timeUp) reached = mi + 1;
  }
  // A program that ended under a send that was answered or failed for its window's going.
  std::set<int32_t> pids;
  for (const Target& t : targets) pids.insert(t.pid);
  for (int32_t pid : pids) {
    if (silent.count(pid) || Alive(pid)) continue;
    std::printf("ended pid=%d during the sweep\n", pid);
    ++ended;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("sweep windows=%zu gone=%zu messages=%zu/%zu sends=%llu answered=%llu failed=%llu held=%d no-answer=%d "
              "ended=%d seconds=%.1f%s\n",
              targets.size(), gone.size(), reached, messages.size(), static_cast<unsigned long long>(sends),
              static_cast<unsigned long long>(answered), static_cast<unsigned long long>(refusedOrGone), held, noAnswer,
              ended, seconds, timeUp ? " (time up)" : "");
  return noAnswer || ended ? 1 : 0;
}
