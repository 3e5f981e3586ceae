// GetFileAttributesW and SetFileAttributesW. Read-only of a file is its host mode (so host
// tools see it too); the other bits go to the attribute table. Storage cards always report
// FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY, and mount points cannot be changed. The
// system libraries of the profile answer as ROM files of "\Windows".
#include <cerrno>
#include <sys/stat.h>

#include "coredll/files/attribute_table.h"
#include "coredll/files/device_path.h"
#include "coredll/files/file_info.h"
#include "coredll/files/host_error.h"
#include "coredll/programs/loader.h"
#include "device/folder_watch.h"

using namespace zb::files;

// The system libraries the profile lists are files of the device's ROM in "\Windows".
constexpr DWORD kRomLibraryAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_INROM;

extern "C" DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  zb::device::FolderStampScope oneLook;
  std::optional<ResolvedPath> path = ResolvePath(lpFileName);
  if (path && path->storageCard) return kStorageCardAttributes;
  DWORD error = 0;
  std::optional<FileInfo> info = path ? DescribeHost(path->host, &error) : std::nullopt;
  if (!info && lpFileName && zb::loader::IsSystemLibraryFile(lpFileName)) return kRomLibraryAttributes;
  if (!path) return INVALID_FILE_ATTRIBUTES;
  if (!info) return Fail(error, INVALID_FILE_ATTRIBUTES);
  // The device's own mounts, its root and the programs shown from the binaries' folder are never links.
  if (path->mountPoint || path->root || path->readOnly) return info->attributes & ~kLinkAttribute;
  return info->attributes;
}

extern "C" BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  struct stat st {};
  std::optional<ResolvedPath> path = ResolveExisting(lpFileName, &st);
  if (!path) return FALSE;
  if (path->readOnly) return Fail(ERROR_ACCESS_DENIED);
  StoredAttributes stored = LookupAttributes(path->host);
  bool folder = S_ISDIR(st.st_mode);
  stored.bits = dwFileAttributes & (folder ? kStoredFolderBits : kStoredFileBits);
  if (!StoreAttributes(path->host, stored)) return Fail(ERROR_WRITE_FAULT);
  if (!folder) {
    mode_t mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
    if (mode != st.st_mode && ::chmod(path->host.c_str(), mode & 07777) != 0) return Fail(ErrorFromErrno(errno));
  }
  return TRUE;
}
