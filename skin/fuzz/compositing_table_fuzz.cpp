// Fuzz target: any bytes as the compositing table of classic skins, decoded as skin texts are,
// each line parsed and run against a skin whose UICache holds three small bitmaps (one with a
// mask) under the names the built-in table uses. The skin is painted once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_skin_window.h"
#include "skin/classic/classic_compositing.h"
#include "skin/images/bitmap_helpers.h"
#include "skin/script/skin_script.h"

namespace {

void AddPicture(int id, LPCWSTR name, int w, int h, bool masked) {
  HDC screen = GetDC(nullptr);
  UICache::Get()->AddBitmap(CreateScreenDib(screen, w, h), id, name);
  ReleaseDC(nullptr, screen);
  if (masked) UICache::Get()->AddMask(CreateBitmap(w, h, 1, 1, nullptr), id, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HWND window = FuzzSkinWindow();
  const std::u16string text = DecodeSkinText(data, size);
  for (const std::u16string& line : SplitSkinLines(text)) {
    CompositingRecord record;
    if (ParseCompositingLine(line, &record) &&
        (record.pieces.size() > kCompositingMaxPieces || record.target.size() > kCompositingTokenLength ||
         record.source.size() > kCompositingTokenLength))
      __builtin_trap();
  }
  CSkin skin(window);
  AddPicture(1, u"main.bmp", 48, 40, true);
  AddPicture(2, u"pledit.bmp", 30, 24, false);
  AddPicture(3, u"mb.bmp", 20, 8, true);
  RunCompositingTable(&skin, text);
  skin.SetBackground(1);
  PaintAndForgetSkin(skin);
  return 0;
}
