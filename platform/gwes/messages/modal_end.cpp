// The register of running modal loops and the end request (see modal_end.h). The request only
// wakes the loops with WM_NULL; each loop sees the flag at its next turn and ends by itself.
#include "gwes/messages/modal_end.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "coredll/sync/held_sections.h"

namespace zb::wm {
namespace {

struct Register {
  std::mutex lock;
  std::vector<HWND> windows;
  std::function<void()> then;
};

Register& Loops() {
  static Register* loops = new Register;  // outlives every loop, even those at exit
  return *loops;
}

std::atomic<bool> ending{false};

}  // namespace

ModalLoop::ModalLoop(HWND window, const char* what) : window_(window) {
  zb::sync::CheckModalEntry(what);
  Register& r = Loops();
  std::lock_guard guard(r.lock);
  r.windows.push_back(window);
}

ModalLoop::~ModalLoop() {
  Register& r = Loops();
  std::function<void()> then;
  {
    std::lock_guard guard(r.lock);
    const auto mine = std::find(r.windows.rbegin(), r.windows.rend(), window_);
    if (mine != r.windows.rend()) r.windows.erase(std::next(mine).base());
    if (r.windows.empty() && r.then) {
      then = std::move(r.then);
      r.then = nullptr;
    }
  }
  if (then) then();
}

bool ModalLoopsEnding() { return ending.load(); }

bool EndModalLoopsThen(std::function<void()> then) {
  Register& r = Loops();
  std::vector<HWND> wake;
  {
    std::lock_guard guard(r.lock);
    ending = true;
    if (!r.windows.empty()) {
      r.then = std::move(then);
      wake = r.windows;
    }
  }
  if (wake.empty()) return false;
  for (HWND window : wake) PostMessageW(window, WM_NULL, 0, 0);
  return true;
}

}  // namespace zb::wm
