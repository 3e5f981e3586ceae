// A second real process for the cross-process window tests: the gwes_helper program started on
// the test's device, its log read back as it grows.
#pragma once
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "window_support.h"

extern char** environ;

namespace wtest {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CrossProcessTest : public WindowTest {
 protected:
  void Start(const char* command) {
    log_ = device_.Host("helper.log");
    std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwes_helper").string();
    std::string logArg = log_.string();
    char* argv[] = {path.data(), const_cast<char*>(command), logArg.data(), nullptr};
    ready_ = CreateEventW(nullptr, TRUE, FALSE, u"gwes-test/ready");
    ASSERT_EQ(posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_EQ(WaitForSingleObject(ready_, 20000), WAIT_OBJECT_0) << "the helper did not come up";
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void TearDown() override {
    Kill();
    if (ready_) CloseHandle(ready_);
    WindowTest::TearDown();
  }
  // Waits (bounded) until the helper has logged `line`.
  bool Logged(const std::string& line) {
    for (int i = 0; i < 2000; ++i) {
      if (ReadFile(log_).find(line + "\n") != std::string::npos) return true;
      Pump();
      Sleep(10);
    }
    return false;
  }
  // Runs a program of the tests' folder on the test's device to its end, its standard output
  // into `out`; its exit status, or -1 when it did not start or end by itself.
  static int Run(const char* program, std::vector<std::string> args, const std::filesystem::path& out) {
    std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
    std::vector<char*> argv{path.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int started = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  pid_t pid_ = -1;
  HANDLE ready_ = nullptr;
  std::filesystem::path log_;
};

}  // namespace wtest
