// Shared by the layer's tests: bounded waiting for a condition, and running a helper program
// (coredll_helper or another library's, built beside the tests) as a real second process of the
// test's device.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zb::testing {

// Polls until `done` holds; false after `limit` (the test then fails instead of hanging).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline std::filesystem::path HelperPath(const std::string& program = "coredll_helper") {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / program;
}

// Starts the helper with arguments; the device folder reaches it through ZONBREL_DEVICE, and the
// rest of this test's environment but for the variables `without` names, and `extra` ("NAME=value").
inline pid_t SpawnHelper(const std::vector<std::string>& args, const std::string& program = "coredll_helper",
                         const std::vector<std::string>& without = {}, const std::vector<std::string>& extra = {}) {
  std::string path = HelperPath(program).string();
  std::vector<char*> argv{path.data()};
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool dropped = false;
    for (const std::string& name : without) dropped |= entry.starts_with(name + "=");
    if (!dropped) envp.push_back(*e);
  }
  std::vector<std::string> added = extra;
  for (auto& a : added) envp.push_back(a.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// The helper's exit status, or -1 when it has not ended within `limit` (it is then killed).
inline int ReapHelper(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  int status = 0;
  bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zb::testing
