// Where a library's loadable segments end in its file. Tests that cut a library short cut it
// inside them: past them a file holds only what the loader never maps (debug data, the section
// table), and a build that keeps a lot of that would still load a library cut at a fixed share.
#pragma once
#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zb::testing {

// The end of the last loadable segment of a 64-bit ELF image; 0 when `image` holds no whole
// segment table.
inline uint64_t SegmentsEnd(const std::vector<char>& image) {
  Elf64_Ehdr header;
  if (image.size() < sizeof header) return 0;
  std::memcpy(&header, image.data(), sizeof header);
  if (header.e_phoff + uint64_t{header.e_phnum} * sizeof(Elf64_Phdr) > image.size()) return 0;
  uint64_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max<uint64_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

}  // namespace zb::testing
