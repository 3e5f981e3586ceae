// Registry notifications: RegistryNotifyWindow watches one value and posts the window its
// message when the value changes and its condition holds for the new value (wParam the caller's
// word, lParam the new value for a DWORD). The registry is a file in the device's state folder
// that every change replaces, so one thread of the process waits for that with inotify and
// reads the watched values again. inotify's instances and watches are the user's, shared with
// every program on the machine: a folder it cannot watch when none are left is looked at every
// 100 ms instead, so that a watch is never refused nor deaf for want of them.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "aygshell/shell_state.h"
#include "device/device.h"

namespace zb::shell {
namespace {

constexpr int kPollMs = 100;
// With every folder watched by inotify the thread still wakes this often, so that a folder it
// could not watch, added while the thread waited, is looked at soon.
constexpr int kIdleMs = 1000;

// The registry file a folder holds, as far as telling a replaced one goes.
struct FileStamp {
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::filesystem::path& folder) {
  struct stat st;
  if (::stat((folder / "registry.txt").c_str(), &st) != 0) return {};
  const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  return {st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

struct Value {
  bool present = false;
  DWORD type = 0;
  std::vector<BYTE> bytes;
  bool operator==(const Value&) const = default;
  DWORD Dword() const {
    DWORD d = 0;
    if (type == REG_DWORD && bytes.size() >= sizeof d) std::copy_n(bytes.data(), sizeof d, reinterpret_cast<BYTE*>(&d));
    return d;
  }
  std::u16string Text() const {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return u"";
    std::u16string t(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / sizeof(char16_t));
    while (!t.empty() && t.back() == 0) t.pop_back();
    return t;
  }
};

struct Watch {
  HKEY root = nullptr;
  std::u16string key, value;
  HWND hwnd = nullptr;
  UINT message = 0;
  DWORD userData = 0;
  bool hasCondition = false;
  NOTIFICATIONCONDITION condition{};
  std::u16string target;  // a string condition's text, kept
  Value last;
  unsigned generation = zb::device::Generation();  // the device it was made on
};

Value Read(const Watch& w) {
  Value v;
  HKEY key = nullptr;
  if (RegOpenKeyExW(w.root, w.key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
  DWORD size = 0;
  if (RegQueryValueExW(key, w.value.empty() ? nullptr : w.value.c_str(), nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
    v.bytes.resize(size);
    if (RegQueryValueExW(key, w.value.empty() ? nullptr : w.value.c_str(), nullptr, &v.type, v.bytes.data(), &size) ==
        ERROR_SUCCESS) {
      v.present = true;
      v.bytes.resize(size);
    }
  }
  RegCloseKey(key);
  return v;
}

bool Holds(const Watch& w, const Value& now) {
  if (!w.hasCondition) return true;
  const NOTIFICATIONCONDITION& c = w.condition;
  if (now.type == REG_DWORD || !now.present) {
    const DWORD value = now.Dword() & c.dwMask, target = c.TargetValue.dw & c.dwMask;
    switch (c.ctComparisonType) {
      case REG_CT_ANYCHANGE: return (w.last.Dword() & c.dwMask) != value || w.last.present != now.present;
      case REG_CT_EQUAL: return value == target;
      case REG_CT_NOT_EQUAL: return value != target;
      case REG_CT_GREATER: return value > target;
      case REG_CT_GREATER_OR_EQUAL: return value >= target;
      case REG_CT_LESS: return value < target;
      case REG_CT_LESS_OR_EQUAL: return value <= target;
      default: return false;
    }
  }
  const std::u16string text = now.Text();
  switch (c.ctComparisonType) {
    case REG_CT_ANYCHANGE: return true;
    case REG_CT_EQUAL: return text == w.target;
    case REG_CT_NOT_EQUAL: return text != w.target;
    case REG_CT_CONTAINS: return text.find(w.target) != std::u16string::npos;
    case REG_CT_STARTS_WITH: return text.starts_with(w.target);
    case REG_CT_ENDS_WITH: return text.ends_with(w.target);
    default: return false;
  }
}

class Watcher {
 public:
  static Watcher& Instance() {
    static Watcher* watcher = new Watcher;
    return *watcher;
  }

  HREGNOTIFY Add(std::unique_ptr<Watch> w) {
    std::lock_guard lock(mutex_);
    Start();
    w->last = Read(*w);
    auto handle = reinterpret_cast<HREGNOTIFY>(++next_);
    watches_[handle] = std::move(w);
    // Armed once the registry has been read, so that it runs before the registry's destructors.
    static const bool armed = std::atexit([] { Instance().StopAtExit(); }) == 0;
    (void)armed;
    return handle;
  }

  // The process is ending: the registry this thread reads is about to go, so it reads no more
  // (a check in hand is finished first, under the lock).
  void StopAtExit() {
    std::lock_guard lock(mutex_);
    exiting_ = true;
  }

  bool Remove(HREGNOTIFY handle) {
    std::lock_guard lock(mutex_);
    return watches_.erase(handle) > 0;
  }

  // Reads every watched value again and tells the windows whose value changed. A watch made on
  // another device than the one in use (a test switches devices), or whose window is gone, is
  // dropped unread: nobody is left to tell, and its window and values are of that other device,
  // which this thread is not to touch.
  void Check() {
    std::lock_guard lock(mutex_);
    if (exiting_) return;
    std::erase_if(watches_, [now = zb::device::Generation()](const auto& entry) {
      return entry.second->generation != now || !IsWindow(entry.second->hwnd);
    });
    for (auto& [handle, w] : watches_) {
      Value now = Read(*w);
      if (now == w->last) continue;
      const bool holds = Holds(*w, now);
      w->last = now;
      if (holds) PostMessageW(w->hwnd, w->message, w->userData, now.type == REG_DWORD ? now.Dword() : 0);
    }
  }

 private:
  struct Folder {
    bool watched = false;  // by inotify; otherwise its registry file is looked at every kPollMs
    FileStamp seen;
  };

  // Watches the state folder of the device in use (a test may switch devices), with inotify when
  // an instance and a watch can be had.
  void Start() {
    if (!started_) {
      started_ = true;
      fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd_ < 0) noInotify_ = std::strerror(errno);
      std::thread([this] { Run(); }).detach();
    }
    const std::filesystem::path folder = zb::device::StateFolder();
    auto [it, added] = folders_.try_emplace(folder);
    if (!added) return;
    it->second.watched = fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) >= 0;
    if (it->second.watched) return;
    const std::string why = fd_ < 0 ? noInotify_ : std::strerror(errno);
    // Taken before the watched values are read, so that a change made after the reading shows.
    it->second.seen = StampOf(folder);
    zb::device::DebugLog("registry notifications: inotify cannot watch " + folder.string() + " (" + why +
                         "); it is looked at every " + std::to_string(kPollMs) + " ms\n");
  }

  // fd_ is set before this thread starts and never again.
  void Run() {
    std::vector<char> buffer(16 * 1024);
    for (;;) {
      bool changed = false;
      if (fd_ >= 0) {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, Polling() ? kPollMs : kIdleMs) > 0) changed = RegistryEvents(buffer);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      }
      if (PolledFileReplaced()) changed = true;
      if (changed) Check();
    }
  }

  // Reads what inotify queued; true when the registry file was replaced or news was lost.
  bool RegistryEvents(std::vector<char>& buffer) {
    bool registry = false;
    for (;;) {
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n <= 0) return registry;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if ((e->mask & IN_Q_OVERFLOW) || (e->len && std::string(e->name) == "registry.txt")) registry = true;
      }
    }
  }

