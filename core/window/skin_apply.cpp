// Applying a skin to the main window: of the skins chosen for the screen (skin_for_screen.h), the
// first that can be worn is read into a new skin model (each one passed over is logged with the
// reason); the built-in skin is read from the program's own image, so that a full store still
// leaves the player its face. The model is fitted to the window and handed to the player core;
// the main window finishes the change on message 1330.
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
#include "core/window/skin_for_screen.h"
#include "core/window/trusted_buffers.h"
#include "skin/elements/skin.h"
#include "skin/script/builtin_skin.h"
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

// The skin model of the first of the choice that can be worn; null when not even the built-in
// skin loads. Every skin passed over is logged with the reason. `*worn` is the skin worn.
CSkin* LoadSkinModel(HWND window, const std::vector<std::u16string>& choice, std::u16string* worn) {
  auto skin = std::make_unique<CSkin>(window);
  for (const std::u16string& file : choice) {
    const std::u16string why = LoadGuarded(window, skin, file.c_str());
    if (why.empty()) {
      *worn = file;
      return skin.release();
    }
    LogSkinRefused(IsBuiltInSkinPackage(file.c_str()) ? u"the built-in skin " + file : file, why);
    ForgetRefusedChoice(file);
  }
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

// Wears the choice for the screen. A screen that turned under the skin worn (`turned`) has it
// worn anew even when the choice is the same skin: the window changed its size.
BOOL ApplySkin(BOOL show, LPCWSTR commandLine, bool turned) {
  CPlayerCore* core = PeekPlayerCore();
  HWND window = Program().mainWindow;
  if (!core || !window) return FALSE;
  AppliedSkin& applied = Applied();
  const std::vector<std::u16string> candidates = SkinChoiceForScreen(
      GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), turned ? applied.path.c_str() : nullptr);
  CopySkinSettings();
  // Unchanged when the first choice is worn already.
  const bool same = !turned && candidates.front() == applied.path;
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
  if (ApplySkin(TRUE, commandLine, false)) return TRUE;
  // Not even the built-in skin loads: the plain window is shown, so that start-up still finishes.
  if (!commandLine || !IsSwitch(commandLine, u"/SILENT")) ShowWindow(window, SW_SHOW);
  if (commandLine) TrustBuffer(commandLine, wcslen(commandLine) + 1);
  return PostMessageW(window, WM_ZB_SKIN_SHOWN, 0, reinterpret_cast<LPARAM>(commandLine));
}

BOOL ApplyChosenSkin() { return ApplySkin(FALSE, nullptr, false); }

BOOL ApplySkinToTurnedScreen() { return ApplySkin(FALSE, nullptr, true); }

LPCWSTR AppliedSkinPath() { return Applied().path.c_str(); }
