// A thread waiting for a lock another process may hold is known to its process, from when the
// wait began until it has the lock: the close of a program asked to end tells by it a close stuck
// behind another program from one that is merely slow.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "device/call_log.h"
#include "device/device.h"
#include "device/notify_store.h"
#include "device/shared_file.h"
#include "device/shared_lock_wait.h"
#include "testing/deadline.h"
#include "testing/test_device.h"

namespace zb::device {
namespace {

using Clock = std::chrono::steady_clock;

// One of the device folder's files locked by flock through a description of its own, as another
// process would hold it.
class FlockedFile {
 public:
  explicit FlockedFile(const char* name)
      : fd_(::open((StateFolder() / name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FlockedFile() { Release(); }
  FlockedFile(const FlockedFile&) = delete;
  FlockedFile& operator=(const FlockedFile&) = delete;
  bool held() const { return fd_ >= 0; }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(SharedLockWait, AWaitIsKnownFromItsStartUntilTheLockIsTaken) {
  testing::TestDevice device;
  pthread_mutex_t table;
  InitRobustMutex(&table);
  const struct {
    const char* lock;
    const char* file;  // flocked, or the robust mutex when null
    std::function<void()> wait;
  } cases[] = {
      {"call log", "calllog.txt", [] { calllog::Append(u"5550100"); }},
      {"notify store", "notify_events.txt", [] { (void)notify::All(); }},
      {"table", nullptr, [&] { RobustLock held(&table, [](void*) {}, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lock);
    ASSERT_FALSE(OldestSharedLockWait()) << "no wait yet";
    std::optional<FlockedFile> file;
    if (c.file) {
      file.emplace(c.file);
      ASSERT_TRUE(file->held());
    } else {
      ASSERT_EQ(pthread_mutex_lock(&table), 0);
    }
    const Clock::time_point started = Clock::now();
    std::thread waiter(c.wait);
    std::optional<Clock::time_point> since;
    for (const testing::Deadline deadline; !(since = OldestSharedLockWait()) && !deadline.Passed();)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(since) << "the wait is known";
    EXPECT_GE(*since, started);
    EXPECT_LE(*since, Clock::now());
    if (file) {
      file->Release();
    } else {
      pthread_mutex_unlock(&table);
    }
    waiter.join();
    EXPECT_FALSE(OldestSharedLockWait()) << "the lock taken, the wait is over";
  }
  pthread_mutex_destroy(&table);
}

// Of several waits, the oldest counts, and it is known as long as any wait is.
TEST(SharedLockWait, TheOldestOfSeveralWaitsIsKnown) {
  std::optional<SharedLockWait> first;
  first.emplace();
  const auto oldest = OldestSharedLockWait();
  ASSERT_TRUE(oldest);
  {
    SharedLockWait second;
    EXPECT_EQ(OldestSharedLockWait(), oldest);
    first.reset();
    ASSERT_TRUE(OldestSharedLockWait());
    EXPECT_GE(*OldestSharedLockWait(), *oldest) << "the second's own start";
  }
  EXPECT_FALSE(OldestSharedLockWait());
}

}  // namespace
}  // namespace zb::device
