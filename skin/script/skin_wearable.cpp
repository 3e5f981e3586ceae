// The checks of a skin file and of the skin it loads (see skin_wearable.h).
#include "skin_wearable.h"

#include "builtin_skin.h"
#include "skin.h"
#include "skin_file_types.h"
#include "skin_package.h"
#include "ui_cache.h"

namespace {

// These six kinds count as something the user can operate, and a skin needs at least one of them.
bool IsControl(CSkinElement* e) {
  for (int kind : {SKIN_KIND_BUTTON, SKIN_KIND_ONOFF, SKIN_KIND_SLIDER, SKIN_KIND_COUNTBUTTON, SKIN_KIND_RATCHET,
                   SKIN_KIND_DIAL})
    if (e->IsKind(kind)) return true;
  return false;
}

}  // namespace

// The checks run in order and the first one that fails is the answer, so a skin with no elements
// is never reported as having no controls.
std::u16string LoadedSkinProblem(const CSkin& skin) {
  if (skin.GetElementCount() == 0) return u"it has no elements";
  bool controls = false;
  for (int i = 0; i < skin.GetElementCount() && !controls; ++i) controls = IsControl(skin.GetElementAt(i));
  if (!controls) return u"it has no controls";
  if (skin.HasBackground() && !skin.GetBackgroundBitmap()) return u"its background image cannot be read";
  int id = 0;
  // FindDeadBitmap hands back the id of the offending cache entry, which goes into the message.
  if (UICache::Get()->FindDeadBitmap(&id)) {
    WCHAR text[80];
    wsprintfW(text, u"the image under id %d is no longer a bitmap (it would draw black)", id);
    return text;
  }
  return {};
}

std::u16string SkinFileProblem(LPCWSTR path) {
  if (IsBuiltInSkinPackage(path))
    return BuiltInSkinFileNames(path).empty() ? u"the program does not carry this built-in skin" : u"";
  if (!path || !*path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return u"the file does not exist";
  // Type 1 is read as a package and is refused only when its listing fails, with the package's own
  // refusal when it gives one. Type 2 is accepted without being read.
  switch (GetSkinFileType(path)) {
    case 1: {
      int count = 0;
      if (!ListSkinPackage(path, &count)) {
        const std::u16string refused = SkinPackageRefusal(path);
        if (!refused.empty()) return u"the skin package is refused: " + refused;
        return u"it is not a readable skin package (the archive is damaged, truncated, empty or no archive at all)";
      }
      return {};
    }
    case 2:
      return {};
    default:
      return u"it is not a skin file";
  }
}

// The file check runs first, so Load is never tried on a missing or unrecognised file.
std::u16string LoadWearableSkin(CSkin* skin, LPCWSTR path) {
  std::u16string why = SkinFileProblem(path);
  if (why.empty() && !skin->Load(path)) why = u"no skin script could be read from it";
  if (why.empty()) why = LoadedSkinProblem(*skin);
  // On any failure both the elements and the UICache are dropped, since the image keywords
  // registered their bitmaps in the cache during Load.
  if (!why.empty()) {
    skin->DeleteElements();
    UICache::Destroy();
  }
  return why;
}
