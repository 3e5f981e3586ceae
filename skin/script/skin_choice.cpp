// Skin choice by variant: the first variant of exactly the screen's size wins, else the last one
// of the screen's aspect; a skin of another shape would be worn stretched. A stored skin of
// another platform does not count as already found, so its variant for this platform is still
// looked for.
#include "skin_choice.h"

#include "builtin_skin.h"
#include "skin_description.h"
#include "skin_file_types.h"
#include "skin_package.h"

namespace {

// Copies at most MAX_PATH - 1 characters and always ends the text, so a longer path is cut short
// rather than running past the 260-character buffer.
void CopyPath(LPCWSTR from, WCHAR* out) {
  wcsncpy(out, from, MAX_PATH - 1);
  out[MAX_PATH - 1] = 0;
}

bool ExactSize(const SIZE& size, int width, int height) { return size.cx == width && size.cy == height; }

// Integer arithmetic: for a 240x320 screen, a 480x640 variant gives 640 * 240 / 320 = 480 and
// matches, while 320x240 gives 240 * 240 / 320 = 180 and does not. The height test keeps the
// division from being by zero.
bool SameShape(const SIZE& size, int width, int height) {
  return ExactSize(size, width, height) || (height > 0 && size.cx == size.cy * width / height);
}

}  // namespace

bool SkinSizeFitsScreen(SIZE size, int width, int height) {
  return (size.cx <= 0 && size.cy <= 0) || SameShape(size, width, height);
}

// A file whose variant information cannot be read also counts as fitting, since the failed read
// decides the result alone.
bool SkinFileFitsScreen(LPCWSTR file, int width, int height) {
  SkinVariant v{};
  return !ReadSkinVariant(file, &v) || SkinSizeFitsScreen(v.size, width, height);
}

int FindSkinVariantForScreen(LPCWSTR storedSkin, int width, int height, const std::vector<std::u16string>& found,
                             LPCWSTR lastApplied, WCHAR* out) {
  if (!out || width <= 0 || height <= 0) return 0;
  out[0] = 0;
  SkinVariant stored{};
  std::u16string candidate;
  // Starts at 1 x 1; a stored skin replaces it with its own size, so a stored skin already of the
  // screen's size keeps every found file from replacing it.
  SIZE best{1, 1};
  if (storedSkin) {
    if (!*storedSkin || GetFileAttributesW(storedSkin) == INVALID_FILE_ATTRIBUTES) return 0;
    if (!ReadSkinVariant(storedSkin, &stored) && IsSmartphoneDevice()) return 0;
    best = stored.size;
    if (SkinPlatformMatches(stored.platform)) candidate = storedSkin;
  }
  for (const std::u16string& file : found) {
    SkinVariant v{};
    if (!ReadSkinVariant(file.c_str(), &v)) continue;
    if (storedSkin && _wcsicmp(v.baseName, stored.baseName)) continue;
    if (!SkinPlatformMatches(v.platform)) continue;
    // Once the candidate is of exactly the screen's size nothing replaces it; before that each
    // same-shape file replaces the last. For a 240x320 screen with 480x640, 240x320 and 120x160
    // found in turn, the second is kept.
    if (!candidate.empty() && ExactSize(best, width, height)) continue;
    if (SameShape(v.size, width, height)) {
      candidate = file;
      best = v.size;
    }
  }
  if (candidate.empty() || (lastApplied && !_wcsicmp(candidate.c_str(), lastApplied))) return 0;
  CopyPath(candidate.c_str(), out);
  return 1;
}

// Returns at the first exact match; otherwise the largest area of the screen's shape wins, so for
// a 120x160 screen 480x640 (307200) beats 240x320 (76800).
std::u16string BuiltInSkinForScreen(int width, int height) {
  std::u16string chosen;
  long long chosenArea = 0;
  for (const std::u16string& package : BuiltInSkinPackages()) {
    SkinVariant v{};
    if (!ReadSkinVariant(package.c_str(), &v)) continue;
    if (ExactSize(v.size, width, height)) return package;
    const long long area = static_cast<long long>(v.size.cx) * v.size.cy;
    if (SameShape(v.size, width, height) && area > chosenArea) {
      chosen = package;
      chosenArea = area;
    }
  }
  return chosen;
}

int LoadSkinPreview(LPCWSTR skinFile, WCHAR* imagePath, BOOL* isTemporary) {
  if (isTemporary) *isTemporary = FALSE;
  if (!imagePath) return 0;
  imagePath[0] = 0;
  if (skinFile && GetSkinFileType(skinFile) == 2) {
    SIZE size{};
    return ReadSkinDescriptionInfo(skinFile, nullptr, &size, nullptr, imagePath) && imagePath[0] ? 1 : 0;
  }
  if (!skinFile || GetSkinFileType(skinFile) != 1) return 0;
  for (LPCWSTR name : {u"preview.jpg", u"preview.gif", u"preview.png", u"main.bmp"}) {
    BOOL temporary = FALSE;
    if (ExtractSkinEntry(skinFile, name, imagePath, &temporary)) {
      if (isTemporary) *isTemporary = temporary;
      return 1;
    }
  }
  // Clears whatever a failed extraction may have written.
  imagePath[0] = 0;
  return 0;
}
