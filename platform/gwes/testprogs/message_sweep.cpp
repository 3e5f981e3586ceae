// A program of the test's device (ZONBREL_DEVICE) that sends the windows of other programs every
// message they could be sent, with hostile arguments, from one process and with a bounded wait:
// every message number below 0x1000, WM_APP..WM_APP+0x100 and every number the device can give a
// registered message, each with wParam and lParam taken from 0, -1, 0x41414141, a huge count,
// another window's handle and the window itself. It says which window stopped answering and which
// program ended under it.
//   message_sweep [--pid=P ...] [--seconds=N] [--every] [--pairs=N] [--round=R] [--wait-ms=N]
//                 [--controls] [--threads] [--close=P --keep-class=NAME ...]
//   --pid      only the windows of these processes (every other process's without it)
//   --seconds  stops sending after N seconds (default 60), saying how far it came
//   --every    every window and every pair of arguments; without it one window of each class of a
//              process and, for each message, N pairs of arguments (--pairs, default 1) chosen by
//              the round, so that runs with other rounds cover other pairs; a message that a
//              window takes (its class declared it, or a control takes it) gets every pair
//   --controls first, each control of every window of the processes gets its own messages with
//              pointer-sized numbers, then its parent each notification code of its id
//   --threads  then every thread of the processes gets a post of each message number (WM_QUIT
//              and the closing ones too)
//   --close    last, WM_CLOSE to every window of process P but those of the kept classes
// WM_COPYDATA carries a record of the sweep's own whose word is the hostile value. The messages
// that close a window or a program by design (WM_CLOSE, WM_DESTROY, WM_QUIT,
// WM_ENDSESSION, WM_SYSCOMMAND) are not sent. Prints lines "no-answer ...", "ended ..." as it
// meets them ("held ..." for a send that ran on in a dialog or menu it opened while the window
// went on answering) and a last line "sweep ..." with its figures; exits 0 when every window
// answered and every program lived.
#include <signal.h>
#include <strings.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gwes/windows/wm_segment.h"
#include "gwes/windows/wm_window_list.h"

