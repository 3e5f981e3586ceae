// A gate in the host's own terms, for work that must stick where the layer's end cannot reach it
// (as a library's own lock or a call that never returns would): a thread waiting at it survives
// TerminateThread, which ends a thread only at the layer's waits and sleeps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zb::testing {

class HostGate {
 public:
  // Waits until the gate opens, noting first that a thread came to it.
  void Pass() {
    std::unique_lock hold(lock_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(hold, [&] { return open_; });
  }
  void Open() {
    std::lock_guard hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitReached(std::chrono::milliseconds within) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, within, [&] { return reached_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool reached_ = false, open_ = false;
};

}  // namespace zb::testing
