// The library's room on its store (see library_room.h). The store's figures are not asked, as
// they are the device's whole store and not the folder's: a probe file of a new library's size is
// written beside the database, and is gone afterwards; a file of its name is never touched.
#include "library_room.h"

#include <windows.h>

#include <vector>

namespace {

// What a new library takes at least: its schema fills a few dozen pages.
constexpr DWORD kRoomForLibrary = 64 * 1024;

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

}  // namespace

bool NoRoomForLibrary(const std::u16string& path) {
  const std::u16string probe = path + u"-room";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return IsDiskFull(GetLastError());
  const std::vector<BYTE> pages(kRoomForLibrary);
  DWORD written = 0;
  const bool whole = WriteFile(file, pages.data(), kRoomForLibrary, &written, nullptr) && written == kRoomForLibrary;
  const DWORD error = whole ? 0 : GetLastError();
  CloseHandle(file);
  DeleteFileW(probe.c_str());
  return !whole && (IsDiskFull(error) || error == 0);
}

std::u16string LibraryUnavailableText(const std::u16string& path, bool noRoom) {
  std::u16string text = u"The media library could not be opened or created (" + path + u")";
  if (noRoom) text += u": " + std::u16string(kNoRoomForLibrary);
  return text;
}
