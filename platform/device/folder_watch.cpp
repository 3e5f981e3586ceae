// The folder stamps (see folder_watch.h). A watch stays until its folder goes or moves, and then
// so do the watches of everything below it: their paths no longer lead to them. A forked child
// starts over with an instance of its own, since reading the parent's queue would rob it.
#include "device/folder_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zb::device {
namespace {

constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
// Watches are a per-user resource shared with every other program: a process keeps a few.
constexpr size_t kMostWatches = 4096;

thread_local int t_scopes = 0;       // FolderStampScope objects alive on this thread
thread_local bool t_newsRead = false;  // the queue was read since the outermost one began

class Watcher {
 public:
  ~Watcher() {
    if (fd_ >= 0) ::close(fd_);
  }

  // In a forked child: lets go of the copy of the parent's instance, without the lock.
  void LeaveInChild() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  uint64_t Stamp(const std::string& folder) {
    std::lock_guard hold(lock_);
    if (!Start()) return 0;
    if (t_scopes == 0 || !t_newsRead) {
      Drain();
      t_newsRead = t_scopes > 0;
    }
    if (auto known = byPath_.find(folder); known != byPath_.end()) return byWd_[known->second].stamp;
    if (byPath_.size() >= kMostWatches) return 0;
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEntryEvents | kSelfEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0) return 0;
    Watch& watch = byWd_[wd];  // a folder reached by a second path shares the first one's watch
    if (watch.paths.empty()) watch.stamp = next_++;
    watch.paths.push_back(folder);
    byPath_[folder] = wd;
    return watch.stamp;
  }

 private:
  struct Watch {
    std::vector<std::string> paths;
    uint64_t stamp = 0;
  };

  bool Start() {
    if (fd_ < 0 && !unavailable_) {
      fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      unavailable_ = fd_ < 0;  // without an instance, every answer is 0 and the caches stand aside
    }
    return fd_ >= 0;
  }

  void Drain() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        Take(*event);
      }
    }
  }

  void Take(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      ForgetAll();  // news was lost: nothing known stands
      return;
    }
    auto it = byWd_.find(event.wd);
    if (it == byWd_.end()) return;
    if (event.mask & IN_IGNORED) {
      for (const std::string& path : it->second.paths) byPath_.erase(path);
      byWd_.erase(it);
      return;
    }
    const std::vector<std::string> paths = it->second.paths;
    if (event.mask & kSelfEvents) {
      for (const std::string& path : paths) Forget(path);
      return;
    }
    it->second.stamp = next_++;
    // A folder that left takes its watched subfolders' paths with it.
    if ((event.mask & IN_ISDIR) && (event.mask & (IN_DELETE | IN_MOVED_FROM)) && event.len) {
      for (const std::string& path : paths) Forget(path + "/" + event.name);
    }
  }

  // Drops the watches of a folder and of everything below it.
  void Forget(const std::string& folder) {
    std::vector<std::pair<std::string, int>> gone;
    for (auto it = byPath_.lower_bound(folder); it != byPath_.end(); ++it) {
      const std::string& path = it->first;
      if (path.compare(0, folder.size(), folder) != 0) break;
      if (path.size() == folder.size() || path[folder.size()] == '/') gone.emplace_back(path, it->second);
    }
    for (const auto& [path, wd] : gone) {
      byPath_.erase(path);
      auto watch = byWd_.find(wd);
      if (watch == byWd_.end()) continue;
      std::erase(watch->second.paths, path);
      if (!watch->second.paths.empty()) continue;
      ::inotify_rm_watch(fd_, wd);
      byWd_.erase(watch);
    }
  }

  void ForgetAll() {
    for (const auto& [wd, watch] : byWd_) ::inotify_rm_watch(fd_, wd);
    byWd_.clear();
    byPath_.clear();
  }

  std::mutex lock_;
  int fd_ = -1;
  bool unavailable_ = false;
  uint64_t next_ = 1;
  std::unordered_map<int, Watch> byWd_;
  std::map<std::string, int> byPath_;  // ordered, so a folder's subtree is one range
};

std::atomic<Watcher*> g_watcher{nullptr};

// In a forked child only the forking thread lives on, and the old watcher's lock may be held by a
// thread that is gone: the child leaves it behind (closing its copy of the instance) untouched.
void AfterForkInChild() {
  if (Watcher* old = g_watcher.exchange(nullptr)) old->LeaveInChild();  // the object itself stays behind
}

Watcher& TheWatcher() {
  static std::once_flag registered;
  std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, AfterForkInChild); });
  Watcher* watcher = g_watcher.load();
  if (watcher) return *watcher;
  auto* made = new Watcher;
  if (g_watcher.compare_exchange_strong(watcher, made)) return *made;
  delete made;
  return *watcher;
}

}  // namespace

uint64_t FolderStamp(const std::filesystem::path& folder) { return TheWatcher().Stamp(folder.string()); }

FolderStampScope::FolderStampScope() { ++t_scopes; }

FolderStampScope::~FolderStampScope() {
  if (--t_scopes == 0) t_newsRead = false;
}

void FolderStampsStale() { t_newsRead = false; }

}  // namespace zb::device
