// The device folder and its debug log. Everything else about the device hangs off Root().
#include "device/device.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace zb::device {
namespace {

std::mutex g_lock;
std::filesystem::path g_root;
std::atomic<unsigned> g_generation{1};

std::filesystem::path DefaultRoot() {
  if (const char* env = std::getenv("ZONBREL_DEVICE"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "zonbrel" / "device";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "zonbrel" / "device";
}

// The folders a device has from its first start: the user's documents (where files are saved
// unless the user says otherwise), the programs', the temporary files', the system's and the
// programs' data.
constexpr const char* kFirstFolders[] = {"My Documents", "Program Files", "Temp", "Windows", "Application Data"};

void Create(const std::filesystem::path& root) {
  std::error_code ec;
  if (std::filesystem::is_directory(root / ".zonbrel", ec)) return;
  std::filesystem::create_directories(root / ".zonbrel", ec);
  for (const char* folder : kFirstFolders) std::filesystem::create_directory(root / folder, ec);
}

}  // namespace

std::filesystem::path Root() {
  std::lock_guard lock(g_lock);
  if (g_root.empty()) {
    g_root = std::filesystem::absolute(DefaultRoot());
    Create(g_root);
  }
  return g_root;
}

std::filesystem::path StateFolder() { return Root() / ".zonbrel"; }

void UseRoot(const std::filesystem::path& root) {
  std::lock_guard lock(g_lock);
  g_root = std::filesystem::absolute(root);
  Create(g_root);
  g_generation.fetch_add(1);
}

unsigned Generation() { return g_generation.load(); }

namespace {

// The log's path as this thread last worked it out, for the device folder of that generation.
struct LogPath {
  unsigned generation = 0;
  char path[4096] = {};
};

const char* ThreadLogPath() {
  static thread_local LogPath cached;
  const unsigned now = Generation();
  if (cached.generation != now) {
    const std::string path = (StateFolder() / "debug.log").string();
    const size_t n = std::min(path.size(), sizeof cached.path - 1);
    path.copy(cached.path, n);
    cached.path[n] = 0;
    cached.generation = now;
  }
  return cached.path;
}

bool ToStderr() {
  static const bool toStderr = [] {
    const char* env = std::getenv("ZONBREL_DEBUG");
    return env && (std::string_view(env) == "stderr" || std::string_view(env) == "1");
  }();
  return toStderr;
}

}  // namespace

void PrepareDebugLog() {
  ToStderr();
  ThreadLogPath();
}

void DebugLog(std::string_view utf8) {
  const bool toStderr = ToStderr();
  // O_APPEND keeps lines of several processes whole.
  int fd = ::open(ThreadLogPath(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ssize_t n = ::write(fd, utf8.data(), utf8.size());
    (void)n;
    ::close(fd);
  }
  if (toStderr) {
    ssize_t n = ::write(STDERR_FILENO, utf8.data(), utf8.size());
    (void)n;
  }
}

}  // namespace zb::device
