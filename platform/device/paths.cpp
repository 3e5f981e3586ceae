// Device paths to host paths and back. Device paths are resolved component by component:
// first against the mounts (longest first), then against what exists on the host, ignoring case;
// in the program folder, the binaries' folder fills in the programs, libraries and listed data
// files it lacks.
#include "device/paths.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <winerror.h>

#include "device/device.h"
#include "device/folder_listing.h"
#include "device/folder_watch.h"
#include "device/names.h"
#include "device/profile.h"
#include "device/text.h"

namespace zb::device {
namespace {

namespace fs = std::filesystem;
using Components = std::vector<std::u16string_view>;

constexpr std::u16string_view kStateName = u".zonbrel";

// The components of a device path, with "." and ".." resolved; ".." at the root stays there.
Components Split(std::u16string_view path) {
  Components out;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view c = path.substr(start, end - start);
    if (c == u"..") {
      if (!out.empty()) out.pop_back();
    } else if (!c.empty() && c != u".") {
      out.push_back(c);
    }
    start = end + 1;
  }
  return out;
}

// How many leading components of `path` the mount covers, or 0 when it does not hold the path.
size_t Covers(const Mount& mount, const Components& path) {
  Components at = Split(mount.device);
  if (at.empty() || at.size() > path.size()) return 0;
  for (size_t i = 0; i < at.size(); ++i) {
    if (!EqualNoCase(at[i], path[i])) return 0;
  }
  return at.size();
}

// The mount holding `path` with the most components (a mount inside a mount wins), and how many
// components it covers.
std::optional<std::pair<const Mount*, size_t>> Innermost(const std::vector<Mount>& mounts, const Components& path) {
  std::optional<std::pair<const Mount*, size_t>> best;
  for (const Mount& m : mounts) {
    size_t n = Covers(m, path);
    if (n > 0 && (!best || n > best->second)) best.emplace(&m, n);
  }
  return best;
}

// The entry of `folder` called `name` (see FindFolderEntry); the state folder is never found in
// the root by another spelling.
std::optional<fs::path> FindEntry(const fs::path& folder, std::u16string_view name, bool inRoot) {
  std::optional<FolderEntry> entry = FindFolderEntry(folder, name, inRoot ? kStateName : std::u16string_view());
  return entry ? std::optional<fs::path>(entry->path) : std::nullopt;
}

// The data files the build installs beside the programs (pictures that the program and the
// Today item load) are named in this list of the binaries' folder, one a line; they need no
// run bit. Read again when the list changes.
constexpr char kProgramFilesList[] = ".program-files";

bool IsListedProgramFile(const fs::path& path) {
  static std::mutex lock;
  static fs::path folder;
  static fs::file_time_type stamp;
  static std::vector<std::string> names;
  const fs::path list = path.parent_path() / kProgramFilesList;
  std::error_code ec;
  const fs::file_time_type now = fs::last_write_time(list, ec);
  if (ec) return false;
  std::lock_guard<std::mutex> hold(lock);
  if (folder != path.parent_path() || stamp != now) {
    folder = path.parent_path();
    stamp = now;
    names.clear();
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) names.push_back(line);
  }
  return std::find(names.begin(), names.end(), path.filename().string()) != names.end();
}

// A file the binaries' folder offers the device: a program or library (a regular file the host
// may run) or a listed data file.
bool IsProgramImage(const fs::path& path) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  return (st.permissions() & fs::perms::owner_exec) != fs::perms::none || IsListedProgramFile(path);
}

