// The text a tag's value is shown by. The tags a file's path gives (the file, its folder, its
// name and its extension) keep the device's spelling, by which the player finds the file again;
// shown to the user, they read as the user wrote the name, as every other text made from a path.
#pragma once
#include <string>
#include <string_view>

#include "core/common/name_as_title.h"
#include "library/tags/tagids.h"

inline bool IsPathTag(DWORD tag) {
  return tag == TAG_FILE || tag == TAG_FILE_PATH || tag == TAG_FILE_NAME || tag == TAG_FILE_EXTENSION;
}

// A whole path keeps a name's small reverse solidus, which shown as "\" would read as a folder.
inline std::u16string ShownTagText(DWORD tag, std::u16string_view text) {
  if (tag == TAG_FILE || tag == TAG_FILE_PATH) return PathAsTitle(text);
  return IsPathTag(tag) ? NameAsTitle(text) : std::u16string(text);
}
