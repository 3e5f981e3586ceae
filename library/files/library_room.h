// Why the library cannot be kept, in the words the player's box and zblibrary both give: whether
// the store it lies on has room left for it, and what to tell a user whose library could not be
// opened, made or moved.
#pragma once
#include <windows.h>

#include <string>

inline constexpr char16_t kNoRoomForLibrary[] = u"there is no room left on the storage";

// Whether the store of the library at `path` (its database) has no room for it: a new library's
// first pages cannot be written beside it.
bool NoRoomForLibrary(const std::u16string& path);
// "The media library could not be opened or created (PATH)", with ": there is no room left on
// the storage" when `noRoom`. Paths in these texts read as the user wrote their names.
std::u16string LibraryUnavailableText(const std::u16string& path, bool noRoom);
// Why the library could not be moved to `to` (its database there), from the error of the step
// that failed, as a user can act on it: the card it was to go on is out (whatever the error), no
// room left, the folder is not there or cannot be written; empty when nothing tells of the kind.
std::u16string LibraryMoveReason(const std::u16string& to, DWORD error);
// "the library could not be moved to TO: REASON; it stays at STAYS", without ": REASON" when
// there is none.
std::u16string LibraryMoveFailureText(const std::u16string& to, DWORD error, const std::u16string& stays);
