// The call sweep's program (call_sweep.h): finds what the other program is, calls every table
// once, prints each name as it is called, and then, when asked, calls the kernel's names again
// and again for a while, saying "repeating" first so that a test can measure what they cost the
// other program meanwhile.
// usage: call_sweep <pid> [<repeat ms>]
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "call_sweep/call_sweep.h"
#include "gwes/windows/wm_window_list.h"

namespace zb::sweep {

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != IDCANCEL) return FALSE;
  EndDialog(dialog, IDCANCEL);
  return TRUE;
}

void WhileClosingOwnBoxes(const std::function<void()>& modal) {
  const DWORD self = GetCurrentProcessId();
  std::atomic<bool> done{false};
  std::thread closer([&] {
    while (!done.load()) {
      for (const wm::ListedWindow& w : wm::ListWindows()) {
        if (static_cast<DWORD>(w.pid) != self || w.depth != 0 || !w.shown) continue;
        PostMessageW(w.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(w.hwnd, WM_COMMAND, IDCANCEL, 0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  modal();
  done = true;
  closer.join();
}

namespace {

std::vector<int32_t> ThreadsOf(int32_t pid) {
  std::vector<int32_t> threads{pid};
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const int32_t tid = std::atoi(entry->d_name);
      if (tid > 0 && tid != pid) threads.push_back(tid);
    }
    closedir(dir);
  }
  return threads;
}

Other Find(int32_t pid) {
  Other o;
  o.pid = pid;
  o.startTime = kernel::ProcessStartTime(pid);
  o.threads = ThreadsOf(pid);
  for (const wm::ListedWindow& w : wm::ListWindows()) {
    if (w.pid != pid) continue;
    o.windows.push_back(w.hwnd);
    if (!o.main && w.depth == 0 && w.shown) o.main = w.hwnd;
  }
  const kernel::Created record = kernel::OpenProcessRecord(pid);
  if (record.status == kernel::Status::Ok) o.record = record.ref;
  return o;
}

void Run(const std::vector<Call>& calls, const Other& o, bool quiet) {
  for (const Call& c : calls) {
    if (quiet && c.wakes) continue;
    if (!quiet) std::printf("%s\n", c.name);
    std::fflush(stdout);
    c.call(o);
  }
}

}  // namespace
}  // namespace zb::sweep

int main(int argc, char** argv) {
  using namespace zb::sweep;
  if (argc < 2) return 100;
  const Other other = Find(std::atoi(argv[1]));
  if (!other.startTime || !other.main || !other.record.segment) {
    std::printf("no such program with a shown window and a process record\n");
    return 2;
  }
  // The core's calls last: the handle values it guesses are this program's own as well, and it
  // closes them.
  Run(KernelCalls(), other, false);
  Run(WindowCalls(), other, false);
  Run(ShellCalls(), other, false);
  Run(CoreCalls(), other, false);
  const long repeatMs = argc > 2 ? std::atol(argv[2]) : 0;
  if (repeatMs > 0) {
    std::printf("repeating\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(repeatMs);
    while (std::chrono::steady_clock::now() < end) Run(KernelCalls(), other, true);
  }
  std::printf("done\n");
  std::fflush(stdout);
  return 0;
}