namespace {

using Clock = std::chrono::steady_clock;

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
  bool controls = false;
  bool threads = false;
  int32_t closePid = 0;
  std::set<std::string> keepClasses;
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

// The windows of the chosen processes: all of them, or one of each class.
std::vector<Target> Targets(const Options& o, bool onePerClass) {
  std::vector<Target> targets;
  std::set<std::pair<int32_t, std::u16string>> classes;
  const int32_t self = static_cast<int32_t>(GetCurrentProcessId());
  for (const zb::wm::ListedWindow& w : zb::wm::ListWindows()) {
    if (w.pid == self || (!o.pids.empty() && !o.pids.count(w.pid))) continue;
    if (onePerClass && !classes.insert({w.pid, w.className}).second) continue;
    targets.push_back(Target{w.hwnd, w.pid, Narrow(w.className)});
  }
  return targets;
}

// The message numbers swept, less those that close a window or a program by design unless
// `closing` (a thread post of them is refused like any other).
std::vector<UINT> Messages(bool closing = false) {
  constexpr UINT kNcDestroy = 0x82, kEndSession = 0x16;  // the platform's headers do not name them
  static const std::set<UINT> kClosing = {WM_CLOSE, WM_DESTROY, kNcDestroy, WM_QUIT, kEndSession, WM_SYSCOMMAND};
  std::vector<UINT> messages;
  for (UINT m = 0; m < 0x1000; ++m)
    if (closing || !kClosing.count(m)) messages.push_back(m);
  for (UINT m = WM_APP; m <= WM_APP + 0x100; ++m) messages.push_back(m);
  for (UINT i = 0; i < zb::wm::kMaxRegistered; ++i) messages.push_back(0xC000 + i);
  return messages;
}

// The sweep's figures and what it met.
struct Tally {
  uint64_t sends = 0, answered = 0, refusedOrGone = 0, controlSends = 0, commands = 0, threadPosts = 0,
           threadPostsFull = 0, closes = 0, closed = 0;
  int noAnswer = 0, ended = 0, held = 0;
  std::set<HWND> gone;       // windows that were destroyed meanwhile
  std::set<int32_t> silent;  // processes that stopped answering or ended: no more is sent them
};

enum class Outcome { Answered, Refused, Stop };

// One send with its bounded wait; Stop when no more should go to the window (it went, its
// program ended or stopped answering, or a dialog it opened holds the send).
Outcome SendOne(const Target& t, UINT message, WPARAM wParam, LPARAM lParam, const Options& o, Tally& tally) {
  static char copied[16];
  std::memset(copied, 0x41, sizeof copied);
  // WM_COPYDATA's record is read in this process to be carried: a record of ours holds the
  // hostile value instead of pointing at nothing here.
  COPYDATASTRUCT record{static_cast<ULONG_PTR>(lParam), sizeof copied, copied};
  if (message == WM_COPYDATA && lParam) lParam = reinterpret_cast<LPARAM>(&record);
  DWORD_PTR result = 0;
  SetLastError(0);
  ++tally.sends;
  if (SendMessageTimeoutW(t.hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, o.waitMs, &result)) {
    ++tally.answered;
    return Outcome::Answered;
  }
  const DWORD error = GetLastError();
  if (!Alive(t.pid)) {
    std::printf("ended pid=%d under message=0x%X to hwnd=%p class=%s wParam=0x%llx lParam=0x%llx\n", t.pid, message,
                static_cast<void*>(t.hwnd), t.className.c_str(), static_cast<unsigned long long>(wParam),
                static_cast<unsigned long long>(lParam));
    ++tally.ended;
    tally.silent.insert(t.pid);
    return Outcome::Stop;
  }
  if (error == ERROR_TIMEOUT) {
    // A send still running in a loop that serves others (a dialog or a menu it opened) holds
    // only itself; a window that takes no other message stopped answering.
    DWORD_PTR probe = 0;
    const bool serves = SendMessageTimeoutW(t.hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, o.waitMs, &probe) != 0;
    std::printf("%s pid=%d message=0x%X hwnd=%p class=%s wParam=0x%llx lParam=0x%llx\n", serves ? "held" : "no-answer",
                t.pid, message, static_cast<void*>(t.hwnd), t.className.c_str(),
                static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
    if (serves) {
      ++tally.held;
    } else {
      ++tally.noAnswer;
      tally.silent.insert(t.pid);
    }
    return Outcome::Stop;
  }
  ++tally.refusedOrGone;
  if (!IsWindow(t.hwnd)) {
    tally.gone.insert(t.hwnd);
    return Outcome::Stop;
  }
  return Outcome::Refused;
}

bool Skipped(const Target& t, const Tally& tally) { return tally.gone.count(t.hwnd) || tally.silent.count(t.pid); }

// A control's own message numbers, by its class: the standard controls' below WM_USER, the
// common controls' from WM_USER and in their own blocks.
struct OwnBlock {
  const char* className;
  UINT first, last;
};
constexpr OwnBlock kOwnBlocks[] = {
    {"EDIT", 0x00B0, 0x00DF},      {"SCROLLBAR", 0x00E0, 0x00EF},     {"BUTTON", 0x00F0, 0x00FF},
    {"COMBOBOX", 0x0140, 0x016F},  {"STATIC", 0x0170, 0x017F},        {"LISTBOX", 0x0180, 0x01BF},
    {"ComboLBox", 0x0180, 0x01BF}, {"msctls_trackbar32", WM_USER, WM_USER + 0x40},
    {"msctls_progress32", WM_USER, WM_USER + 0x20}, {"msctls_updown32", WM_USER + 0x60, WM_USER + 0x80},
    {"ToolbarWindow32", WM_USER, WM_USER + 0x80}, {"SysListView32", 0x1000, 0x10FF},
    {"SysTreeView32", 0x1100, 0x11FF}, {"SysHeader32", 0x1200, 0x121F}, {"SysTabControl32", 0x1300, 0x133F},
};

// The notification codes a control's parent hears of it in WM_COMMAND: the buttons', the lists'
// and the combo boxes' (1..10), the edits' and the ends of the range.
constexpr WORD kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x100, 0x200, 0x300, 0x400, 0x500, 0x501, 0x601, 0x602,
                           0x7FFF, 0xFFFF};

// Each control of the processes gets its own messages with pointer-sized numbers (an address of
// this process, a word of its own, every bit set), and then its parent each code of its id.
void SweepControls(const Options& o, Clock::time_point deadline, Tally& tally) {
  static uint64_t own[4] = {0x4141414141414141, 0, 0, 0};
  const uint64_t numbers[] = {reinterpret_cast<uint64_t>(own), 0x4141414141414141, ~uint64_t{0}, 0x7FFFFFFF0000};
  for (const Target& t : Targets(o, false)) {
    const OwnBlock* block = nullptr;
    for (const OwnBlock& b : kOwnBlocks)
      if (!strcasecmp(b.className, t.className.c_str())) block = &b;
    if (!block) continue;
    for (UINT m = block->first; m <= block->last && !Skipped(t, tally); ++m) {
      if (Clock::now() >= deadline) return;
      ++tally.controlSends;
      const uint64_t number = numbers[m % std::size(numbers)];
      if (SendOne(t, m, static_cast<WPARAM>(number), static_cast<LPARAM>(numbers[(m + 1) % std::size(numbers)]), o,
                  tally) == Outcome::Stop)
        break;
    }
    const HWND parent = GetParent(t.hwnd);
    const int id = GetDlgCtrlID(t.hwnd);
    if (!parent || Skipped(t, tally)) continue;
    const Target dialog{parent, t.pid, "parent of " + t.className};
    for (WORD code : kCodes) {
      if (Clock::now() >= deadline || Skipped(dialog, tally)) return;
      ++tally.commands;
      if (SendOne(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(t.hwnd), o, tally) == Outcome::Stop)
        break;
    }
  }
}

// The threads of a process, from its task folder.
std::vector<DWORD> ThreadsOf(int32_t pid) {
  std::vector<DWORD> threads;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    threads.push_back(static_cast<DWORD>(std::strtoul(entry.path().filename().c_str(), nullptr, 10)));
  return threads;
}

// Every thread of the processes gets a post of each message number; a queue that is full is given
// a moment to take its posts off (and refuse them), and one that stays full is left.
void SweepThreads(const Options& o, const std::vector<Target>& targets, Clock::time_point deadline, Tally& tally) {
  std::set<int32_t> pids;
  for (const Target& t : targets) pids.insert(t.pid);
  const std::vector<UINT> messages = Messages(true);
  for (int32_t pid : pids) {
    for (DWORD thread : ThreadsOf(pid)) {
      for (size_t i = 0; i < messages.size() && !tally.silent.count(pid); ++i) {
        if (Clock::now() >= deadline) return;
        const uint64_t values[] = {0, ~uint64_t{0}, 0x41414141, 0x7fffffff};
        const WPARAM wParam = static_cast<WPARAM>(values[(i + o.round) % std::size(values)]);
        const LPARAM lParam = static_cast<LPARAM>(values[(i / 4 + o.round) % std::size(values)]);
        bool posted = false;
        for (int tries = 0; tries < 20 && !posted; ++tries) {
          posted = PostThreadMessageW(thread, messages[i], wParam, lParam) != FALSE;
          if (posted || GetLastError() != ERROR_NOT_ENOUGH_QUOTA) break;
          Sleep(5);
        }
        if (!posted) {
          const DWORD error = GetLastError();
          if (error == ERROR_MESSAGE_SYNC_ONLY) continue;  // a message that is only ever sent
          // A thread without a queue, or one that takes nothing off it for a while: the next.
          if (error != ERROR_INVALID_THREAD_ID) ++tally.threadPostsFull;
          break;
        }
        ++tally.threadPosts;
      }
    }
  }
}

// WM_CLOSE to every window of a process but those of the kept classes.
void CloseWindows(const Options& o, Tally& tally) {
  Options of = o;
  of.pids = {o.closePid};
  for (const Target& t : Targets(of, false)) {
    if (o.keepClasses.count(t.className) || Skipped(t, tally)) continue;
    ++tally.closes;
    SendOne(t, WM_CLOSE, 0, 0, o, tally);
    if (!IsWindow(t.hwnd)) ++tally.closed;
  }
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
    else if (!std::strcmp(a, "--controls")) o.controls = true;
    else if (!std::strcmp(a, "--threads")) o.threads = true;
    else if (!std::strncmp(a, "--close=", 8)) o.closePid = std::atoi(a + 8);
    else if (!std::strncmp(a, "--keep-class=", 13)) o.keepClasses.insert(a + 13);
    else {
      std::fprintf(stderr, "message_sweep: unknown argument %s\n", a);
      return 2;
    }
  }
  std::vector<Target> targets = Targets(o, !o.every);
  const std::vector<UINT> messages = Messages();
  if (targets.empty()) {
    std::printf("sweep windows=0\n");
    return 1;
  }
  std::printf("sweep of %zu windows, %zu messages, round %u%s\n", targets.size(), messages.size(), o.round,
              o.every ? ", every pair of arguments" : "");
  std::fflush(stdout);

