// The device's debug log has a bound, whoever writes to it and however much: past it the log
// becomes its older half and starts anew, so the log never takes more than twice the bound of
// the device's store, and the newest lines are always in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "device/device.h"
#include "testing/test_device.h"

namespace zb::device {
namespace {

namespace fs = std::filesystem;

std::string LogText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DebugLogBound, MegabytesOfLinesFromSeveralThreadsLeaveTheLogWithinItsBound) {
  testing::TestDevice device;
  const std::string filler(180, 'x');
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < 3000; ++i) DebugLog("writer " + std::to_string(t) + " line " + std::to_string(i) + " " + filler + "\r\n");
    });
  }
  for (std::thread& w : writers) w.join();
  DebugLog("the last line\r\n");
  const fs::path log = StateFolder() / "debug.log", older = StateFolder() / "debug.log.old";
  ASSERT_TRUE(fs::exists(log));
  ASSERT_TRUE(fs::exists(older)) << "the log was full and became its older half";
  EXPECT_LE(fs::file_size(log), 256u * 1024u);
  EXPECT_LE(fs::file_size(older), 256u * 1024u);
  const std::string text = LogText(log);
  EXPECT_NE(text.find("the last line\r\n"), std::string::npos) << "the newest line is in the log";
  EXPECT_EQ(text.find("writer 0 line 0 "), std::string::npos) << "the oldest went";
  // Lines stay whole: each ends where the next begins.
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = text.substr(at, end - at);
    EXPECT_TRUE(line == "the last line" || (line.rfind("writer ", 0) == 0 && line.size() > filler.size())) << line;
  }
}

}  // namespace
}  // namespace zb::device
