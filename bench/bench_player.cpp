/*
 * Starts the player as a child process for a benchmark and stops it again, after writing first-run
 * settings under the current user's key. SpawnPlayer puts ZONBREL_PATH first in the argument list
 * and builds an environment in which the caller's entries replace inherited ones of the same name.
 */
#include "bench_player.h"

#include <spawn.h>
#include <sys/wait.h>
#include <windows.h>

#include <chrono>
#include <csignal>
#include <thread>

extern char** environ;

void AnsweredOnce() {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\2.0", 0, nullptr, 0, 0, nullptr, &key, nullptr);
  const DWORD one = 1, off = 0, detected = 0x100;
  RegSetValueExW(key, u"setAssociations", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegSetValueExW(key, u"enableDimming", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  RegSetValueExW(key, u"devicesDetected", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&detected), sizeof detected);
  RegCloseKey(key);
}

namespace {

// An entry without '=' yields its whole text, so "NAME" alone still matches an inherited
// "NAME=value".
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

pid_t SpawnPlayer(const std::vector<std::string>& args, const std::vector<std::string>& entries) {
  std::vector<std::string> env;
  // Entries without '=' are not passed on; they only remove the inherited entry.
  for (const std::string& entry : entries)
    if (entry.find('=') != std::string::npos) env.push_back(entry);
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : entries) replaced = replaced || NameOf(mine) == NameOf(entry);
    if (!replaced) env.push_back(entry);
  }
  std::vector<char*> envp;
  // These pointers point into env and all, which must outlive the posix_spawn call.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = ZONBREL_PATH;
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

void EndPlayer(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // Polls every 10 ms: 2000 polls, about 20 s, before SIGKILL.
  for (int waited = 0; waited < 20000; waited += 10) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}