  const auto began = Clock::now();
  const auto deadline = began + std::chrono::seconds(o.seconds);
  Tally tally;
  // Each of the first two phases has at most a quarter of the time, so the sweep of every number
  // keeps the rest.
  const auto phase = [&] { return std::min(deadline, Clock::now() + std::chrono::seconds(o.seconds) / 4); };
  if (o.controls) SweepControls(o, phase(), tally);
  if (o.threads) SweepThreads(o, targets, phase(), tally);
  size_t reached = 0;
  bool timeUp = Clock::now() >= deadline;
  for (size_t mi = 0; mi < messages.size() && !timeUp; ++mi) {
    const UINT message = messages[mi];
    for (size_t ti = 0; ti < targets.size() && !timeUp; ++ti) {
      const Target& t = targets[ti];
      if (Skipped(t, tally)) continue;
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
      // Without --every, `pairs` of them, spread by a step prime to their count; a message the
      // window takes gets every pair after them.
      const size_t first = (message * 7 + ti * 13 + o.round * 5) % kPairs;
      size_t count = o.every ? kPairs : std::min<size_t>(o.pairs, kPairs);
      for (size_t k = 0; k < count; ++k) {
        const size_t pair = o.every || count == kPairs ? k : (first + k * 11) % kPairs;
        if (Clock::now() >= deadline) {
          timeUp = true;
          break;
        }
        const Outcome outcome = SendOne(t, message, static_cast<WPARAM>(values[pair / kValues]),
                                        static_cast<LPARAM>(values[pair % kValues]), o, tally);
        if (outcome == Outcome::Stop) break;
        if (outcome == Outcome::Answered && count < kPairs) {
          count = kPairs;  // taken: from here every pair, the rotating ones again among them
          k = static_cast<size_t>(-1);
        }
      }
      std::fflush(stdout);
    }
    if (!timeUp) reached = mi + 1;
  }
  if (o.closePid) CloseWindows(o, tally);
  // A program that ended under a send that was answered or failed for its window's going.
  std::set<int32_t> pids;
  for (const Target& t : targets) pids.insert(t.pid);
  for (int32_t pid : pids) {
    if (tally.silent.count(pid) || Alive(pid)) continue;
    std::printf("ended pid=%d during the sweep\n", pid);
    ++tally.ended;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf("sweep windows=%zu gone=%zu messages=%zu/%zu sends=%llu answered=%llu failed=%llu control-sends=%llu "
              "commands=%llu thread-posts=%llu thread-posts-full=%llu closes=%llu closed=%llu held=%d no-answer=%d "
              "ended=%d seconds=%.1f%s\n",
              targets.size(), tally.gone.size(), reached, messages.size(), static_cast<unsigned long long>(tally.sends),
              static_cast<unsigned long long>(tally.answered), static_cast<unsigned long long>(tally.refusedOrGone),
              static_cast<unsigned long long>(tally.controlSends), static_cast<unsigned long long>(tally.commands),
              static_cast<unsigned long long>(tally.threadPosts), static_cast<unsigned long long>(tally.threadPostsFull),
              static_cast<unsigned long long>(tally.closes), static_cast<unsigned long long>(tally.closed), tally.held,
              tally.noAnswer, tally.ended, seconds, timeUp ? " (time up)" : "");
  return tally.noAnswer || tally.ended ? 1 : 0;
}
