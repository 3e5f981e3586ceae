// Names and clearing of the layer's hidden copies (see hidden_copy.h). The name holds a small
// colon, a stand-in character: the device takes every stand-in in a name it makes as the
// character it stands for, so no program on the device can make such a name, and what is cleared
// here is only ever the layer's own, or a file its program made as its scratch.
#include "coredll/files/hidden_copy.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace zb::files {
namespace {

constexpr std::string_view kMark = "\xEF\xB9\x95" "copy-";  // U+FE55 SMALL COLON, then "copy-"
constexpr size_t kRandom = 6;  // mkostemp's "XXXXXX"

bool Gone(pid_t maker) { return maker > 0 && ::kill(maker, 0) != 0 && errno == ESRCH; }

// A hidden copy by its name, or a scratch file by its mark; *stored is what the table kept for it
// at the caller's look. A mark whose maker is gone is read again before the file goes, and
// *stored with it: another program may have put a file of its own there since, and the old mark
// is no longer that file's.
bool SweepIfDead(const std::filesystem::path& entry, const std::string& name, StoredAttributes* stored) {
  pid_t maker = 0;
  if (IsHiddenCopy(name, &maker)) {
    if (Gone(maker)) ::unlink(entry.c_str());
    return true;
  }
  if (stored->maker == 0) return false;
  if (!Gone(static_cast<pid_t>(stored->maker))) return true;
  *stored = LookupAttributes(entry, true);
  if (stored->maker == 0) return false;
  if (Gone(static_cast<pid_t>(stored->maker)) && ::unlink(entry.c_str()) == 0) ForgetIfStill(entry, *stored);
  return true;
}

}  // namespace

std::string HiddenCopyTemplate(const std::filesystem::path& target) {
  // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
  std::string name = ".";
  name.append(target.filename().string()).append(kMark).append(std::to_string(::getpid())).append("-XXXXXX");
  return (target.parent_path() / name).string();
}

// ".<name>" + mark + "<pid>-" + six characters.
bool IsHiddenCopy(std::string_view hostName, pid_t* maker) {
  if (hostName.size() < 2 || hostName[0] != '.') return false;
  const size_t mark = hostName.rfind(kMark);
  if (mark == std::string_view::npos || mark < 2) return false;
  const std::string_view tail = hostName.substr(mark + kMark.size());
  const size_t dash = tail.find('-');
  if (dash == std::string_view::npos || dash == 0 || tail.size() - dash - 1 != kRandom) return false;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(tail.data(), tail.data() + dash, pid);
  if (error != std::errc() || end != tail.data() + dash || pid <= 0) return false;
  if (maker) *maker = pid;
  return true;
}

bool SweepIfDeadCopy(const std::filesystem::path& entry) {
  StoredAttributes stored = LookupAttributes(entry);
  return SweepIfDead(entry, entry.filename().string(), &stored);
}

FolderSweep::FolderSweep(const std::filesystem::path& folder) : folder_(folder) {
  for (auto& [name, stored] : AttributesIn(folder)) kept_.emplace(name, Kept{stored});
}

bool FolderSweep::SweepIfDeadCopy(const std::string& name) {
  auto it = kept_.find(name);
  if (it == kept_.end()) {
    StoredAttributes none;
    return IsHiddenCopy(name) && SweepIfDead(folder_ / name, name, &none);
  }
  it->second.met = true;
  return SweepIfDead(folder_ / name, name, &it->second.stored);
}

std::set<std::string> FolderSweep::ChangedMeanwhile() {
  std::map<std::string, StoredAttributes> now = AttributesIn(folder_, true);
  std::set<std::string> changed;
  for (const auto& [name, kept] : kept_) {
    auto it = now.find(name);
    if (it == now.end() || it->second != kept.stored) changed.insert(name);
  }
  for (const auto& [name, stored] : now) {
    auto [at, added] = kept_.try_emplace(name, Kept{stored});
    if (added) changed.insert(name);
    at->second.stored = stored;
  }
  std::erase_if(kept_, [&](const auto& entry) { return !now.contains(entry.first); });
  return changed;
}

const StoredAttributes& FolderSweep::Stored(const std::string& name) const {
  static const StoredAttributes none;
  auto it = kept_.find(name);
  return it == kept_.end() ? none : it->second.stored;
}

void FolderSweep::ForgetMarksNotMet() {
  for (const auto& [name, kept] : kept_) {
    if (kept.met || !Gone(static_cast<pid_t>(kept.stored.maker))) continue;
    const std::filesystem::path entry = folder_ / name;
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0 && errno == ENOENT) ForgetIfStill(entry, kept.stored);
  }
}

void SweepDeadCopies(const std::filesystem::path& target) {
  std::string prefix = ".";
  prefix.append(target.filename().string()).append(kMark);
  const std::filesystem::path folder = target.parent_path();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) == prefix) SweepIfDeadCopy(folder / name);
  }
  ::closedir(dir);
}

}  // namespace zb::files
