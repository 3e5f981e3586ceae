// Marks a thread's wait for a lock that another process may hold (the device folder's flocks, the
// shared tables' robust mutexes), so that the process can tell a close that is stuck behind
// another program from one that is merely slow.
#pragma once
#include <chrono>
#include <optional>

namespace zb::device {

// Held around the call that waits for such a lock; the wait counts from construction.
class SharedLockWait {
 public:
  SharedLockWait();
  ~SharedLockWait();
  SharedLockWait(const SharedLockWait&) = delete;
  SharedLockWait& operator=(const SharedLockWait&) = delete;

 private:
  int slot_;
};

// When the oldest such wait of this process began, or nothing while no thread waits.
std::optional<std::chrono::steady_clock::time_point> OldestSharedLockWait();

}  // namespace zb::device