  bool Polling() {
    std::lock_guard lock(mutex_);
    return std::any_of(folders_.begin(), folders_.end(), [](const auto& f) { return !f.second.watched; });
  }

  // Whether a folder inotify does not watch holds another registry file than at the last look.
  bool PolledFileReplaced() {
    std::lock_guard lock(mutex_);
    bool replaced = false;
    for (auto& [path, folder] : folders_) {
      if (folder.watched) continue;
      const FileStamp now = StampOf(path);
      if (now == folder.seen) continue;
      folder.seen = now;
      replaced = true;
    }
    return replaced;
  }

  std::mutex mutex_;
  bool started_ = false;
  int fd_ = -1;
  std::string noInotify_;  // why there is no instance
  bool exiting_ = false;
  std::map<std::filesystem::path, Folder> folders_;
  uintptr_t next_ = 0;
  std::map<HREGNOTIFY, std::unique_ptr<Watch>> watches_;
};

}  // namespace
}  // namespace zb::shell

using namespace zb::shell;

extern "C" HRESULT RegistryNotifyWindow(HKEY root, LPCWSTR subKey, LPCWSTR valueName, HWND hwnd, UINT message, DWORD userData,
                                        NOTIFICATIONCONDITION* condition, HREGNOTIFY* notify) {
  if (!notify || !IsWindow(hwnd)) return E_INVALIDARG;
  auto w = std::make_unique<Watch>();
  w->root = root;
  w->key = subKey ? subKey : u"";
  w->value = valueName ? valueName : u"";
  w->hwnd = hwnd;
  w->message = message;
  w->userData = userData;
  if (condition) {
    w->hasCondition = true;
    w->condition = *condition;
    if (condition->ctComparisonType >= REG_CT_CONTAINS && condition->ctComparisonType <= REG_CT_ENDS_WITH &&
        condition->TargetValue.psz) {
      w->target = condition->TargetValue.psz;
    }
  }
  *notify = Watcher::Instance().Add(std::move(w));
  return *notify ? S_OK : E_FAIL;
}

extern "C" HRESULT RegistryCloseNotification(HREGNOTIFY notify) {
  return Watcher::Instance().Remove(notify) ? S_OK : E_INVALIDARG;
}

extern "C" HRESULT RegistryGetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD* data) {
  if (!data) return E_INVALIDARG;
  HKEY key = nullptr;
  LONG r = RegOpenKeyExW(root, subKey ? subKey : u"", 0, KEY_READ, &key);
  if (r != ERROR_SUCCESS) return HRESULT_FROM_WIN32(r);
  DWORD type = 0, size = sizeof *data;
  r = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return HRESULT_FROM_WIN32(r);
  return type == REG_DWORD ? S_OK : E_UNEXPECTED;
}
