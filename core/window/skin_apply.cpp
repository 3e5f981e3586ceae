// Applying a skin to the main window: the files of the screen's shape are chosen for the screen
// (the stored skin, its variant, the default skin, any variant, any skin file), the first that
// can be worn is read into a new skin model (each one passed over is logged with the reason),
// else the built-in skin, read from the program's own image so that a full store still leaves
// the player its face; the model is fitted to the window and handed to the player core; the
// main window finishes the change on message 1330.
#include <memory>
#include <string>
#include <vector>

#include "core/common/crash_report.h"
#include "core/common/crash_test_points.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_protocol.h"
#include "core/window/main_window_state.h"
#include "core/window/program_state.h"
#include "core/window/trusted_buffers.h"
#include "settingsui/data_files.h"
#include "skin/elements/skin.h"
#include "skin/script/builtin_skin.h"
#include "skin/script/skin_choice.h"
#include "skin/script/skin_file_types.h"
#include "skin/script/skin_fit.h"
#include "skin/script/skin_package.h"
#include "skin/script/skin_wearable.h"
#include "skin/state/skin_settings.h"

namespace {

constexpr int kUiRefreshAll = 0;
constexpr int kUiSkinChanging = 25;

// The skin file applied last and the colour settings it was applied with.
struct AppliedSkin {
  std::u16string path;
  DWORD adjustColors = 0;
  LONG hue = 0, saturation = 0;
};

AppliedSkin& Applied() {
  static AppliedSkin applied;
  return applied;
}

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

std::u16string AllSkinMasks() {
  WCHAR masks[64] = {};
  BuildSkinFileMask(-1, masks);
  return masks;
}

std::u16string StoredSkin() {
  WCHAR stored[MAX_PATH] = {};
  if (CSettings* settings = GetSettings()) settings->LoadSkin(stored);
  return stored;
}

std::u16string DefaultSkinFile() {
  WCHAR path[MAX_PATH] = {};
  if (CSettings* settings = GetSettings()) settings->GetSkinPath(path);
  return path;
}

// The variant the search finds for the screen: of the stored skin, or of any skin when null. The
// skin applied now does not count as nothing found: whether anything changed is decided later.
std::u16string Variant(LPCWSTR stored, int width, int height) {
  WCHAR found[MAX_PATH] = {};
  if (!FindSkinVariantForScreen(stored, width, height, SearchSkinFiles(AllSkinMasks().c_str()), nullptr, found)) return {};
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

// The skin files for this screen, in the order of preference, each once; the built-in skin is
// not among them: it is what is left when none of them can be worn. A skin of another shape than
// the screen is none of them, whoever chose it: the built-in skin fits and it would be stretched.
// `worn`, when given, is the skin worn now: its variant for this screen comes right after the
// stored skin, so that a turned screen keeps the skin the user chose in the other shape.
std::vector<std::u16string> SkinCandidates(int width, int height, LPCWSTR worn = nullptr) {
  std::vector<std::u16string> files;
  const std::u16string stored = StoredSkin();
  if (BuiltInSkinChosen(stored)) return files;
  auto offer = [&files, width, height](const std::u16string& file) {
    if (!Usable(file) || !SkinFileFitsScreen(file.c_str(), width, height)) return;
    for (const std::u16string& f : files)
      if (!_wcsicmp(f.c_str(), file.c_str())) return;
    files.push_back(file);
  };
  offer(stored);
  if (worn && *worn) offer(Variant(worn, width, height));
  const std::u16string variant = Variant(stored.c_str(), width, height);
  offer(variant.empty() ? DefaultSkinFile() : variant);
  offer(DefaultSkinFile());
  offer(Variant(nullptr, width, height));
  for (int row = 0; row < kSkinFileExtensionCount; ++row) {
    WCHAR mask[16] = {};
    BuildSkinFileMask(row, mask);
    for (const std::u16string& found : SearchSkinFiles(mask)) offer(found);
  }
  return files;
}

void CopySkinSettings() {
  SkinSettings& s = CurrentSkinSettings();
  if (CSettings* settings = GetSettings()) {
    s.adjustColors = settings->adjustColors != 0;
    s.adjustColorsHue = settings->adjustColorsHue;
    s.adjustColorsSat = settings->adjustColorsSat;
    s.useGDIFont = settings->useGDIFont != 0;
    s.showPlaylistOnWmpSkins = settings->showPlaylistOnWmpSkins != 0;
  }
}

bool SameColours(const AppliedSkin& a, const SkinSettings& s) {
  return a.adjustColors == static_cast<DWORD>(s.adjustColors) && a.hue == s.adjustColorsHue &&
         a.saturation == s.adjustColorsSat;
}

void LogSkinRefused(const std::u16string& file, const std::u16string& why) {
  const std::u16string line = u"Skin: cannot wear " + file + u": " + why + u"\r\n";
  OutputDebugStringW(line.c_str());
}

// Models a fault left half made. They are never destroyed: their state is unknown, and what they
// set up may still point at them. They are kept for the process's life rather than lost.
void KeepAbandoned(CSkin* skin) {
  static auto* const abandoned = new std::vector<CSkin*>;
  abandoned->push_back(skin);
}

// Reads one file into the model; why it cannot be worn, empty when it can. A fault while it is
// read is reported through the crash report and refuses the file; the model it left half made is
// abandoned and a fresh one takes its place.
std::u16string LoadGuarded(HWND window, std::unique_ptr<CSkin>& skin, LPCWSTR file) {
  std::u16string why;
  const BOOL finished = GuardedRegion(
      [&] {
        CrashTestPoint(CRASH_PLACE_SKIN_LOADER);
        why = LoadWearableSkin(skin.get(), file);
      },
      [](EXCEPTION_POINTERS* pointers) { return ShowCrashReport(nullptr, pointers); });
  if (finished) return why;
  OutputDebugStringW(u"Exception\r\n");
  KeepAbandoned(skin.release());
  skin = std::make_unique<CSkin>(window);
  return u"Exception";
}

// A package refused for what it would unpack to is refused again at every start: it does not
// stay the stored choice.
void ForgetRefusedChoice(const std::u16string& file) {
  CSettings* settings = GetSettings();
  if (!settings || SkinPackageRefusal(file.c_str()).empty() || _wcsicmp(file.c_str(), StoredSkin().c_str())) return;
  settings->ForgetSkin();
  const std::u16string line = u"Skin: " + file + u" is no longer the chosen skin\r\n";
  OutputDebugStringW(line.c_str());
}

// The skin model of the first candidate that can be worn, else of the built-in skin; null when
// not even that loads. Every file passed over is logged with the reason. `*worn` is the file
// worn.
CSkin* LoadSkinModel(HWND window, const std::vector<std::u16string>& candidates, std::u16string* worn) {
  auto skin = std::make_unique<CSkin>(window);
  for (const std::u16string& file : candidates) {
    const std::u16string why = LoadGuarded(window, skin, file.c_str());
    if (why.empty()) {
      *worn = file;
      return skin.release();
    }
    LogSkinRefused(file, why);
    ForgetRefusedChoice(file);
  }
  const std::u16string why = LoadGuarded(window, skin, kBuiltInSkinPackage);
  if (why.empty()) {
    *worn = kBuiltInSkinPackage;
    return skin.release();
  }
  LogSkinRefused(u"the built-in skin", why);
  return nullptr;
}

// The window's client area, less the task bar where the skin asks for it.
SIZE SkinTarget(HWND window, CSkin* skin) {
  RECT client{}, work{}, frame{};
  GetClientRect(window, &client);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(window, &frame);
  const int taskbar = work.top;
  SIZE target{client.right - client.left, client.bottom - client.top};
  if (IsSmartphoneDevice()) return SIZE{work.right - work.left, work.bottom - work.top};
  if (taskbar > 0 && frame.top == taskbar) target.cy += taskbar;
  // A skin that leaves room for the title bar (pragma 1, as the classic script does) has its
  // window moved below it unless the player is full screen: it is laid out in what is left there,
  // so that it is shown whole.
  const CSettings* settings = GetSettings();
  const bool fullScreen = settings && settings->taskbar != 0;
  if (skin->GetPragma(4) || (skin->GetPragma(1) && (skin->GetPragma(5) || !fullScreen))) target.cy -= taskbar;
  return target;
}

BOOL ApplySkin(BOOL show, LPCWSTR commandLine) {
  CPlayerCore* core = PeekPlayerCore();
  HWND window = Program().mainWindow;
  if (!core || !window) return FALSE;
  const std::vector<std::u16string> candidates =
      SkinCandidates(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  CopySkinSettings();
  AppliedSkin& applied = Applied();
  // Unchanged when the first choice is worn already; the built-in skin, never a candidate, is
  // always read again.
  const bool same = !candidates.empty() && candidates.front() == applied.path;
  if (same && SameColours(applied, CurrentSkinSettings())) return FALSE;
  applied.path.clear();
  applied.adjustColors = CurrentSkinSettings().adjustColors;
  applied.hue = CurrentSkinSettings().adjustColorsHue;
  applied.saturation = CurrentSkinSettings().adjustColorsSat;
  core->ApplySkin(nullptr);

  std::u16string worn;
  CSkin* skin = LoadSkinModel(window, candidates, &worn);
  if (!skin) return FALSE;
  applied.path = worn;
  if (skin->GetPragma(5))
    if (CSettings* settings = GetSettings()) settings->taskbar = 0;
  const SIZE target = SkinTarget(window, skin);
  FitSkinToSize(skin, target.cx, target.cy);
  core->ApplySkin(skin);
  core->SendUiCommand(kUiRefreshAll, nullptr);

  const bool silent = commandLine && IsSwitch(commandLine, u"/SILENT");
  if (show) {
    if (silent) {
      ShowWindow(window, SW_HIDE);
    } else {
      ShowWindow(window, SW_SHOW);
      SetForegroundWindow(window);
      SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    }
  }
  MainWindow().skinLoading = FALSE;
  core->SendUiCommand(kUiSkinChanging, nullptr);
  InvalidateRect(window, nullptr, TRUE);
  SetCursor(nullptr);
  LPCWSTR line = show && commandLine && !silent ? commandLine : nullptr;
  if (line) TrustBuffer(line, wcslen(line) + 1);
  PostMessageW(window, WM_ZB_SKIN_SHOWN, 0, reinterpret_cast<LPARAM>(line));
  return TRUE;
}

}  // namespace

BOOL ApplyDefaultSkin(HWND window, LPCWSTR commandLine) {
  if (ApplySkin(TRUE, commandLine)) return TRUE;
  // Not even the built-in skin loads: the plain window is shown, so that start-up still finishes.
  if (!commandLine || !IsSwitch(commandLine, u"/SILENT")) ShowWindow(window, SW_SHOW);
  if (commandLine) TrustBuffer(commandLine, wcslen(commandLine) + 1);
  return PostMessageW(window, WM_ZB_SKIN_SHOWN, 0, reinterpret_cast<LPARAM>(commandLine));
}

BOOL ApplyChosenSkin() { return ApplySkin(FALSE, nullptr); }

BOOL FindSkinForScreen(WCHAR* out, int width, int height) {
  const std::u16string stored = StoredSkin();
  return FindSkinVariantForScreen(stored.c_str(), width, height, SearchSkinFiles(AllSkinMasks().c_str()),
                                  Applied().path.c_str(), out);
}

BOOL ListSkinFiles(WCHAR* out, int width, int height) {
  if (!out) return FALSE;
  out[0] = 0;
  const std::u16string worn = Applied().path;
  for (const std::u16string& file : SkinCandidates(width, height, worn.c_str())) {
    // Only a skin that says its size is made for one; one that does not would be stretched.
    SkinVariant v{};
    if (!ReadSkinVariant(file.c_str(), &v) || v.size.cx <= 0 || v.size.cy <= 0) continue;
    if (!_wcsicmp(file.c_str(), worn.c_str())) return FALSE;  // worn already
    if (file.size() >= MAX_PATH) continue;
    wcscpy(out, file.c_str());
    return TRUE;
  }
  return FALSE;
}

LPCWSTR AppliedSkinPath() { return Applied().path.c_str(); }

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
