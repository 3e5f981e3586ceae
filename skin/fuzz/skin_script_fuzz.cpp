// Fuzz target: any bytes as a skin script, decoded as skin texts are (UTF-16 or UTF-8 by their
// mark, else Windows-1252) and every line dispatched to its keyword's handler; a short script is
// also loaded whole by the skin from beside its package. The skin that results is painted once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_skin_window.h"
#include "skin/script/skin_package.h"
#include "skin/script/skin_script.h"

namespace {
// Whole loads wait a moment per line; longer scripts go through the dispatcher alone.
constexpr size_t kWholeLoadLines = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HWND window = FuzzSkinWindow();
  const std::vector<std::u16string> lines = SplitSkinLines(DecodeSkinText(data, size));
  {
    CSkin skin(window);
    SkinParseContext context;
    context.skin = &skin;
    for (std::u16string line : lines) {
      line.resize(std::min(line.find(u'\''), line.size()));
      context.error[0] = 0;
      DispatchSkinScriptLine(&context, line.c_str());
    }
    PaintAndForgetSkin(skin);
  }
  if (lines.size() <= kWholeLoadLines) {
    zb::testing::WriteFuzzFile("skin/script.txt", data, size);
    ForgetSkinPackageListing();
    CSkin skin(window);
    skin.LoadScript(u"\\skin\\none.zsz", u"script.txt");
    if (skin.LoadMessages().size() > lines.size()) __builtin_trap();
    PaintAndForgetSkin(skin);
  }
  return 0;
}
