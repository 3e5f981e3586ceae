// Change tracking for the layer's caches of host folders. One inotify instance per process
// watches each folder a cache asked about; whoever changes a folder's entries (this process,
// another process of the device, a host tool), the kernel queues the news before the change
// returns, and every question here reads the queue first, so a cache is never behind.
#pragma once
#include <cstdint>
#include <filesystem>

namespace zb::device {

// A stamp of a host folder's list of entries (the tidy host path, as TidyHostPath gives it). It
// changes whenever an entry is created, deleted or renamed into or out of the folder, when the
// folder itself is deleted or moved, or when the kernel lost news; it never returns to an
// earlier value. 0: the folder cannot be watched (missing, a link, no watch to be had), and
// nothing read from it may be kept.
uint64_t FolderStamp(const std::filesystem::path& folder);

}  // namespace zb::device
