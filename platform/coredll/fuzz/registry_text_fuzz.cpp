// Fuzz target: any bytes as the registry's text file. What is read must be written back as a text
// that reads again without a problem, to the same keys and values, and writes to the same text:
// the file the device keeps never drifts or loses what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "coredll/registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zb::registry;
  const ParsedRegistry first = ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = WriteRegistryText(first.roots);
  const ParsedRegistry again = ParseRegistryText(written);
  if (!again.problems.empty() || again.keys != first.keys || again.values != first.values ||
      WriteRegistryText(again.roots) != written)
    std::abort();
  return 0;
}
