// Fuzz target: any bytes as a skin package: its listing (65 entries or more make it unreadable),
// the variant information the skin chooser reads from it, and the entries a skin asks for by
// name extracted to the temporary folder, read as skin texts and removed again.
#include <cstddef>
#include <cstdint>

#include "skin/script/skin_package.h"
#include "skin/script/skin_script.h"
#include "testing/fuzz_files.h"

namespace {
constexpr const char16_t* kAskedEntries[] = {u"script.txt", u"PLEDIT.TXT", u"skin.skn", u"back.bmp"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::testing::WriteFuzzFile("skin/fuzz.zsz", data, size);
  ForgetSkinPackageListing();
  int count = -1;
  const int listed = ListSkinPackage(u"\\skin\\fuzz.zsz", &count);
  if (count < 0 || count >= kSkinPackageCapacity || (listed != 0) != (count > 0)) __builtin_trap();

  SkinVariant variant{};
  ReadSkinVariant(u"\\skin\\fuzz.zsz", &variant);
  for (const char16_t* name : kAskedEntries) {
    WCHAR stored[260] = {}, path[260] = {};
    const int index = FindSkinEntry(u"\\skin\\fuzz.zsz", name, stored);
    if (index < 0 || index > count) __builtin_trap();
    BOOL temporary = FALSE;
    if (!ExtractSkinEntry(u"\\skin\\fuzz.zsz", name, path, &temporary)) continue;
    (void)ReadSkinText(path);
    if (temporary) DeleteFileW(path);
  }
  return 0;
}
