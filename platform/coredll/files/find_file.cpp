// FindFirstFileW / FindNextFileW / FindClose. A search takes a snapshot of the matching entries
// of one folder, sorted by name so results never depend on the host's directory order, with
// the mounts that sit in that folder (and, in the program folder, the binaries' folder's programs
// and libraries) and without the layer's state folder or its hidden copies (a dead one met here
// is removed, and so is the mark of a dead one never made). Names are the device's: a host name's
// characters that the device refuses show as their stand-ins (see device/names.h). As on the device,
// there are no "." and ".." entries, and a wildcard that matches nothing reports
// ERROR_NO_MORE_FILES while a plain name that is missing reports ERROR_FILE_NOT_FOUND.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "coredll/files/device_path.h"
#include "coredll/files/file_info.h"
#include "coredll/files/file_time.h"
#include "coredll/files/hidden_copy.h"
#include "coredll/files/host_error.h"
#include "coredll/sync/kernel_object.h"
#include "device/device.h"
#include "device/folder_listing.h"
#include "device/folder_watch.h"
#include "device/names.h"
#include "device/paths.h"
#include "device/text.h"

using namespace zb::files;
namespace fs = std::filesystem;

namespace {

class FindObject : public zb::KernelObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATAW> entries) : entries_(std::move(entries)) {}

  bool Next(WIN32_FIND_DATAW* out) {
    std::lock_guard guard(lock_);
    if (next_ >= entries_.size()) return false;
    *out = entries_[next_++];
    return true;
  }

 private:
  std::mutex lock_;
  std::vector<WIN32_FIND_DATAW> entries_;
  size_t next_ = 0;
};

// "*" any run of characters, "?" exactly one, letters compared without case; "*.*" is "*".
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*") return true;
  size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || zb::ToUpper(pattern[p]) == zb::ToUpper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// The entry of a name; nullopt (with *error, when given, set to why the host could not describe
// it) for a name that device paths cannot reach. A mount (a card, the program folder, a program
// shown from the binaries' folder) is the device's own entry, whatever the host keeps there.
std::optional<WIN32_FIND_DATAW> Entry(std::u16string_view name, const fs::path& host, bool storageCard, bool mount,
                                      DWORD* error = nullptr, const StoredAttributes* stored = nullptr) {
  std::optional<FileInfo> info = DescribeHost(host, error, stored);
  if (!info) return std::nullopt;  // gone meanwhile, or a dangling link
  if (name.size() >= MAX_PATH || name.find(u'\\') != std::u16string_view::npos) {
    if (error) *error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;  // unreachable by device paths
  }
  WIN32_FIND_DATAW data{};
  data.dwFileAttributes = storageCard ? kStorageCardAttributes : (info->attributes & ~(mount ? kLinkAttribute : 0));
  data.ftCreationTime = ToFILETIME(info->creation);
  data.ftLastAccessTime = ToFILETIME(info->access);
  data.ftLastWriteTime = ToFILETIME(info->write);
  data.nFileSizeHigh = static_cast<DWORD>(info->size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(info->size);
  data.dwOID = info->oid;
  std::copy(name.begin(), name.end(), data.cFileName);
  return data;
}

std::u16string LastName(std::u16string_view devicePath) { return SplitLast(devicePath).second; }

// Every entry of a folder that matches the pattern, mounts included and shadowing host entries
// of the same name.
std::vector<WIN32_FIND_DATAW> List(const ResolvedPath& folder, std::u16string_view pattern) {
  std::vector<zb::device::Mount> mounts = zb::device::MountsInside(folder.device);
  auto isMount = [&](std::u16string_view name) {
    return std::any_of(mounts.begin(), mounts.end(), [&](const auto& m) { return zb::EqualNoCase(LastName(m.device), name); });
  };
  fs::path state = zb::device::StateFolder();
  const bool mayHoldState = zb::device::IsWithin(state, folder.host);  // the root, or a card above it
  std::vector<WIN32_FIND_DATAW> out;
  // Host names that come to the same device name (a stand-in spelled out beside the character it
  // stands for) show once: as the entry a path of that name opens.
  std::set<std::u16string> twice;
  std::set<std::u16string> seen;
  // The folder's hidden copies and scratch files are decided by one look at the attribute table.
  FolderSweep sweep(folder.host);
  std::vector<std::string> hostNames;  // of the entries in `out` so far
  std::error_code ec;
  for (fs::directory_iterator it(folder.host, ec), end; !ec && it != end; it.increment(ec)) {
    std::string hostName = it->path().filename().string();
    if (sweep.SweepIfDeadCopy(hostName)) continue;
    std::u16string name = zb::device::DeviceNameOf(zb::FromUtf8(hostName));
    if ((mayHoldState && zb::device::IsWithin(it->path(), state)) || isMount(name) || !Matches(pattern, name)) continue;
    if (!seen.insert(name).second) {
      twice.insert(name);
      continue;
    }
    if (auto entry = Entry(name, it->path(), false, false, nullptr, &sweep.Stored(hostName))) {
      out.push_back(*entry);
      hostNames.push_back(std::move(hostName));
    }
  }
  if (!ec) {
    // What another program marked as its scratch, or stamped, while the folder was read is shown
    // as the table keeps it now: a scratch file made meanwhile is hidden like any other.
    const std::set<std::string> changed = sweep.ChangedMeanwhile();
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (changed.contains(hostNames[i])) {
        const StoredAttributes& stored = sweep.Stored(hostNames[i]);
        if (stored.maker != 0) continue;
        std::optional<WIN32_FIND_DATAW> again =
            Entry(out[i].cFileName, folder.host / hostNames[i], false, false, nullptr, &stored);
        if (!again) continue;
        out[i] = *again;
      }
      out[kept++] = out[i];
    }
    out.resize(kept);
    sweep.ForgetMarksNotMet();
  }
  for (const std::u16string& name : twice) {
    std::erase_if(out, [&](const WIN32_FIND_DATAW& e) { return name == e.cFileName; });
    std::optional<zb::device::FolderEntry> opened = zb::device::FindFolderEntry(folder.host, name);
    if (!opened) continue;
    if (auto entry = Entry(name, opened->path, false, false)) out.push_back(*entry);
  }
  for (const zb::device::Mount& m : mounts) {
    std::u16string name = LastName(m.device);
    if (!Matches(pattern, name)) continue;
    if (auto entry = Entry(name, m.host, m.storageCard, true)) out.push_back(*entry);
  }
  for (const fs::path& image : zb::device::ImagesShownIn(folder.device)) {
    std::u16string name = zb::FromUtf8(image.filename().string());
    if (!Matches(pattern, name)) continue;
    if (auto entry = Entry(name, image, false, true)) out.push_back(*entry);
  }
  std::sort(out.begin(), out.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    std::u16string_view x(a.cFileName), y(b.cFileName);
    int c = zb::CompareNoCase(x, y);
    return c != 0 ? c < 0 : x < y;
  });
  return out;
}

