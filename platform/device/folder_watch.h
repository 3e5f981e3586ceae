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

// While one lives on this thread, the stamps read the kernel's news once, at the first question:
// one call of a file function sees the device as it was when the call began, and looks at the
// queue once however many folders it asks about. For calls that only look; scopes nest.
class FolderStampScope {
 public:
  FolderStampScope();
  ~FolderStampScope();
  FolderStampScope(const FolderStampScope&) = delete;
  FolderStampScope& operator=(const FolderStampScope&) = delete;
};

// This thread has just changed a folder itself: the next question reads the news again, even
// inside a scope.
void FolderStampsStale();

}  // namespace zb::device
