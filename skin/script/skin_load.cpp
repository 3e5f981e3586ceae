// Building a skin from its file: a skin package is read through its script, a sectioned skin
// description through its importer.
#include "skin.h"
#include "skin_description.h"
#include "skin_element_params.h"
#include "skin_file_types.h"
#include "skin_package.h"
#include "skin_script.h"

void CSkin::SetPath(LPCWSTR path) { path_ = path ? path : u""; }

BOOL CSkin::LoadScript(LPCWSTR packagePath, LPCWSTR scriptName) {
  SetPath(packagePath);
  loadMessages_.clear();
  if (ParseSkinScript(this, packagePath, scriptName, FALSE, &loadMessages_)) return TRUE;
  DeleteElements();
  return FALSE;
}

BOOL CSkin::Load(LPCWSTR path) {
  switch (GetSkinFileType(path)) {
    case 1:
      // A refused package is not worn as a classic skin for want of a script it does hold.
      if (const std::u16string refused = SkinPackageRefusal(path); !refused.empty()) {
        SetPath(path);
        loadMessages_.assign(1, u"the skin package is refused: " + refused);
        DeleteElements();
        return FALSE;
      }
      return LoadScript(path, u"script.txt");
    case 2:
      SetPath(path);
      loadMessages_.clear();
      if (ImportSkinDescriptionFile(this, path, &loadMessages_)) return TRUE;
      DeleteElements();
      return FALSE;
    default:
      return FALSE;
  }
}

std::u16string CSkin::ReadPackageText(LPCWSTR name) const {
  bool found = false;
  return GetSkinFileType(path_.c_str()) == 1 ? ReadSkinPackageText(path_.c_str(), name, &found) : std::u16string();
}

CSkinElement* CSkin::CreateElement(int kind) {
  SkinElementParams params;
  params.kind = kind;
  return CreateSkinElement(this, params);
}
