// What a host folder holds, as path resolution asks it: the entry of a name, spelled exactly or
// differing only in case. A folder's listing is read once and kept while its stamp stands (see
// folder_watch.h), so resolving many paths of one folder costs no more questions to the host.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace zb::device {

struct FolderEntry {
  enum Kind { kFolder, kLink, kOther };
  std::filesystem::path path;
  Kind kind = kOther;  // a link is followed by whoever needs to know where it leads
};

// The entry of `folder` whose device name (see names.h) is `name`: the host spelling that name
// stands for first, then the name spelled as it is, then any entry whose device name differs
// only in case (the first in byte order, so the answer never depends on directory order). A
// name equal to `hidden` but for case is never found that way. Read from the host each time
// when `cached` is false or the folder cannot be watched.
std::optional<FolderEntry> FindFolderEntry(const std::filesystem::path& folder, std::u16string_view name,
                                           std::u16string_view hidden = {}, bool cached = true);

}  // namespace zb::device
