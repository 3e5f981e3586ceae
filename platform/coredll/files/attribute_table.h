// What the host file system cannot hold for a file: the hidden, system and archive bits (and
// read-only for folders, whose host mode must stay writable), a creation time set by
// SetFileTime, and the process whose scratch file it is. Kept in one table in the state folder,
// keyed by host path, shared by processes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <windows.h>

namespace zb::files {

struct StoredAttributes {
  DWORD bits = 0;         // FILE_ATTRIBUTE_HIDDEN | _SYSTEM | _ARCHIVE, and _READONLY for folders
  uint64_t creation = 0;  // FILETIME; 0 = the host's own birth time
  uint32_t maker = 0;     // the process that made it with FILE_ATTRIBUTE_TEMPORARY; 0 for none
  bool operator==(const StoredAttributes&) const = default;
};

constexpr DWORD kStoredFileBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kStoredFolderBits = kStoredFileBits | FILE_ATTRIBUTE_READONLY;

// Inside one call that only looks (see folder_watch.h) the table is read as it was when the call
// began; `fresh` reads it as it is on the host, for a decision that must not rest on an older look
// (a file removed as a dead program's scratch, a listing's last look at what it shows).
StoredAttributes LookupAttributes(const std::filesystem::path& host, bool fresh = false);
// The entries of a folder's own entries (not those further down), by host name: one look at the
// table for a whole listing.
std::map<std::string, StoredAttributes> AttributesIn(const std::filesystem::path& folder, bool fresh = false);
// Stores (or, for all-zero attributes, drops) the entry of one path; false when the table
// could not be written (the old one stays).
bool StoreAttributes(const std::filesystem::path& host, const StoredAttributes& attributes);
// Drops the entry of one path while it still holds `attributes` (a mark taken back, or one whose
// file never came), whatever was stored for the path since.
void ForgetIfStill(const std::filesystem::path& host, const StoredAttributes& attributes);
// Drops the entries of a path and of everything below it (after a delete).
void ForgetAttributes(const std::filesystem::path& host);
// Moves the entries of a path and of everything below it (after a rename).
void MoveAttributes(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zb::files
