// The player's bookmarks file read back as the tests read it: each entry a little-endian 4-byte
// position, then its UTF-16 text and terminator; a resume entry's text is the item's path, a
// bookmark's "*N*" and the path.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/file_bytes.h"

namespace zb::testing {

struct KeptEntry {
  std::u16string text;
  LONG position;
};

inline std::vector<KeptEntry> KeptEntries(const std::filesystem::path& file) {
  const std::vector<char> bytes = FileBytes(file);
  const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])); };
  std::vector<KeptEntry> entries;
  for (size_t at = 0; at + 6 <= bytes.size();) {
    KeptEntry e{u"", static_cast<LONG>(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24)};
    for (at += 4; at + 1 < bytes.size() && (byte(at) | byte(at + 1)); at += 2)
      e.text += static_cast<char16_t>(byte(at) | byte(at + 1) << 8);
    at += 2;
    entries.push_back(std::move(e));
  }
  return entries;
}

// The position of the resume entry (bookmark: of the first bookmark) whose path ends in `ending`;
// -1 when the file keeps none.
inline LONG KeptPosition(const std::filesystem::path& file, std::u16string_view ending, bool bookmark = false) {
  for (const KeptEntry& e : KeptEntries(file)) {
    const bool ends = e.text.size() >= ending.size() && e.text.compare(e.text.size() - ending.size(), ending.size(), ending) == 0;
    if (ends && (!e.text.empty() && e.text[0] == u'*') == bookmark) return e.position;
  }
  return -1;
}

}  // namespace zb::testing
