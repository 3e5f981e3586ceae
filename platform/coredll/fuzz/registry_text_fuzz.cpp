// Fuzz target: any bytes as the registry's text file. What is read must be written back as a text
// that reads again without a problem and writes to the same text: the file the device keeps
// never drifts. (The counts of a read are of lines taken, so a key named twice counts twice.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "coredll/registry/registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zb::registry;
  const ParsedRegistry first = ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = WriteRegistryText(first.roots);
  const ParsedRegistry again = ParseRegistryText(written);
  if (!again.problems.empty() || WriteRegistryText(again.roots) != written)
    std::abort();
  return 0;
}