// The device's own program folder: resolved through the storage cards and the device folder,
// and made when it is missing, so that the program's files always have a place of the device.
std::optional<fs::path> OwnProgramFolder(const Profile& profile, const std::vector<Mount>& cards) {
  Components at = Split(profile.programFolder);
  fs::path cur = TidyHostPath(Root());
  size_t first = 0;
  if (auto card = Innermost(cards, at)) {
    cur = card->first->host;
    first = card->second;
  } else {
    for (const StorageCard& card : profile.storageCards) {
      if (!at.empty() && EqualNoCase(card.name, at[0])) return std::nullopt;  // on a card taken out
    }
  }
  for (size_t i = first; i < at.size(); ++i) {
    std::optional<fs::path> next = FindEntry(cur, at[i], first == 0 && i == 0);
    std::error_code ec;
    if (!next) {
      next = cur / ToUtf8(HostNameOf(at[i]));
      fs::create_directory(*next, ec);
      FolderStampsStale();  // the folder it went into has a new entry
    }
    if (!fs::is_directory(*next, ec)) return std::nullopt;
    cur = *next;
  }
  return cur;
}

std::u16string Join(const Components& parts, size_t from = 0) {
  std::u16string out;
  for (size_t i = from; i < parts.size(); ++i) {
    out += u'\\';
    out += parts[i];
  }
  return out.empty() ? u"\\" : out;
}

fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return TidyHostPath(ec ? fs::absolute(path, ec) : c);
}

}  // namespace

fs::path TidyHostPath(const fs::path& path) {
  fs::path n = path.lexically_normal();
  return n.has_filename() || n == n.root_path() ? n : n.parent_path();
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
  fs::path p = TidyHostPath(path), f = TidyHostPath(folder);
  auto [fi, pi] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return fi == f.end();
}

std::u16string NormalizePath(std::u16string_view devicePath) { return Join(Split(devicePath)); }

std::u16string ProgramFolder() { return CurrentProfile()->programFolder; }

