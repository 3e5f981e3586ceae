// Fuzz target: any bytes as the device profile. Whatever is read, the profile written from it
// reads again without a message and writes the same text (storage cards are written as comments
// only, so they are left out of the comparison).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "device/profile_file.h"

namespace {

std::string Written(zb::device::Profile profile) {
  profile.storageCards.clear();
  return zb::device::ProfileText(profile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zb::device;
  Profile first;
  std::vector<std::string> messages;
  ReadProfileText(std::string_view(reinterpret_cast<const char*>(data), size), "profile.ini", first, messages);
  const std::string text = Written(first);
  Profile again;
  std::vector<std::string> none;
  ReadProfileText(text, "profile.ini", again, none);
  if (!none.empty() || Written(again) != text) std::abort();
  return 0;
}
