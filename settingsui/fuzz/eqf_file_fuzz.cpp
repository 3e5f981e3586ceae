// Fuzz target: any bytes as an EQF file. The presets read are saved to a second file, which must
// load to the same presets in the same order: what the player reads it can keep.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "settingsui/eq_preset_list.h"
#include "testing/fuzz_files.h"

namespace {

bool Same(const CEqPresetList& a, const CEqPresetList& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i) {
    WCHAR name[CEqPresetList::kNameBytes], other[CEqPresetList::kNameBytes];
    if (!a.GetName(i, name) || !b.GetName(i, other) || wcscmp(name, other) != 0) return false;
    signed char preamp = 0, otherPreamp = 0;
    BYTE bands[10], otherBands[10];
    if (!a.GetPreset(name, &preamp, bands) || !b.GetPreset(other, &otherPreamp, otherBands)) return false;
    if (preamp != otherPreamp || std::memcmp(bands, otherBands, sizeof bands) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::testing::WriteFuzzFile("eq/fuzz.eqf", data, size);
  CEqPresetList read;
  if (!read.LoadEqf(u"\\eq\\fuzz.eqf")) {
    if (read.GetCount() != 0) __builtin_trap();
    return 0;
  }
  if (!read.SaveEqf(u"\\eq\\again.eqf")) __builtin_trap();
  CEqPresetList again;
  if (!again.LoadEqf(u"\\eq\\again.eqf") || !Same(read, again)) __builtin_trap();
  return 0;
}
