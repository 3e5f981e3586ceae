// Fuzz target: any bytes as a sectioned skin description (".skn") beside a small keyed bitmap it
// may name: the chooser's information pass, then the import that builds the skin, which is
// painted once. Reference files may name the description itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_skin_window.h"
#include "skin/script/skin_description.h"

namespace {

// A 4 x 2 24-bit BMP, its right half magenta, as "keys.bmp" beside the description.
void WriteKeyBitmap() {
  static const bool written = [] {
    std::vector<uint8_t> bmp = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,
                                1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < 4; ++x) {
        const bool key = x >= 2;
        bmp.insert(bmp.end(), {static_cast<uint8_t>(key ? 255 : 40), static_cast<uint8_t>(key ? 0 : 90),
                               static_cast<uint8_t>(key ? 255 : 200)});
      }
    zb::testing::WriteFuzzFile("skin/keys.bmp", bmp.data(), bmp.size());
    return true;
  }();
  (void)written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HWND window = FuzzSkinWindow();
  WriteKeyBitmap();
  zb::testing::WriteFuzzFile("skin/fuzz.skn", data, size);

  WCHAR baseName[260] = {}, platform[260] = {}, preview[260] = {};
  SIZE screen{};
  ReadSkinDescriptionInfo(u"\\skin\\fuzz.skn", baseName, &screen, platform, preview);
  for (const WCHAR* text : {baseName, platform, preview})
    if (wcsnlen(text, 260) == 260) __builtin_trap();

  CSkin skin(window);
  std::vector<std::u16string> messages;
  ImportSkinDescriptionFile(&skin, u"\\skin\\fuzz.skn", &messages);
  PaintAndForgetSkin(skin);
  return 0;
}
