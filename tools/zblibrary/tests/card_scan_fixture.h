// A device for `zblibrary scan` as a process: the binaries' folder apart from the device, every
// file size counted (the cards' files are small), and the scan of the card started with its
// output where the test wants it, or run to its end with its output read.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings/settings.h"
#include "library_fixture.h"

namespace libtest {

// Runs a shell command of the test's own (an encoder), its output dropped: true when it succeeded.
inline bool RunQuietly(const std::string& command) {
  return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// `zblibrary ARGUMENTS` run to its end: its exit status (-1 when it could not run) and what it
// said on either stream, in the order it said it.
inline int RunZbLibrary(const std::string& arguments, std::string* out) {
  *out = "";
  FILE* pipe = ::popen((std::string(ZBLIBRARY_PATH) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out->append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CardScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = device_.root().parent_path() / (device_.root().filename().string() + "-program");
    fs::create_directories(program_);
    device_.WriteProfile("[program]\nhost = " + program_.string() + "\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const DWORD everySize = 0;
    RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&everySize), sizeof everySize);
    RegCloseKey(key);
  }
  void TearDown() override { fs::remove_all(program_); }

  // `zblibrary scan "\Storage Card"` as a process; its output and errors go to `out` (-1: nowhere).
  pid_t StartScan(int out = -1) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int to = out >= 0 ? out : ::open("/dev/null", O_WRONLY);
      ::dup2(to, STDOUT_FILENO);
      ::dup2(to, STDERR_FILENO);
      ::execl(ZBLIBRARY_PATH, ZBLIBRARY_PATH, "scan", "\\Storage Card", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  // `zblibrary scan FOLDER` (the card unless told; empty: the whole device) run to its end: its
  // exit status; its output and errors in `out`.
  int Scan(std::string* out, const std::string& folder = "\\Storage Card") {
    const std::string named = folder.empty() ? "" : " '" + folder + "'";
    FILE* pipe = ::popen((std::string(ZBLIBRARY_PATH) + " scan" + named + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    out->clear();
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out->append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  zb::testing::TestDevice device_;
  fs::path program_;
  fs::path database_ = device_.Host("Program Files/Zonbrel/metadata.db");
};

}  // namespace libtest
