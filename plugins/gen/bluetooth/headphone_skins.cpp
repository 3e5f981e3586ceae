// Which skins the media player uses, read from its two settings keys, and the fixes that point it
// at the helper skin: every registry value the module writes is first recorded in the undo log,
// which is stored at once, so an unclean end still leaves the way back.
#include "plugins/gen/bluetooth/headphone_plugin.h"

namespace {

constexpr WCHAR kParametersKey[] = u"SOFTWARE\\Microsoft\\Windows Media Player\\Parameters";
constexpr WCHAR kSkinsKey[] = u"SOFTWARE\\Microsoft\\MediaPlayer\\Skins";
constexpr REGSAM kAllAccess = 0xF003F;
constexpr DWORD kValueBytes = 520;

std::u16string ReadText(HKEY key, const WCHAR* name, bool* existed = nullptr) {
  WCHAR text[kValueBytes / sizeof(WCHAR) + 1] = {};
  DWORD size = kValueBytes, type = 0;
  const bool read = key && RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
                    type == REG_SZ;
  if (existed) *existed = read;
  return read ? text : u"";
}

// A path value counts when it names something that exists; a trailing backslash is kept.
bool Present(const std::u16string& path) {
  if (path.empty()) return false;
  std::u16string probe = path;
  if (probe.back() == u'\\') probe.pop_back();
  return !probe.empty() && GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD RotationAngle() {
  HKEY key = nullptr;
  DWORD angle = 0, size = sizeof angle, type = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI\\ROTATION", 0, 0, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExW(key, u"Angle", nullptr, &type, reinterpret_cast<BYTE*>(&angle), &size) != ERROR_SUCCESS) angle = 0;
    RegCloseKey(key);
  }
  return angle;
}

// A skin as a key names it: one value, or the folder and file pair.
struct SkinChoice {
  std::u16string path;
  const WCHAR* value = nullptr;  // null for "SkinDir" with "SkinFile"
};

SkinChoice Choose(HKEY key, std::initializer_list<const WCHAR*> order) {
  for (const WCHAR* name : order) {
    if (!name) {
      const std::u16string dir = ReadText(key, u"SkinDir"), file = ReadText(key, u"SkinFile");
      if (Present(dir) && !file.empty() && Present(dir + file)) return {dir + file, nullptr};
      continue;
    }
    const std::u16string path = ReadText(key, name);
    if (Present(path)) return {path, name};
  }
  return {};
}

class SkinFixer {
 public:
  SkinFixer(HeadphoneState& state, bool fixes) : s_(state), fixes_(fixes) {}

  void Run() {
    HKEY parameters = nullptr;
    bool created = false;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kParametersKey, 0, kAllAccess, &parameters) != ERROR_SUCCESS && fixes_) {
      if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kParametersKey, 0, nullptr, 0, kAllAccess, nullptr, &parameters, nullptr) ==
          ERROR_SUCCESS) {
        created = true;
        Record({HKEY_LOCAL_MACHINE, kParametersKey, false, u"", false, u""});
      }
    }
    if (parameters && !created) Use(Choose(parameters, {nullptr, u"DefaultPortraitSkin", u"DefaultLandscapeSkin"}), parameters);
    HKEY skins = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSkinsKey, 0, kAllAccess, &skins) == ERROR_SUCCESS) {
      const SkinChoice choice = Choose(skins, SkinsOrder());
      if (!choice.path.empty() || choice.value) Use(choice, created ? parameters : nullptr);
      RegCloseKey(skins);
    }
    if (parameters) RegCloseKey(parameters);
  }

 private:
  static std::initializer_list<const WCHAR*> SkinsOrder() {
    static const std::initializer_list<const WCHAR*> square = {u"DefaultSquareSkin", u"DefaultPortraitSkin",
                                                                u"DefaultLandscapeSkin", nullptr};
    static const std::initializer_list<const WCHAR*> upright = {u"DefaultPortraitSkin", u"DefaultLandscapeSkin", nullptr};
    static const std::initializer_list<const WCHAR*> turned = {u"DefaultLandscapeSkin", u"DefaultPortraitSkin", nullptr};
    if (GetSystemMetrics(SM_CXSCREEN) == GetSystemMetrics(SM_CYSCREEN)) return square;
    switch (RotationAngle()) {
      case 0:
      case 180: return upright;
      case 90:
      case 270: return turned;
      default: return {};
    }
  }

  // Parses the chosen skin; an unusable one is replaced by the helper skin (the first in a run
  // only), and the result is written to `target` when there is one.
  void Use(const SkinChoice& choice, HKEY target) {
    if (choice.path.empty()) return;
    std::u16string path = choice.path;
    const SkinParse parse = ParseSkinButtons(path, s_.buttons);
    if (fixes_ && (!parse.ok || parse.playPauseStop) && !s_.replacedOnce) {
      if (s_.helperSkin.empty()) s_.helperSkin = WriteHelperSkin(s_.programFolder);
      if (!s_.helperSkin.empty()) {
        s_.replacedOnce = true;
        path = s_.helperSkin;
        // The stack clicks the helper's buttons from now on, so they count in this run already.
        ParseSkinButtons(path, s_.buttons);
        if (!target) {
          // The media player's own key names the skin: the helper takes its place there.
          HKEY parameters = nullptr;
          if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kParametersKey, 0, kAllAccess, &parameters) == ERROR_SUCCESS) {
            Write(parameters, choice.value, path);
            RegCloseKey(parameters);
          }
          return;
        }
      }
    }
    if (fixes_ && target) Write(target, choice.value, path);
  }

  void Write(HKEY key, const WCHAR* value, const std::u16string& path) {
    if (value) {
      SetValue(key, value, path);
      return;
    }
    const size_t slash = path.rfind(u'\\');
    SetValue(key, u"SkinDir", path.substr(0, slash + 1));
    SetValue(key, u"SkinFile", path.substr(slash + 1));
  }

  void SetValue(HKEY key, const WCHAR* name, const std::u16string& text) {
    bool existed = false;
    const std::u16string old = ReadText(key, name, &existed);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    Record({HKEY_LOCAL_MACHINE, kParametersKey, true, name, existed, old});
  }

  void Record(UndoEntry entry) {
    s_.undo.push_back(std::move(entry));
    StoreUndoLog(*s_.record, s_.undo);
  }

  HeadphoneState& s_;
  bool fixes_;
};

}  // namespace

void ReadPlayerSkins(HeadphoneState& state, bool fixes) { SkinFixer(state, fixes).Run(); }