namespace {

std::vector<Mount> ResolveMounts(const Profile& profile, const std::vector<bool>& present) {
  std::vector<Mount> out;
  for (size_t i = 0; i < profile.storageCards.size(); ++i) {
    const StorageCard& card = profile.storageCards[i];
    if (present[i]) out.push_back({u"\\" + card.name, TidyHostPath(card.host), true, {}});
  }
  if (std::optional<fs::path> own = OwnProgramFolder(profile, out)) {
    Mount program{NormalizePath(profile.programFolder), *own, false, {}};
    std::error_code ec;
    if (fs::is_directory(profile.programHost, ec)) program.image = TidyHostPath(profile.programHost);
    out.push_back(std::move(program));
  }
  return out;
}

bool IsLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// The mounts as last resolved, with what tells whether they still hold: whether each card's
// folder is there, asked of the host each time, and the stamp of the program folder, which moves
// on when the folder goes or moves (0: asked of the host each time, as for a link).
struct MountSnapshot {
  std::shared_ptr<const Profile> profile;
  fs::path root;
  fs::path tidyRoot;
  std::string stateFolder;  // tidy
  std::vector<bool> present;
  std::vector<Mount> mounts;
  // Listings are kept only along paths that pass through no link: a link may change its target
  // without a word to the folders it leads to.
  bool rootIsLink = false;
  std::vector<bool> hostIsLink;  // per mount
  mutable uint64_t programStamp = 0;
};

// Whether the cards in place and the program folder are still as the snapshot has them. A card's
// folder can go without a word from the host to its own watch (a folder above it moved, its file
// system taken away), and whether a card is in is what a failed play asks: it is looked at.
bool StillHolds(const MountSnapshot& s, const std::shared_ptr<const Profile>& profile, const fs::path& root) {
  if (s.profile != profile || s.root != root || s.mounts.empty() || s.mounts.back().storageCard) return false;
  std::error_code ec;
  for (size_t i = 0; i < profile->storageCards.size(); ++i) {
    if (fs::is_directory(profile->storageCards[i].host, ec) != s.present[i]) return false;
  }
  const fs::path& program = s.mounts.back().host;
  const uint64_t now = FolderStamp(program);
  if (now != 0 && now == s.programStamp) return true;
  if (!fs::is_directory(program, ec)) return false;
  s.programStamp = now;
  return true;
}

std::shared_ptr<const MountSnapshot> Resolve(std::shared_ptr<const Profile> profile, fs::path root) {
  auto s = std::make_shared<MountSnapshot>();
  s->profile = std::move(profile);
  s->root = std::move(root);
  s->tidyRoot = TidyHostPath(s->root);
  s->stateFolder = TidyHostPath(s->root / ".zonbrel").string();
  s->rootIsLink = IsLink(s->tidyRoot);
  std::error_code ec;
  for (const StorageCard& card : s->profile->storageCards) s->present.push_back(fs::is_directory(card.host, ec));
  s->mounts = ResolveMounts(*s->profile, s->present);
  for (const Mount& m : s->mounts) s->hostIsLink.push_back(IsLink(m.host));
  if (!s->mounts.empty() && !s->mounts.back().storageCard) s->programStamp = FolderStamp(s->mounts.back().host);
  return s;
}

// Resolved again only when the profile, the device folder or the cards in place change, or the
// program folder found last time has gone: every path the device opens asks for the mounts, and
// resolving the program folder walks the device folder entry by entry.
std::shared_ptr<const MountSnapshot> CurrentMounts() {
  static std::mutex lock;
  static std::shared_ptr<const MountSnapshot> last;
  std::shared_ptr<const Profile> profile = CurrentProfile();
  fs::path root = Root();
  {
    std::lock_guard<std::mutex> hold(lock);
    if (last && StillHolds(*last, profile, root)) return last;
  }
  std::shared_ptr<const MountSnapshot> now = Resolve(std::move(profile), std::move(root));
  std::lock_guard<std::mutex> hold(lock);
  last = now;
  return now;
}

// Whether a tidy host path is the tidy folder or lies inside it.
bool InsideTidy(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::vector<Mount> Mounts() { return CurrentMounts()->mounts; }

std::vector<fs::path> ImagesShownIn(std::u16string_view deviceFolder) {
  std::optional<Mount> program = MountAt(deviceFolder);
  std::vector<fs::path> out;
  if (!program || program->image.empty()) return out;
  std::error_code ec;
  for (fs::directory_iterator it(program->image, ec), end; !ec && it != end; it.increment(ec)) {
    std::u16string name = FromUtf8(it->path().filename().string());
    if (IsProgramImage(it->path()) && !FindEntry(program->host, name, false)) out.push_back(it->path());
  }
  return out;
}

bool IsReadOnlyHost(const fs::path& host) {
  std::shared_ptr<const Profile> profile = CurrentProfile();
  if (profile->programHost.empty() || !IsWithin(host, profile->programHost)) return false;
  // A device folder or a card inside the binaries' folder is still the device's to write.
  if (IsWithin(host, Root())) return false;
  for (const StorageCard& card : profile->storageCards) {
    if (IsWithin(host, card.host)) return false;
  }
  return true;
}

std::optional<Mount> MountOf(std::u16string_view devicePath) {
  std::shared_ptr<const MountSnapshot> mounts = CurrentMounts();
  auto best = Innermost(mounts->mounts, Split(devicePath));
  return best ? std::optional<Mount>(*best->first) : std::nullopt;
}

std::optional<Mount> MountAt(std::u16string_view devicePath) {
  Components path = Split(devicePath);
  std::shared_ptr<const MountSnapshot> mounts = CurrentMounts();
  auto best = Innermost(mounts->mounts, path);
  return best && best->second == path.size() ? std::optional<Mount>(*best->first) : std::nullopt;
}

std::vector<Mount> MountsInside(std::u16string_view deviceFolder) {
  Components folder = Split(deviceFolder);
  std::vector<Mount> out;
  std::shared_ptr<const MountSnapshot> mounts = CurrentMounts();
  for (const Mount& m : mounts->mounts) {
    Components at = Split(m.device);
    if (at.size() != folder.size() + 1) continue;
    bool inside = true;
    for (size_t i = 0; i < folder.size() && inside; ++i) inside = EqualNoCase(at[i], folder[i]);
    if (inside) out.push_back(m);
  }
  return out;
}

std::optional<fs::path> ToHost(std::u16string_view devicePath, uint32_t* error) {
  return ToHost(devicePath, error, nullptr);
}

std::optional<fs::path> ToHost(std::u16string_view devicePath, uint32_t* error, std::optional<Mount>* mountAt) {
  auto fail = [error](uint32_t code) -> std::optional<fs::path> {
    if (error) *error = code;
    return std::nullopt;
  };
  FolderStampScope oneLook;
  Components path = Split(devicePath);
  std::shared_ptr<const MountSnapshot> mounts = CurrentMounts();
  fs::path cur = mounts->tidyRoot;
  bool cached = !mounts->rootIsLink;
  fs::path image;
  size_t first = 0;
  auto mount = Innermost(mounts->mounts, path);
  if (mountAt) *mountAt = mount && mount->second == path.size() ? std::optional<Mount>(*mount->first) : std::nullopt;
  if (mount) {
    cur = mount->first->host;
    image = mount->first->image;
    first = mount->second;
    cached = !mounts->hostIsLink[static_cast<size_t>(mount->first - mounts->mounts.data())];
  } else if (!path.empty() && EqualNoCase(path[0], kStateName)) {
    return fail(path.size() == 1 ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
  }
  for (size_t i = first; i < path.size(); ++i) {
    bool last = i + 1 == path.size();
    const bool inRoot = first == 0 && i == 0;
    std::optional<FolderEntry> entry = FindFolderEntry(cur, path[i], inRoot ? kStateName : std::u16string_view(), cached);
    if (!entry && last && i == first && !image.empty()) {
      entry = FindFolderEntry(image, path[i]);  // the binaries' folder shows through, read-only
      if (entry && !IsProgramImage(entry->path)) entry.reset();
    }
    std::error_code ec;
    const bool folder = entry && (entry->kind == FolderEntry::kFolder ||
                                  (entry->kind == FolderEntry::kLink && fs::is_directory(entry->path, ec)));
    if (entry && (last || folder)) {
      cur = std::move(entry->path);
      if (entry->kind == FolderEntry::kLink) cached = false;
    } else if (last) {
      cur /= ToUtf8(HostNameOf(path[i]));  // made under the host's spelling of the name
    } else {
      return fail(ERROR_PATH_NOT_FOUND);
    }
  }
  // A card mounted from above the device folder could otherwise lead into the state folder.
  if (InsideTidy(cur.native(), mounts->stateFolder)) return fail(ERROR_ACCESS_DENIED);
  if (error) *error = ERROR_SUCCESS;
  return cur;
}

std::optional<std::u16string> ToDevice(const fs::path& host) {
  fs::path h = Canonical(host);
  const std::vector<Mount> mounts = Mounts();
  for (const Mount& m : mounts) {
    if (!m.image.empty() && h.parent_path() == Canonical(m.image) && IsProgramImage(h)) {
      return m.device + u"\\" + FromUtf8(h.filename().string());
    }
  }
  std::optional<Mount> best;
  fs::path bestHost;
  for (const Mount& m : mounts) {
    fs::path mh = Canonical(m.host);
    if (IsWithin(h, mh) && (!best || std::distance(mh.begin(), mh.end()) > std::distance(bestHost.begin(), bestHost.end()))) {
      best = m;
      bestHost = mh;
    }
  }
  fs::path base = best ? bestHost : Canonical(Root());
  if (!IsWithin(h, base)) return std::nullopt;
  if (!best && IsWithin(h, Canonical(StateFolder()))) return std::nullopt;
  std::vector<std::u16string> names;
  for (const fs::path& part : h.lexically_relative(base)) {
    if (part != ".") names.push_back(DeviceNameOf(FromUtf8(part.string())));
  }
  std::u16string out = best ? best->device : std::u16string();
  for (const std::u16string& n : names) out += u"\\" + n;
  return out.empty() ? u"\\" : out;
}

}  // namespace zb::device
