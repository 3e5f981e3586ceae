// File-change notifications: SHChangeNotifyRegister asks for WM_FILECHANGEINFO about a device
// folder (and, when recursive, everything below it). One thread of the process watches the host
// folders behind the registrations with inotify (or, with no inotify instance left, looks at them
// every 200 ms) and turns what it sees into the shell's events:
// a file or folder made, deleted, renamed (the two halves of a move put together), written or
// changed in its attributes; and a storage card's folder appearing or going away (the card
// inserted or removed). Each registration whose mask and folder match gets its own record, which
// its window frees with SHChangeNotifyFree. SHChangeNotify raises an event by hand.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "aygshell/shell_state.h"
#include "device/device.h"
#include "device/paths.h"
#include "device/profile.h"
#include "device/text.h"

namespace zb::shell {
namespace {

struct Registration {
  HWND hwnd = nullptr;
  DWORD mask = 0;
  std::u16string folder;  // device path, normal form; "\" for the whole device
  bool recursive = false;
  unsigned generation = zb::device::Generation();  // the device it was made on
};

struct Event {
  Event() = default;
  Event(long event, std::u16string first, std::u16string second = {})
      : id(static_cast<LONG>(event)), item1(std::move(first)), item2(std::move(second)) {}
  LONG id = 0;
  std::u16string item1, item2;
};

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;

class Watcher {
 public:
  static Watcher& Instance() {
    static Watcher* watcher = new Watcher;
    return *watcher;
  }

  bool Add(const Registration& r) {
    std::lock_guard lock(mutex_);
    if (!Start()) return false;
    // While the watches stand for this device's registrations, the new one adds only the folders
    // they do not cover: each list the player makes at its start registers, and walking every
    // watched tree again for each was most of what the start spent listing folders.
    const bool extends = !polling_ && !registrations_.empty() &&
                         std::all_of(registrations_.begin(), registrations_.end(),
                                     [&](const Registration& other) { return other.generation == r.generation; });
    const std::vector<Folder> before = extends ? Folders() : std::vector<Folder>{};
    registrations_.push_back(r);
    if (!extends) {
      Rewatch();
    } else {
      for (const Folder& folder : FoldersOf(r)) {
        if (std::none_of(before.begin(), before.end(), [&](const Folder& by) { return Covers(by, folder); }))
          Watch(folder.first, kEvents, folder.second);
      }
    }
    // Armed once the device's paths have been reached, so that it runs before their destructors.
    static const bool armed = std::atexit([] { Instance().StopAtExit(); }) == 0;
    (void)armed;
    return true;
  }

  // The process is ending: the device's paths this thread turns events into are about to go, so
  // it takes no more events (one in hand is finished first, under the lock).
  void StopAtExit() {
    std::lock_guard lock(mutex_);
    exiting_ = true;
  }

  bool Remove(HWND hwnd) {
    std::lock_guard lock(mutex_);
    const auto going = std::stable_partition(registrations_.begin(), registrations_.end(),
                                             [&](const Registration& r) { return r.hwnd != hwnd; });
    const std::vector<Registration> gone(going, registrations_.end());
    registrations_.erase(going, registrations_.end());
    Unwatch(gone);
    return !gone.empty();
  }

  void Raise(const Event& e) {
    std::lock_guard lock(mutex_);
    Deliver(e);
  }

 private:
  // With no inotify instance left for this user (they are shared by every program on the
  // machine), the folders are looked at every kPollMs instead and compared with the last look.
  bool Start() {
    if (fd_ >= 0 || polling_) return true;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
      zb::device::DebugLog(std::string("file-change notifications: no inotify instance (") + std::strerror(errno) +
                           "); the watched folders are looked at every " + std::to_string(kPollMs) + " ms\n");
      polling_ = true;
      std::thread([this] { Poll(); }).detach();
      return true;
    }
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) return false;
    std::thread([this] { Run(); }).detach();
    return true;
  }

