// Why the library cannot be kept, in the words the player's box and zblibrary both give: whether
// the store it lies on has room left for it, and what to tell a user whose library could not be
// opened or made.
#pragma once
#include <string>

inline constexpr char16_t kNoRoomForLibrary[] = u"there is no room left on the storage";

// Whether the store of the library at `path` (its database) has no room for it: a new library's
// first pages cannot be written beside it.
bool NoRoomForLibrary(const std::u16string& path);
// "The media library could not be opened or created (PATH)", with ": there is no room left on
// the storage" when `noRoom`.
std::u16string LibraryUnavailableText(const std::u16string& path, bool noRoom);
