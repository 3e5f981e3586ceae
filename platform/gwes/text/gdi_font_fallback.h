// The font that draws a character the device's face lacks (a Japanese title in a Latin face):
// the host's fonts are asked through fontconfig, the way a desktop falls back, so any font that
// has the character serves, a CJK font among them.
#pragma once
#include <optional>
#include <string>

namespace zb::gdi {

struct FontFile {
  std::string path;
  int index = 0;  // the face in a collection (.ttc)
  bool operator<(const FontFile& other) const { return path != other.path ? path < other.path : index < other.index; }
};

// A scalable host font that has `code`, or none. Asked once per character.
std::optional<FontFile> FallbackFontFor(char32_t code);

}  // namespace zb::gdi
