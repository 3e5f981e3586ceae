// The device folder and its debug log. Everything else about the device hangs off Root().
#include "device/device.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

#include "device/shared_lock_wait.h"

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

// The log's path, and the one its older half is moved to, as this thread last worked them out for
// the device folder of that generation.
struct LogPath {
  unsigned generation = 0;
  char path[4096] = {};
  char older[4096] = {};
};

void CopyPath(const std::filesystem::path& from, char (&to)[4096]) {
  const std::string path = from.string();
  const size_t n = std::min(path.size(), sizeof to - 1);
  path.copy(to, n);
  to[n] = 0;
}

const LogPath& ThreadLogPath() {
  static thread_local LogPath cached;
  const unsigned now = Generation();
  if (cached.generation != now) {
    CopyPath(StateFolder() / "debug.log", cached.path);
    CopyPath(StateFolder() / "debug.log.old", cached.older);
    cached.generation = now;
  }
  return cached;
}

// The log takes at most this much of the device's store, with its older half beside it: whatever
// writes to it, and however often, the user's own files keep their room.
constexpr off_t kMostLogBytes = 256 * 1024;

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
  (void)ThreadLogPath();
}

void DebugLog(std::string_view utf8) {
  const bool toStderr = ToStderr();
  const LogPath& log = ThreadLogPath();
  // The size is looked at and the line appended under the log's lock, so that writers of several
  // threads and processes never take it past its bound between the look and the write. A writer
  // that waited while another moved the full log away opens the fresh one and looks again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(log.path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) break;
    struct stat now {}, named {};
    int locked = 0;
    {
      SharedLockWait waiting;
      locked = ::flock(fd, LOCK_EX);
    }
    if (locked != 0 || ::fstat(fd, &now) != 0) {
      ::close(fd);
      break;
    }
    if (::stat(log.path, &named) != 0 || named.st_ino != now.st_ino || named.st_dev != now.st_dev) {
      ::close(fd);
      continue;
    }
    // A full log becomes the older half (the one before goes); the line goes to a fresh one.
    if (now.st_size > 0 && now.st_size + static_cast<off_t>(utf8.size()) > kMostLogBytes) {
      ::rename(log.path, log.older);
      ::close(fd);
      continue;
    }
    ssize_t n = ::write(fd, utf8.data(), utf8.size());
    (void)n;
    ::close(fd);
    break;
  }
  if (toStderr) {
    ssize_t n = ::write(STDERR_FILENO, utf8.data(), utf8.size());
    (void)n;
  }
}

}  // namespace zb::device
