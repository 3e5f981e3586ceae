// What a test reads of a process it started: the CPU time it has used, what it wrote to a file
// (its output, given as a file), and whether the device lists it among its running processes.
#pragma once
#include <windows.h>
#include <tlhelp32.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace zb::testing {

// Whether a tool-help snapshot, as any program of the device takes one, lists the process.
inline bool ListedAsRunning(int32_t pid) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
    found = entry.th32ProcessID == static_cast<DWORD>(pid);
  CloseToolhelp32Snapshot(snapshot);
  return found;
}

// The CPU time the process has used so far, in seconds (user and system, all its threads); -1
// when it is not there.
inline double CpuSeconds(int32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name = all.rfind(')');
  if (name == std::string::npos) return -1;
  std::istringstream fields(all.substr(name + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;  // state .. cmajflt
  unsigned long long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline std::string Said(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace zb::testing
