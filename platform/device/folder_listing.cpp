// Folder listings for path resolution (see folder_listing.h). A listing maps each exact host name
// to its kind and each upper-cased device name to its first host spelling; it is read again
// whenever the folder's stamp moved on, and a folder that cannot be watched is asked directly
// every time.
#include "device/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/device.h"
#include "device/folder_watch.h"
#include "device/names.h"
#include "device/text.h"

namespace zb::device {
namespace {

namespace fs = std::filesystem;

// Once this many folders are cached, FindFolderEntry drops them all and starts over.
constexpr size_t kMostListings = 4096;

// Upper-cases each UTF-16 unit on its own, so both the keys of `folded` and the names looked up in
// it are folded the same way.
std::u16string Folded(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = ToUpper(c);
  return out;
}

// Uses lstat, so a link is reported as kLink and not followed. A failed lstat gives kOther.
FolderEntry::Kind KindOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return FolderEntry::kOther;
  return S_ISLNK(st.st_mode) ? FolderEntry::kLink : S_ISDIR(st.st_mode) ? FolderEntry::kFolder : FolderEntry::kOther;
}

struct Listing {
  uint64_t stamp = 0;
  std::unordered_map<std::string, FolderEntry::Kind> exact;
  std::unordered_map<std::u16string, std::string> folded;  // upper-cased device name -> first host spelling in byte order
};

// Returns false only when the folder cannot be opened. Whatever was already added stays in
// `listing`.
bool Read(const fs::path& folder, Listing* listing) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Only when the directory gives no type is the host asked with lstat, so most entries cost no
    // extra call.
    FolderEntry::Kind kind = entry->d_type == DT_DIR   ? FolderEntry::kFolder
                             : entry->d_type == DT_LNK ? FolderEntry::kLink
                             : entry->d_type == DT_UNKNOWN ? KindOf(folder / name)
                                                           : FolderEntry::kOther;
    listing->exact.emplace(name, kind);
    auto [spelling, added] = listing->folded.emplace(Folded(DeviceNameOf(FromUtf8(name))), name);
    // Several host names can fold to one key. The smallest in byte order wins, so "README" is kept
    // over "readme" whatever order readdir returns them in.
    if (!added && name < spelling->second) spelling->second = name;
  }
  ::closedir(dir);
  return true;
}

// The host spellings a device name is looked for under, before any that differs in case.
std::vector<std::string> ExactSpellings(std::u16string_view name) {
  // The host spelling comes first. The name as written is added only if it differs, so no spelling
  // is tried twice.
  std::vector<std::string> spellings{ToUtf8(HostNameOf(name))};
  if (std::string literal = ToUtf8(name); literal != spellings.front()) spellings.push_back(std::move(literal));
  return spellings;
}

std::optional<FolderEntry> Uncached(const fs::path& folder, std::u16string_view name, std::u16string_view hidden) {
  std::error_code ec;
  for (const std::string& spelling : ExactSpellings(name)) {
    fs::path exact = folder / spelling;
    // symlink_status also finds a link whose target is gone.
    if (fs::exists(fs::symlink_status(exact, ec))) return FolderEntry{exact, KindOf(exact)};
  }
  std::optional<std::string> found;
  // An error while listing ends the scan, and what was found up to that point stands.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    const std::u16string wide = DeviceNameOf(FromUtf8(entry));
    // Entries whose device name matches `hidden` are left out of the case-insensitive search only.
    // Exact spellings were already tried above.
    if (!hidden.empty() && EqualNoCase(wide, hidden)) continue;
    if (EqualNoCase(wide, name) && (!found || entry < *found)) found = entry;
  }
  if (!found) return std::nullopt;
  return FolderEntry{folder / *found, KindOf(folder / *found)};
}

struct Listings {
  std::mutex lock;
  unsigned generation = 0;
  std::unordered_map<std::string, Listing> byFolder;
};

Listings& TheListings() {
  static Listings* listings = new Listings;  // outlives static destructors that may still resolve
  return *listings;
}

}  // namespace

std::optional<FolderEntry> FindFolderEntry(const fs::path& folder, std::u16string_view name, std::u16string_view hidden,
                                           bool cached) {
  const uint64_t stamp = cached ? FolderStamp(folder) : 0;
  // A stamp of 0 means caching was not asked for or the folder cannot be watched, so the host is
  // asked directly.
  if (stamp == 0) return Uncached(folder, name, hidden);
  Listings& all = TheListings();
  std::lock_guard hold(all.lock);
  // A changed Generation() means another device folder is in use, and every listing of the old one
  // goes.
  if (all.generation != Generation() || all.byFolder.size() >= kMostListings) {
    all.byFolder.clear();
    all.generation = Generation();
  }
  // A folder seen for the first time gets an empty listing with stamp 0, which never equals a real
  // stamp, so it is read below.
  Listing& listing = all.byFolder[folder.native()];
  if (listing.stamp != stamp) {
    listing = Listing{};
    if (!Read(folder, &listing)) {
      // The empty listing is removed so that a later call tries the read again.
      all.byFolder.erase(folder.native());
      return Uncached(folder, name, hidden);
    }
    listing.stamp = stamp;
  }
  for (const std::string& spelling : ExactSpellings(name)) {
    if (auto it = listing.exact.find(spelling); it != listing.exact.end()) return FolderEntry{folder / it->first, it->second};
  }
  const std::u16string key = Folded(name);
  // A name that folds to the same key as `hidden` gets no case-insensitive match. Exact spellings
  // above are still found.
  if (!hidden.empty() && key == Folded(hidden)) return std::nullopt;
  auto it = listing.folded.find(key);
  if (it == listing.folded.end()) return std::nullopt;
  // `exact` always holds this name, because Read adds each host name to both maps.
  return FolderEntry{folder / it->second, listing.exact[it->second]};
}

}  // namespace zb::device
