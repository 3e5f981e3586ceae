// The library's room on its store (see library_room.h). The store's figures are not asked, as
// they are the device's whole store and not the folder's: a probe file of a new library's size is
// written beside the database, and is gone afterwards; a file of its name is never touched.
#include "library_room.h"

#include <windows.h>

#include <vector>

#include "core/common/name_as_title.h"
#include "core/device/storage_cards.h"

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
  std::u16string text = u"The media library could not be opened or created (" + PathAsTitle(path) + u")";
  if (noRoom) text += u": " + std::u16string(kNoRoomForLibrary);
  return text;
}

std::u16string LibraryMoveReason(const std::u16string& to, DWORD error) {
  // A card taken out part way fails whichever step it stopped, with that step's own error (a
  // write's, a compare's, a rename's): the card is what the user can mend, whatever the error.
  const std::u16string card = GoneStorageCardOf(to);
  if (!card.empty()) return card.substr(1) + u" is not in the device";
  if (IsDiskFull(error)) return kNoRoomForLibrary;
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
      return u"its folder does not exist";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
      return u"its folder cannot be written";
    default:
      return {};
  }
}

std::u16string LibraryMoveFailureText(const std::u16string& to, DWORD error, const std::u16string& stays) {
  const std::u16string reason = LibraryMoveReason(to, error);
  // The folders as the user wrote their names, as the folder tree and the location box show them.
  return u"the library could not be moved to " + PathAsTitle(to) + (reason.empty() ? u"" : u": " + reason) +
         u"; it stays at " + PathAsTitle(stays);
}
