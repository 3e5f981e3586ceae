// The files behind the device's shared tables: they have all their room in the store from the
// start, since a write to a page of a sparse file that the store cannot give room ends the process
// with SIGBUS; on a full store the table stays in the process, and the person is told why.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "device/device.h"
#include "device/shared_file.h"
#include "testing/small_store.h"
#include "testing/test_device.h"

namespace zb::device {
namespace {

constexpr size_t kTableBytes = 4 << 20;

bool NeverCurrent(const void*) { return false; }
void LeaveZeros(void*, bool) {}

// Standard error of this process while it lives, read back by Text().
class CapturedStderr {
 public:
  CapturedStderr() : saved_(::dup(STDERR_FILENO)), file_(::memfd_create("stderr", 0)) { ::dup2(file_, STDERR_FILENO); }
  ~CapturedStderr() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(file_);
  }
  std::string Text() const {
    std::string text(static_cast<size_t>(::lseek(file_, 0, SEEK_END)), '\0');
    [[maybe_unused]] const ssize_t n = ::pread(file_, text.data(), text.size(), 0);
    return text;
  }

 private:
  int saved_, file_;
};

// Writes every page, as the tables' users do over time.
void TouchEveryPage(void* table) {
  for (size_t at = 0; at < kTableBytes; at += 4096) static_cast<volatile char*>(table)[at] = 1;
}

TEST(SharedFile, ATableHasAllItsRoomInTheStoreWhenItIsMade) {
  testing::TestDevice device;
  void* table = MapSharedFile("probe.seg", kTableBytes, NeverCurrent, LeaveZeros, "probe: private\r\n");
  ASSERT_NE(table, nullptr);
  struct stat st {};
  ASSERT_EQ(::stat((StateFolder() / "probe.seg").c_str(), &st), 0);
  EXPECT_EQ(static_cast<size_t>(st.st_size), kTableBytes);
  EXPECT_GE(static_cast<size_t>(st.st_blocks) * 512, kTableBytes) << "no page left to be found at its first write";
  ::munmap(table, kTableBytes);
}

TEST(SharedFile, OnAFullStoreATableStaysInTheProcessAndThePersonIsToldWhy) {
  testing::SmallStore store(16 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  testing::TestDevice device;
  store.Fill();
  ASSERT_LT(store.FreeBytes(), kTableBytes);
  CapturedStderr err;
  void* table = MapSharedFile("probe.seg", kTableBytes, NeverCurrent, LeaveZeros, "probe: private\r\n");
  ASSERT_NE(table, nullptr);
  TouchEveryPage(table);  // a sparse file's page would end the test here
  const std::string said = err.Text();
  EXPECT_NE(said.find("probe: private (probe.seg: No space left on device)"), std::string::npos) << said;
  struct stat st {};
  if (::stat((StateFolder() / "probe.seg").c_str(), &st) == 0) {
    EXPECT_EQ(st.st_size, 0) << "left as found, for the next process to try again";
  }
  ::munmap(table, kTableBytes);

  // With room again, the next process shares the table as usual.
  store.Free();
  void* shared = MapSharedFile("probe.seg", kTableBytes, NeverCurrent, LeaveZeros, "probe: private\r\n");
  ASSERT_NE(shared, nullptr);
  TouchEveryPage(shared);
  ASSERT_EQ(::stat((StateFolder() / "probe.seg").c_str(), &st), 0);
  EXPECT_EQ(static_cast<size_t>(st.st_size), kTableBytes);
  ::munmap(shared, kTableBytes);
}

}  // namespace
}  // namespace zb::device
