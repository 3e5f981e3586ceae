// The skin a screen wears (see skin_for_screen.h): the skin files found on the device ordered for
// the screen, a file of another shape than the screen's passed over whoever chose it, and the
// built-in skin's variants behind them.
#include "core/window/skin_for_screen.h"

#include <optional>

#include "core/settings/settings.h"
#include "core/window/main_window_neighbours.h"
#include "settingsui/data_files.h"
#include "skin/script/builtin_skin.h"
#include "skin/script/skin_choice.h"
#include "skin/script/skin_file_types.h"
#include "skin/script/skin_package.h"

namespace {

bool Exists(const std::u16string& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file the choice may stop at: it exists and its platform is this device's.
bool Usable(const std::u16string& path) {
  if (!Exists(path)) return false;
  SkinVariant v{};
  ReadSkinVariant(path.c_str(), &v);
  return SkinPlatformMatches(v.platform) != FALSE;
}

std::vector<std::u16string> SearchSkinFiles(LPCWSTR masks) {
  std::vector<std::u16string> files;
  for (const DataFilePath* p = FindDataFiles(masks, FALSE, FALSE, FALSE); p && (*p)[0]; ++p) files.emplace_back(*p);
  return files;
}

// The files of one row's type among those a search of every type found: what the row's own search
// would find, in the same order, unless the whole search was cut at its bound (nullopt then).
std::optional<std::vector<std::u16string>> FilesOfRow(const std::vector<std::u16string>& all, int row) {
  if (all.size() >= static_cast<size_t>(kMaxDataFiles)) return std::nullopt;
  WCHAR extension[16] = {};
  GetSkinFileExtension(row, extension);
  const size_t length = wcslen(extension);
  std::vector<std::u16string> files;
  for (const std::u16string& file : all)
    if (file.size() >= length && !_wcsicmp(file.c_str() + file.size() - length, extension)) files.push_back(file);
  return files;
}

std::u16string AllSkinMasks() {
  WCHAR masks[64] = {};
  BuildSkinFileMask(-1, masks);
  return masks;
}

std::u16string DefaultSkinFile() {
  WCHAR path[MAX_PATH] = {};
  if (CSettings* settings = GetSettings()) settings->GetSkinPath(path);
  return path;
}

// The variant the search finds for the screen among the skin files `files`: of the stored skin,
// or of any skin when null. The skin applied now does not count as nothing found: whether anything
// changed is decided later.
std::u16string Variant(LPCWSTR stored, int width, int height, const std::vector<std::u16string>& files) {
  WCHAR found[MAX_PATH] = {};
  if (!FindSkinVariantForScreen(stored, width, height, files, nullptr, found)) return {};
  return found;
}

// Whether the stored choice is the built-in skin: the default skin's name while no such file is
// there (the Skins page lists the built-in skin under that name).
bool BuiltInSkinChosen(const std::u16string& stored) {
  const std::u16string defaultSkin = DefaultSkinFile();
  if (!IsSkinChosen() || Exists(defaultSkin)) return false;
  auto name = [](const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); };
  return !_wcsicmp(name(stored).c_str(), name(defaultSkin).c_str());
}

void AddOnce(std::vector<std::u16string>* files, const std::u16string& file) {
  for (const std::u16string& f : *files)
    if (!_wcsicmp(f.c_str(), file.c_str())) return;
  files->push_back(file);
}

// The skin files for this screen, in the order of preference, each once. A skin of another shape
// than the screen is none of them, whoever chose it: it would be stretched.
std::vector<std::u16string> SkinFilesForScreen(int width, int height, LPCWSTR worn) {
  std::vector<std::u16string> files;
  const std::u16string stored = StoredSkin();
  if (BuiltInSkinChosen(stored)) return files;
  auto offer = [&files, width, height](const std::u16string& file) {
    if (Usable(file) && SkinFileFitsScreen(file.c_str(), width, height)) AddOnce(&files, file);
  };
  offer(stored);
  // The device's skin files, searched once for every variant asked of them.
  const std::vector<std::u16string> all = SearchSkinFiles(AllSkinMasks().c_str());
  if (worn && *worn) offer(Variant(worn, width, height, all));
  const std::u16string variant = Variant(stored.c_str(), width, height, all);
  offer(variant.empty() ? DefaultSkinFile() : variant);
  offer(DefaultSkinFile());
  offer(Variant(nullptr, width, height, all));
  for (int row = 0; row < kSkinFileExtensionCount; ++row) {
    std::optional<std::vector<std::u16string>> files = FilesOfRow(all, row);
    if (!files) {
      WCHAR mask[16] = {};
      BuildSkinFileMask(row, mask);
      files = SearchSkinFiles(mask);
    }
    for (const std::u16string& found : *files) offer(found);
  }
  return files;
}

}  // namespace

std::u16string StoredSkin() {
  WCHAR stored[MAX_PATH] = {};
  if (CSettings* settings = GetSettings()) settings->LoadSkin(stored);
  return stored;
}

std::vector<std::u16string> SkinChoiceForScreen(int width, int height, LPCWSTR worn) {
  std::vector<std::u16string> choice = SkinFilesForScreen(width, height, worn);
  const std::u16string builtIn = BuiltInSkinForScreen(width, height);
  if (!builtIn.empty()) AddOnce(&choice, builtIn);
  else if (worn && *worn) AddOnce(&choice, worn);
  AddOnce(&choice, kBuiltInSkinPackage);
  return choice;
}

std::vector<std::u16string> StoreTurnedScreenChoice(int width, int height, LPCWSTR worn) {
  std::vector<std::u16string> choice = SkinChoiceForScreen(width, height, worn);
  const std::u16string& first = choice.front();
  // Only a skin that says its size is made for one; the built-in skin is no file to store.
  SkinVariant v{};
  if (!IsBuiltInSkinPackage(first.c_str()) && (!worn || first != worn) && first.size() < MAX_PATH &&
      ReadSkinVariant(first.c_str(), &v) && v.size.cx > 0 && v.size.cy > 0)
    StoreChosenSkin(first.c_str());
  return choice;
}

BOOL FindSkinForScreen(WCHAR* out, int width, int height) {
  const std::u16string stored = StoredSkin();
  return FindSkinVariantForScreen(stored.c_str(), width, height, SearchSkinFiles(AllSkinMasks().c_str()),
                                  AppliedSkinPath(), out);
}

BOOL IsSkinChosen() {
  CSettings* settings = GetSettings();
  HKEY key = nullptr;
  if (!settings || RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  WCHAR name[64] = {};
  settings->GetSkinValueName(name, 64);
  const BOOL stored = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return stored;
}