// One named entry (no wildcard): reported under its name as it exists.
std::optional<WIN32_FIND_DATAW> Single(const ResolvedPath& path) {
  if (path.root) return Fail(ERROR_FILE_NOT_FOUND, std::optional<WIN32_FIND_DATAW>());
  std::u16string name = path.mountPoint ? LastName(path.device)
                                         : zb::device::DeviceNameOf(zb::FromUtf8(path.host.filename().string()));
  DWORD error = ERROR_FILE_NOT_FOUND;
  std::optional<WIN32_FIND_DATAW> entry = Entry(name, path.host, path.storageCard, path.mountPoint || path.readOnly, &error);
  if (!entry) return Fail(error, std::optional<WIN32_FIND_DATAW>());
  return entry;
}

}  // namespace

extern "C" HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  zb::device::FolderStampScope oneLook;
  auto [folderPart, pattern] = SplitLast(lpFileName);
  // A pattern leaves the folder alone to resolve: the path is resolved once either way.
  const bool wildcard = zb::device::HasWildcard(pattern);
  std::optional<ResolvedPath> path = wildcard ? ResolvePatternFolder(lpFileName) : ResolvePath(lpFileName);
  if (!path) return INVALID_HANDLE_VALUE;
  std::vector<WIN32_FIND_DATAW> entries;
  if (pattern.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);  // "\Folder\" names no entry
  if (!wildcard) {
    std::optional<WIN32_FIND_DATAW> entry = Single(*path);
    if (!entry) return INVALID_HANDLE_VALUE;
    entries.push_back(*entry);
  } else {
    const std::optional<ResolvedPath>& folder = path;
    std::optional<FileInfo> info = DescribeHost(folder->host, nullptr);
    if (!info || !info->directory) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
    entries = List(*folder, pattern);
    if (entries.empty()) return Fail(ERROR_NO_MORE_FILES, INVALID_HANDLE_VALUE);
  }
  auto search = std::make_shared<FindObject>(std::move(entries));
  search->Next(lpFindFileData);
  SetLastError(ERROR_SUCCESS);
  return zb::AllocHandle(std::move(search));
}

extern "C" BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  std::shared_ptr<FindObject> search = zb::LookupHandleAs<FindObject>(hFindFile);
  if (!search) return Fail(ERROR_INVALID_HANDLE);
  if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER);
  if (!search->Next(lpFindFileData)) return Fail(ERROR_NO_MORE_FILES);
  return TRUE;
}

extern "C" BOOL FindClose(HANDLE hFindFile) {
  if (!zb::LookupHandleAs<FindObject>(hFindFile)) return Fail(ERROR_INVALID_HANDLE);
  zb::ReleaseHandle(hFindFile);
  return TRUE;
}
