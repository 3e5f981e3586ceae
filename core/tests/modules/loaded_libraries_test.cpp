// The libraries the player loads while it runs (the plug-ins, the platform libraries it asks for
// by name) keep their thread-local blocks 32-byte aligned. Such a block comes from malloc when a
// thread first reads it. The sanitizers' runtime of the test build takes a block that starts 16
// bytes into a page for one with a C library header in front, records the garbage it reads
// there, and its leak check at exit reads through it and dies: the program then fails after all
// its work went well. A 32-byte aligned block never starts there.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLoadedTlsAlign = 32;

// What the test reads of a shared object: the libraries it names, whether it is a program, and
// the alignment of its thread-local block when it has one.
struct Elf {
  std::vector<std::string> needed;
  bool program = false;
  std::optional<uint64_t> tlsAlign;
};

// The file's headers are read where they lie: the sanitized libraries are large.
template <typename T>
bool ReadAt(std::ifstream& in, uint64_t offset, T* out) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out), sizeof(T)));
}

std::string StringAt(std::ifstream& in, uint64_t offset) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  std::string text;
  std::getline(in, text, '\0');
  return in ? text : std::string();
}

std::optional<Elf> ReadElf(const fs::path& file) {
  std::ifstream bytes(file, std::ios::binary);
  Elf64_Ehdr header{};
  if (!ReadAt(bytes, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_type != ET_DYN)
    return std::nullopt;
  Elf elf;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    if (!ReadAt(bytes, header.e_phoff + static_cast<uint64_t>(i) * header.e_phentsize, &segment)) return std::nullopt;
    if (segment.p_type == PT_INTERP) elf.program = true;
    if (segment.p_type == PT_TLS) elf.tlsAlign = segment.p_align;
  }
  for (int i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section{}, strings{};
    if (!ReadAt(bytes, header.e_shoff + static_cast<uint64_t>(i) * header.e_shentsize, &section)) return std::nullopt;
    if (section.sh_type != SHT_DYNAMIC) continue;
    if (!ReadAt(bytes, header.e_shoff + static_cast<uint64_t>(section.sh_link) * header.e_shentsize, &strings))
      return std::nullopt;
    for (uint64_t at = section.sh_offset; at + sizeof(Elf64_Dyn) <= section.sh_offset + section.sh_size;
         at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry{};
      if (!ReadAt(bytes, at, &entry) || entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED) elf.needed.push_back(StringAt(bytes, strings.sh_offset + entry.d_un.d_val));
    }
  }
  return elf;
}

TEST(LoadedLibraries, KeepTheirThreadLocalBlocksAlignedForTheLeakCheck) {
  const fs::path folder = fs::path(ZONBREL_PATH).parent_path();
  // What the player has from its start: the libraries it names, and the ones they name.
  std::set<std::string> atStart;
  std::vector<fs::path> open{ZONBREL_PATH};
  while (!open.empty()) {
    const fs::path file = open.back();
    open.pop_back();
    const std::optional<Elf> elf = ReadElf(file);
    ASSERT_TRUE(elf) << file << " reads as a shared object";
    for (const std::string& name : elf->needed)
      if (fs::exists(folder / name) && atStart.insert(name).second) open.push_back(folder / name);
  }
  ASSERT_TRUE(atStart.count("libgwes.so")) << "the player's own libraries were found beside it";

  std::set<std::string> withTls;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::optional<Elf> elf = entry.is_regular_file() ? ReadElf(entry.path()) : std::nullopt;
    if (!elf || elf->program || atStart.count(name) || !elf->tlsAlign) continue;
    withTls.insert(name);
    EXPECT_GE(*elf->tlsAlign, kLoadedTlsAlign) << name << " is loaded while the player runs";
  }
  // The libraries known to keep thread-local state were among those looked at.
  for (const char* name : {"libaygshell.so", "dsp_omnia.dll", "vis_omnia.dll"})
    EXPECT_TRUE(withTls.count(name)) << name;
}

}  // namespace
}  // namespace zb::testing
