// Fuzz entry over the updater's reply as the update service's answer reaches it: the cutting into
// lines, the signature line (checked against a key of the target's own, so that every form of the
// line is read though none verifies), the command language and the cleaning of its names. The
// input's first byte decides whether the list counts as signed, the user's answers and whether
// each change to the folder succeeds; every name the language hands on must be a clean one.
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/gen/updater/plugin_updater.h"

namespace {

// A name that reaches the folder: never empty, dots alone, longer than 200 or with a separator.
void MustBeClean(const std::u16string& name) {
  if (name.empty() || name.size() > 200 || name.find_first_not_of(u'.') == std::u16string::npos ||
      name.find_first_of(u"\\/:?*%") != std::u16string::npos)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> lines = SplitReplyLines(reply);
  for (const std::string& line : lines) {
    if (line.empty() || line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) std::abort();
  }

  static const std::vector<uint8_t> key(32, 0x5A);
  size_t signedLines = 0;
  if (CheckReplySignature(lines, key, &signedLines)) lines.resize(signedLines);

  unsigned asked = 0;
  UpdateActions actions;
  actions.ask = [&](const std::u16string& text, UINT) {
    if (text.size() > 200) std::abort();
    return (control >> (asked++ % 4)) & 1 ? IDYES : IDNO;
  };
  actions.rename = [&](const std::u16string& from, const std::u16string& to) {
    MustBeClean(from);
    MustBeClean(to);
    return (control & 0x10) != 0;
  };
  actions.deprecate = [&](const std::u16string& name) {
    MustBeClean(name);
    return (control & 0x20) != 0;
  };
  actions.download = [&](const std::u16string& url, const std::u16string& name, const std::string&) {
    if (url.size() > 200) std::abort();
    MustBeClean(name);
    return (control & 0x40) != 0;
  };
  const int result = RunUpdateReply(lines, (control & 0x80) != 0, actions);
  if (result != kUpdateError && result != kUpdateNone && result != kUpdateCarriedOut && result != kUpdateAvailable)
    std::abort();
  if (!(control & 0x80) && (asked != 0 || result == kUpdateCarriedOut)) std::abort();  // unsigned: no text, nothing installed
  return 0;
}
