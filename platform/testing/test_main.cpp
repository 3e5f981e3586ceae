// The main of every test binary. A binary runs many tests in one process (CTest gives each
// process a shard of them), so a test that hangs must still be named and must not hold its
// shard's other tests until CTest's bound for the whole shard: a watchdog ends the process when
// one test runs past ZB_TEST_SECONDS (600 unless set), saying which test it was. The bound is
// for hangs: the longest tests (twenty killed scans of a card) take five minutes on a machine
// loaded four times over. The binary names itself the test harness of every program it starts.
// What the tests make in the host's temporary folder goes into a folder of the binary's own there,
// removed when the binary ends: a test that stops half-way, a death test's child that dies where
// it stands and a program a test started all leave nothing behind in $TMPDIR.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "device/test_harness.h"

namespace {

// The binary's own temporary folder, made current (TMPDIR) for it and every process it starts. A
// death test's child makes none: it works in its parent's, which the parent removes, as the child
// may end anywhere, past any cleaning of its own.
class ScratchFolder {
 public:
  explicit ScratchFolder(bool own) {
    if (!own) return;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::string pattern = (base / "zbtests-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~ScratchFolder() { Remove(); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  void Remove() const {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }

 private:
  std::filesystem::path path_;
};

class TestWatchdog : public testing::EmptyTestEventListener {
 public:
  TestWatchdog(std::chrono::seconds bound, const ScratchFolder& scratch)
      : bound_(bound), scratch_(scratch), thread_([this] { Watch(); }) {}
  ~TestWatchdog() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void OnTestStart(const testing::TestInfo& test) override {
    std::lock_guard lock(mutex_);
    running_ = std::string(test.test_suite_name()) + "." + test.name();
    deadline_ = std::chrono::steady_clock::now() + bound_;
    wake_.notify_all();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    running_.clear();
    wake_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      if (running_.empty()) {
        wake_.wait(lock);
        continue;
      }
      if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && !running_.empty() &&
          std::chrono::steady_clock::now() >= deadline_) {
        std::fprintf(stderr, "\n%s ran past %lld s: the test binary is ended\n", running_.c_str(),
                     static_cast<long long>(bound_.count()));
        std::fflush(stderr);
        scratch_.Remove();
        // Nothing the hung test holds can be trusted to unwind; 124 is the exit status of a timeout.
        _exit(124);
      }
    }
  }

  const std::chrono::seconds bound_;
  const ScratchFolder& scratch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string running_;
  std::chrono::steady_clock::time_point deadline_{};
  bool done_ = false;
  std::thread thread_;
};

std::chrono::seconds TestBound() {
  const char* text = std::getenv("ZB_TEST_SECONDS");
  const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 600);
}

}  // namespace

int main(int argc, char** argv) {
  // Scripted boxes and menus, and the test clock, reach this binary and the programs it starts,
  // and no user's program.
  setenv(zb::device::kTestHarnessVariable, std::to_string(getpid()).c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest does so to shard them) runs none: no watchdog thread for that.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const ScratchFolder scratch(testing::GTEST_FLAG(internal_run_death_test).empty());
  auto* watchdog = new TestWatchdog(TestBound(), scratch);
  testing::UnitTest::GetInstance()->listeners().Append(watchdog);
  const int status = RUN_ALL_TESTS();
  delete testing::UnitTest::GetInstance()->listeners().Release(watchdog);
  return status;
}
