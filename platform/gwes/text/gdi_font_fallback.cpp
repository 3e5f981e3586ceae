// Fallback fonts through fontconfig: the fonts that match a sans face with the character, best
// first, and the first of them whose character set truly has it. The answers are kept, a miss
// too, so a title of many characters asks once for each.
#include "gwes/text/gdi_font_fallback.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

namespace zb::gdi {
namespace {

std::optional<FontFile> Ask(char32_t code) {
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  if (!pattern || !wanted) {
    if (pattern) FcPatternDestroy(pattern);
    if (wanted) FcCharSetDestroy(wanted);
    return std::nullopt;
  }
  FcCharSetAddChar(wanted, code);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::optional<FontFile> found;
  for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, code)) continue;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    found = FontFile{reinterpret_cast<const char*>(file), index};
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

std::optional<FontFile> FallbackFontFor(char32_t code) {
  static std::mutex lock;
  static std::map<char32_t, std::optional<FontFile>> answers;
  std::lock_guard hold(lock);
  auto it = answers.find(code);
  if (it != answers.end()) return it->second;
  return answers[code] = Ask(code);
}

}  // namespace zb::gdi