  // Watches again what the registrations need: their folders (and, for recursive ones, every
  // folder below) and the folders that hold the storage cards.
  void Rewatch() {
    if (polling_) {
      last_ = LookNow();
      return;
    }
    for (auto& [wd, host] : watched_) inotify_rm_watch(fd_, wd);
    watched_.clear();
    cards_.clear();
    for (const auto& [host, deep] : Folders()) Watch(host, kEvents, deep);
    if (registrations_.empty()) return;
    for (const zb::device::StorageCard& card : zb::device::CurrentProfile()->storageCards) {
      if (card.host.empty()) continue;
      const std::filesystem::path parent = card.host.parent_path();
      const int wd = inotify_add_watch(fd_, parent.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
      if (wd >= 0) {
        if (!watched_.count(wd)) watched_[wd] = parent;
        cards_[wd].push_back({card.host.filename().string(), u"\\" + card.name});
      }
    }
  }

  // A host folder, with whether everything below it counts too.
  using Folder = std::pair<std::filesystem::path, bool>;

  // Registrations went: what the rest no longer need is let go, and nothing is walked (the
  // watches standing were made by walks, and a folder that came since was watched as it came).
  // The player lets go of several at its close, each of a tree of thousands of songs, most of
  // them covered by another: then every watch is still needed, and none is looked at.
  void Unwatch(const std::vector<Registration>& gone) {
    const std::vector<Folder> kept = Folders();
    const auto covered = [&](const Folder& folder) {
      return std::any_of(kept.begin(), kept.end(), [&](const Folder& by) { return Covers(by, folder); });
    };
    const bool allCovered = std::all_of(gone.begin(), gone.end(), [&](const Registration& r) {
      const std::vector<Folder> folders = FoldersOf(r);
      return std::all_of(folders.begin(), folders.end(), covered);
    });
    if (!registrations_.empty() && allCovered) return;
    const auto needed = [&](const std::filesystem::path& folder) { return covered({folder, false}); };
    if (polling_) {
      std::erase_if(last_.entries, [&](const auto& entry) { return !needed(entry.first.parent_path()); });
      if (registrations_.empty()) last_.cardsIn.clear();
      return;
    }
    if (registrations_.empty()) cards_.clear();
    for (auto it = watched_.begin(); it != watched_.end();) {
      if (cards_.count(it->first) || needed(it->second)) {
        ++it;
        continue;
      }
      inotify_rm_watch(fd_, it->first);
      it = watched_.erase(it);
    }
  }

  // Whether watching `by` watches `folder` already: the same folder, or one the walk below `by`
  // reaches (it follows no link).
  static bool Covers(const Folder& by, const Folder& folder) {
    if (by.first == folder.first) return by.second || !folder.second;
    if (!by.second || !zb::device::IsWithin(folder.first, by.first)) return false;
    std::error_code ec;
    for (std::filesystem::path p = folder.first; p != by.first && p.has_relative_path(); p = p.parent_path())
      if (std::filesystem::is_symlink(p, ec)) return false;
    return true;
  }

  // The host folders one registration covers. A card is mounted from a folder of its own,
  // outside the device folder: a recursive registration that covers it takes it in as well.
  static std::vector<Folder> FoldersOf(const Registration& r) {
    std::vector<Folder> folders;
    auto host = zb::device::ToHost(r.folder);
    if (!host) return folders;
    folders.emplace_back(*host, r.recursive);
    if (!r.recursive) return folders;
    for (const zb::device::StorageCard& card : zb::device::CurrentProfile()->storageCards) {
      std::error_code ec;
      if (!card.host.empty() && Inside(r, u"\\" + card.name) && std::filesystem::is_directory(card.host, ec))
        folders.emplace_back(card.host, true);
    }
    return folders;
  }

  // The host folders the registrations cover, each once: one covered by another is left out, so
  // that no tree is walked twice.
  std::vector<Folder> Folders() const {
    std::vector<Folder> folders;
    for (const Registration& r : registrations_) {
      for (const Folder& folder : FoldersOf(r)) {
        if (std::any_of(folders.begin(), folders.end(), [&](const Folder& by) { return Covers(by, folder); })) continue;
        std::erase_if(folders, [&](const Folder& covered) { return Covers(folder, covered); });
        folders.push_back(folder);
      }
    }
    return folders;
  }

  // The device's own state (its registry, its log) is no folder of the device: every settings
  // write would wake this thread for news nobody may be told.
  static bool IsStateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::equivalent(folder, zb::device::StateFolder(), ec);
  }

