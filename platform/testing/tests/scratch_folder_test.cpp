// What a test binary makes in the host's temporary folder goes with it: the binary run on a
// folder of this test's own leaves that folder as it found it, though one of its tests left a
// file there and a death test's child made one and died.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Set only in the run that ScratchFolder's test starts: the probes make their files there.
constexpr char kProbing[] = "ZB_SCRATCH_PROBE";

fs::path MakeFile(const char* name) {
  const fs::path file = fs::temp_directory_path() / name;
  std::ofstream(file) << "left behind";
  return file;
}

TEST(ScratchProbe, ATestLeavesAFileInTheTemporaryFolder) {
  if (!std::getenv(kProbing)) GTEST_SKIP() << "run by ScratchFolder's test";
  EXPECT_TRUE(fs::exists(MakeFile("left-by-a-test")));
}

TEST(ScratchProbe, ADeathTestsChildLeavesAFileAndDies) {
  if (!std::getenv(kProbing)) GTEST_SKIP() << "run by ScratchFolder's test";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        MakeFile("left-by-a-child");
        std::abort();
      },
      "");
  EXPECT_TRUE(fs::exists(fs::temp_directory_path() / "left-by-a-child")) << "the child works in its parent's folder";
}

TEST(ScratchFolder, ABinaryLeavesTheTemporaryFolderAsItFoundIt) {
  const fs::path folder = fs::temp_directory_path() / ("zb-scratch-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // This binary again, alone (not as CTest's shard), with the probes on.
  const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_FILTER TMPDIR='" + folder.string() +
                              "' " + kProbing + "=1 '" + fs::read_symlink("/proc/self/exe").string() +
                              "' --gtest_filter='ScratchProbe.*' > '" + folder.string() + ".out' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(folder.string() + ".out");
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_NE(said.find("[  PASSED  ] 2 tests"), std::string::npos) << said;
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) left.push_back(entry.path().string());
  EXPECT_EQ(left, std::vector<std::string>{});
  fs::remove_all(folder);
  fs::remove(folder.string() + ".out");
}

}  // namespace
