// What the platform reports about a file or folder (attributes, three times, size, object id),
// made from the host's stat and the attribute table.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <windows.h>

#include "coredll/files/attribute_table.h"

namespace zb::files {

// Storage cards are folders with the temporary bit: that is how device code tells them apart.
constexpr DWORD kStorageCardAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY;
// A host link is an entry that stands for another one, as a reparse point does on the device's
// file systems (FILE_ATTRIBUTE_REPARSE_POINT): whoever walks folders leaves it alone, so that no
// walk goes round a loop or out of the card. The layer's own mounts are never links.
constexpr DWORD kLinkAttribute = 0x00000400;

struct FileInfo {
  DWORD attributes = 0;
  uint64_t creation = 0;  // FILETIME values
  uint64_t access = 0;
  uint64_t write = 0;
  uint64_t size = 0;      // 0 for folders
  DWORD oid = 0;
  bool directory = false;
  bool readOnly = false;  // a file whose host mode has no write bit
};

// Of a host path (links followed, and marked with kLinkAttribute); nullopt with *error set when it
// cannot be stat'ed. `stored`, when given, is what the attribute table keeps for it, read already.
std::optional<FileInfo> DescribeHost(const std::filesystem::path& host, DWORD* error,
                                     const StoredAttributes* stored = nullptr);
// Of an open file; `host` names it in the attribute table.
std::optional<FileInfo> DescribeOpen(int fd, const std::filesystem::path& host, DWORD* error);

}  // namespace zb::files
