// A host file's bytes, read in one call. Tests poll files that a player is writing (recordings of
// its sound); read byte by byte through stream iterators in unoptimised test code, those reads
// took most of the CPU of the tests that wait on a recording.
#pragma once
#include <filesystem>
#include <fstream>
#include <vector>

namespace zb::testing {

// The bytes from offset `from` on; empty when the file cannot be read or is no longer. A file
// that grows meanwhile gives what it held when it was opened.
template <typename Byte = char>
std::vector<Byte> FileBytes(const std::filesystem::path& file, std::streamoff from = 0) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg() - from;
  if (size <= 0) return {};
  std::vector<Byte> bytes(static_cast<size_t>(size));
  in.seekg(from);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace zb::testing