  void Watch(const std::filesystem::path& folder, uint32_t events, bool deep) {
    if (IsStateFolder(folder)) return;
    const int wd = inotify_add_watch(fd_, folder.c_str(), events);
    if (wd < 0) return;
    watched_[wd] = folder;
    if (!deep) return;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) Watch(it->path(), events, true);
    }
  }

  // What a look at the watched folders found: every entry below them, and which cards are in.
  struct Entry {
    bool folder = false;
    std::filesystem::file_time_type modified;
    uintmax_t size = 0;
    bool operator==(const Entry&) const = default;
  };
  struct Look {
    std::map<std::filesystem::path, Entry> entries;
    std::map<std::filesystem::path, std::u16string> cardsIn;  // host folder, device path
  };

  Look LookNow() const {
    Look look;
    for (const auto& [host, deep] : Folders()) List(host, deep, look.entries);
    if (registrations_.empty()) return look;
    for (const zb::device::StorageCard& card : zb::device::CurrentProfile()->storageCards) {
      std::error_code ec;
      if (!card.host.empty() && std::filesystem::is_directory(card.host, ec)) look.cardsIn[card.host] = u"\\" + card.name;
    }
    return look;
  }

  static void List(const std::filesystem::path& folder, bool deep, std::map<std::filesystem::path, Entry>& out) {
    if (IsStateFolder(folder)) return;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      std::error_code statError;
      Entry e;
      e.folder = it->is_directory(statError) && !it->is_symlink(statError);
      e.modified = it->last_write_time(statError);
      if (!e.folder) e.size = it->file_size(statError);
      if (out.emplace(it->path(), e).second && e.folder && deep) List(it->path(), true, out);
    }
  }

  // Looks again every kPollMs and tells what differs from the last look: a card that came or
  // went (and nothing of what it holds), then what was made (a folder before what is in it) or
  // written, then what went (what was in a folder before the folder). A move shows as the new
  // name made and the old one gone.
  void Poll() {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      std::lock_guard lock(mutex_);
      if (exiting_) return;
      Look now = LookNow();
      std::vector<std::filesystem::path> movedCards;
      for (const auto& [host, device] : now.cardsIn) {
        if (last_.cardsIn.count(host)) continue;
        movedCards.push_back(host);
        Deliver(Event{SHCNE_DRIVEADD, device});
        Deliver(Event{SHCNE_MEDIAINSERTED, device});
      }
      for (const auto& [host, device] : last_.cardsIn) {
        if (now.cardsIn.count(host)) continue;
        movedCards.push_back(host);
        Deliver(Event{SHCNE_DRIVEREMOVED, device});
        Deliver(Event{SHCNE_MEDIAREMOVED, device});
      }
      auto onMovedCard = [&](const std::filesystem::path& path) {
        return std::any_of(movedCards.begin(), movedCards.end(),
                           [&](const std::filesystem::path& card) { return zb::device::IsWithin(path, card); });
      };
      for (const auto& [path, entry] : now.entries) {
        auto before = last_.entries.find(path);
        if (before != last_.entries.end() && before->second.folder == entry.folder) {
          if (!entry.folder && !(before->second == entry)) Tell(SHCNE_UPDATEITEM, path);
          continue;
        }
        if (onMovedCard(path)) continue;
        if (before != last_.entries.end()) Tell(before->second.folder ? SHCNE_RMDIR : SHCNE_DELETE, path);
        Tell(entry.folder ? SHCNE_MKDIR : SHCNE_CREATE, path);
      }
      for (auto it = last_.entries.rbegin(); it != last_.entries.rend(); ++it) {
        if (now.entries.count(it->first) || onMovedCard(it->first)) continue;
        Tell(it->second.folder ? SHCNE_RMDIR : SHCNE_DELETE, it->first);
      }
      last_ = std::move(now);
    }
  }

  void Tell(LONG id, const std::filesystem::path& host) {
    if (auto path = zb::device::ToDevice(host)) Deliver(Event{id, *path});
  }

  // The two halves of a move come one after the other, but may fall into different reads: a
  // lone first half waits a moment for its second before it counts as a deletion.
  void Run() {
    std::vector<char> buffer(64 * 1024);
    std::optional<Event> pendingMove;
    uint32_t pendingCookie = 0;
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
      const int ready = poll(fds, 2, pendingMove ? 100 : -1);
      if (ready == 0 && pendingMove) {
        std::lock_guard lock(mutex_);
        if (exiting_) return;
        Deliver(*pendingMove);
        pendingMove.reset();
        continue;
      }
      const ssize_t n = ready > 0 ? read(fd_, buffer.data(), buffer.size()) : -1;
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      if (exiting_) return;
      if (!DropOtherDevices()) {
        pendingMove.reset();
        continue;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        Take(*e, &pendingMove, &pendingCookie);
      }
    }
  }

  std::optional<std::u16string> DevicePath(int wd, const char* name) {
    auto it = watched_.find(wd);
    if (it == watched_.end()) return std::nullopt;
    return zb::device::ToDevice(name && *name ? it->second / name : it->second);
  }

  void Take(const inotify_event& e, std::optional<Event>* pendingMove, uint32_t* pendingCookie) {
    const bool folder = (e.mask & IN_ISDIR) != 0;
    // A storage card's own folder coming or going.
    if (auto cards = cards_.find(e.wd); cards != cards_.end() && e.len) {
      for (const auto& [hostName, devicePath] : cards->second) {
        if (hostName != e.name) continue;
        const bool arrived = e.mask & (IN_CREATE | IN_MOVED_TO);
        const std::u16string card = devicePath;  // Rewatch remakes the table it lies in
        // The card's folders are watched (or no longer) before anyone is told, so that a file
        // written on the card as soon as the news arrives is heard.
        Rewatch();
        Deliver(Event{arrived ? SHCNE_DRIVEADD : SHCNE_DRIVEREMOVED, card});
        Deliver(Event{arrived ? SHCNE_MEDIAINSERTED : SHCNE_MEDIAREMOVED, card});
        return;
      }
    }
    auto path = DevicePath(e.wd, e.len ? e.name : nullptr);
    if (!path) return;
    if (e.mask & IN_MOVED_FROM) {
      if (*pendingMove) Deliver(**pendingMove);
      *pendingMove = Event{folder ? SHCNE_RMDIR : SHCNE_DELETE, *path};
      *pendingCookie = e.cookie;
      return;
    }
    if (e.mask & IN_MOVED_TO) {
      if (*pendingMove && *pendingCookie == e.cookie) {
        if (folder) WatchNew(e.wd, e.name);
        Deliver(Event{folder ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM, (*pendingMove)->item1, *path});
        pendingMove->reset();
      } else {
        if (folder) WatchNew(e.wd, e.name);
        Deliver(Event{folder ? SHCNE_MKDIR : SHCNE_CREATE, *path});
      }
      return;
    }
    if (e.mask & IN_CREATE) {
      // Watched before anyone is told, so that what the news makes them do inside is seen.
      if (folder) WatchNew(e.wd, e.name);
      Deliver(Event{folder ? SHCNE_MKDIR : SHCNE_CREATE, *path});
    } else if (e.mask & IN_DELETE) {
      Deliver(Event{folder ? SHCNE_RMDIR : SHCNE_DELETE, *path});
    } else if (e.mask & IN_CLOSE_WRITE) {
      Deliver(Event{SHCNE_UPDATEITEM, *path});
    } else if (e.mask & IN_ATTRIB) {
      Deliver(Event{SHCNE_ATTRIBUTES, *path});
    }
  }

  // A folder that appeared inside a watched one is watched too when a recursive registration
  // covers it.
  void WatchNew(int wd, const char* name) {
    auto it = watched_.find(wd);
    if (it == watched_.end()) return;
    auto path = zb::device::ToDevice(it->second / name);
    if (!path) return;
    for (const Registration& r : registrations_) {
      if (r.recursive && Inside(r, *path)) {
        Watch(it->second / name, kEvents, true);
        return;
      }
    }
  }

  static bool Inside(const Registration& r, const std::u16string& path) {
    if (path.empty()) return false;
    if (r.folder == u"\\") return r.recursive || path.find(u'\\', 1) == std::u16string::npos;
    if (path.size() < r.folder.size() || !EqualNoCase(std::u16string_view(path).substr(0, r.folder.size()), r.folder))
      return false;
    if (path.size() == r.folder.size()) return true;  // the folder itself
    if (path[r.folder.size()] != u'\\') return false;
    return r.recursive || path.find(u'\\', r.folder.size() + 1) == std::u16string::npos;
  }

  // Registrations made on another device than the one in use (a test switches devices) go: their
  // windows are of that device, and its news is nobody's to be told. Whether any is left.
  bool DropOtherDevices() {
    const unsigned now = zb::device::Generation();
    std::erase_if(registrations_, [now](const Registration& r) { return r.generation != now; });
    return !registrations_.empty();
  }

  void Deliver(const Event& e) {
    if (!DropOtherDevices()) return;
    for (const Registration& r : registrations_) {
      if (!(r.mask & e.id)) continue;
      if (!Inside(r, e.item1) && !(e.item2.size() && Inside(r, e.item2))) continue;
      FILECHANGENOTIFY* record = MakeRecord(e);
      // A window whose queue is full never gets the notice, so it is not the window's to free.
      if (!PostMessageW(r.hwnd, WM_FILECHANGEINFO, 0, reinterpret_cast<LPARAM>(record))) SHChangeNotifyFree(record);
    }
  }

  // One block: the record and both paths after it.
  static FILECHANGENOTIFY* MakeRecord(const Event& e) {
    const size_t bytes = sizeof(FILECHANGENOTIFY) + (e.item1.size() + 1 + e.item2.size() + 1) * sizeof(char16_t);
    auto* record = static_cast<FILECHANGENOTIFY*>(::operator new(bytes));
    std::memset(record, 0, bytes);
    auto* text = reinterpret_cast<char16_t*>(record + 1);
    std::copy(e.item1.begin(), e.item1.end(), text);
    char16_t* second = text + e.item1.size() + 1;
    std::copy(e.item2.begin(), e.item2.end(), second);
    record->dwRefCount = 1;
    FILECHANGEINFO& info = record->fci;
    info.cbSize = sizeof(FILECHANGEINFO);
    info.wEventId = e.id;
    info.uFlags = SHCNF_PATH;
    info.dwItem1 = reinterpret_cast<ULONG_PTR>(text);
    info.dwItem2 = e.item2.empty() ? 0 : reinterpret_cast<ULONG_PTR>(second);
    const std::u16string& subject = e.item2.empty() ? e.item1 : e.item2;
    WIN32_FIND_DATAW data{};
    HANDLE found = FindFirstFileW(subject.c_str(), &data);
    if (found != INVALID_HANDLE_VALUE) {
      FindClose(found);
      info.dwAttributes = data.dwFileAttributes;
      info.ftModified = data.ftLastWriteTime;
      info.nFileSize = data.nFileSizeLow;
    }
    return record;
  }

  static constexpr int kPollMs = 200;

  std::recursive_mutex mutex_;
  int fd_ = -1, wake_ = -1;
  bool polling_ = false;
  Look last_;  // what the last look found, when looking is how changes are found
  bool exiting_ = false;
  std::vector<Registration> registrations_;
  std::map<int, std::filesystem::path> watched_;
  std::map<int, std::vector<std::pair<std::string, std::u16string>>> cards_;  // host name, device path
};

}  // namespace
}  // namespace zb::shell

