// The small store (see small_store.h): a tmpfs in a mount namespace of the test process's own.
#include "testing/small_store.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace zb::testing {
namespace {

constexpr const char* kFiller = ".filler";

size_t Threads() {
  size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

bool WriteText(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// A mount namespace of this thread's own: as root directly (the other threads of the process stay
// where they are), else inside a user namespace of its own where this user is root, which needs a
// process of one thread. Empty, or why it could not be had.
std::string OwnMountNamespace() {
  if (::unshare(CLONE_NEWNS) == 0) return {};
  if (const size_t n = Threads(); n != 1) return "the test process runs " + std::to_string(n) + " threads";
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("no namespace of its own: ") + std::strerror(errno);
  if (!WriteText("/proc/self/setgroups", "deny") || !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return "cannot map the user into its namespace";
  return {};
}

}  // namespace

SmallStore::SmallStore(size_t bytes) {
  previousNamespace_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
  if (why_ = OwnMountNamespace(); !why_.empty()) return;
  // Nothing mounted from here on reaches the host's namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why_ = std::string("cannot make the mounts private: ") + std::strerror(errno);
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "zbstore-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    why_ = "cannot make the store's folder";
    return;
  }
  root_ = pattern;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("zbstore", root_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
  if (const char* tmp = std::getenv("TMPDIR")) {
    hadTmp_ = true;
    previousTmp_ = tmp;
  }
  setenv("TMPDIR", root_.c_str(), 1);
}

SmallStore::~SmallStore() {
  if (mounted_) {
    if (hadTmp_) {
      setenv("TMPDIR", previousTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    ::umount2(root_.c_str(), MNT_DETACH);
    ::rmdir(root_.c_str());
  }
  // The next test of the process sees the mounts as they were (a user namespace is not left).
  if (previousNamespace_ >= 0) {
    ::setns(previousNamespace_, CLONE_NEWNS);
    ::close(previousNamespace_);
  }
}

size_t SmallStore::FreeBytes() const {
  struct statvfs st {};
  if (!mounted_ || ::statvfs(root_.c_str(), &st) != 0) return 0;
  return static_cast<size_t>(st.f_bavail) * st.f_frsize;
}

void SmallStore::Fill(size_t leave) {
  if (!mounted_) return;
  const int fd = ::open((root_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'x');
  for (size_t size = block.size(); size > 0; size /= 2) {
    while ((leave == 0 || FreeBytes() >= leave + size) && ::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  ::close(fd);
}

void SmallStore::Free() {
  if (mounted_) ::unlink((root_ / kFiller).c_str());
}

}  // namespace zb::testing