using namespace zb::shell;

extern "C" BOOL SHChangeNotifyRegister(HWND hwnd, SHCHANGENOTIFYENTRY* entry) {
  if (!IsWindow(hwnd) || !entry) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Registration r;
  r.hwnd = hwnd;
  r.mask = entry->dwEventMask;
  r.folder = entry->pszWatchDir && entry->pszWatchDir[0] ? zb::device::NormalizePath(entry->pszWatchDir) : u"\\";
  r.recursive = entry->fRecursive != FALSE;
  if (!Watcher::Instance().Add(r)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL SHChangeNotifyDeregister(HWND hwnd) { return Watcher::Instance().Remove(hwnd) ? TRUE : FALSE; }

extern "C" void SHChangeNotifyFree(FILECHANGENOTIFY* notify) {
  if (notify && --notify->dwRefCount == 0) ::operator delete(notify);
}

extern "C" void SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2) {
  if ((flags & 0xFF) != SHCNF_PATH || !item1) return;  // paths are what this shell knows
  Event e;
  e.id = eventId;
  e.item1 = zb::device::NormalizePath(static_cast<LPCWSTR>(item1));
  if (item2) e.item2 = zb::device::NormalizePath(static_cast<LPCWSTR>(item2));
  Watcher::Instance().Raise(e);
}
