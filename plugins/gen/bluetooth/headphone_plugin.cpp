// The headphone plug-in's start and stop, its posing window and its dialogs. The undo log left by
// an earlier run is reverted at every start this copy owns, enabled or not: a plug-in switched
// off or without the stack still puts the media player's settings back as they were.
#include "plugins/gen/bluetooth/headphone_plugin.h"

#include <zbcrossing.h>

#include "plugins/gen/player_window.h"
#include "plugins/gen/plugin_settings.h"

namespace {

// The named mutex marks the one copy that owns the module: a copy that finds it already existing
// starts nothing, and its stop then returns at once.
constexpr WCHAR kMutex[] = u"ZonbrelHeadphonePlugin";
constexpr WCHAR kStack[] = u"\\Windows\\BTCEAVIF.DLL";
// The posing window takes the media player's own class and title, so every search for the real
// player must skip the posing window.
constexpr WCHAR kPlayerClass[] = u"WMP for Mobile Devices";
constexpr WCHAR kPlayerTitle[] = u"Windows Media";
constexpr WCHAR kCaption[] = u"Bluetooth Headphone";
constexpr DWORD kWindowStyle = 0x80800000;

// The last error is cleared first so that a stale ERROR_ALREADY_EXISTS is not read as a held
// mutex; the probe's handle is closed at once, so the probe never keeps the mutex itself.
bool MutexHeldElsewhere() {
  SetLastError(0);
  HANDLE probe = CreateMutexW(nullptr, FALSE, kMutex);
  const bool elsewhere = GetLastError() == ERROR_ALREADY_EXISTS;
  if (probe) CloseHandle(probe);
  return elsewhere;
}

// The folder without its trailing backslash; with no backslash, rfind gives npos and substr
// returns the whole path.
std::u16string RunningProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string folder(path);
  return folder.substr(0, folder.rfind(u'\\'));
}

// The real media player's window: by class and title, else by class alone near ours.
HWND RealPlayerWindow(HWND own) {
  // The posing window matches class and title too, so a hit on our own window falls through to the
  // sibling walk.
  HWND found = FindWindowW(kPlayerClass, kPlayerTitle);
  if (found && found != own) return found;
  auto isPlayer = [](HWND w) {
    WCHAR name[65] = {};
    GetClassNameW(w, name, 64);
    return wcscmp(name, kPlayerClass) == 0;
  };
  // Walks the z-order above our window, then below it, and returns the first window of the
  // player's class; GetClassNameW is held to 64 characters so the 65-slot buffer keeps its
  // terminator.
  for (HWND w = GetWindow(own, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
    if (isPlayer(w)) return w;
  for (HWND w = GetWindow(own, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (isPlayer(w)) return w;
  return nullptr;
}

// Each click that the stack sends carries a skin button's point in lParam; only an exact point
// match sends a command, and every message still reaches DefWindowProcW.
LRESULT CALLBACK PosingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HeadphoneState& s = Headphone();
  if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) && s.record) {
    for (const SkinButton& b : s.buttons) {
      if (b.point != lParam) continue;
      const LPARAM phase = message == WM_LBUTTONDOWN ? ZB_CMDSRC_PRESS : ZB_CMDSRC_RELEASE;
      // Play/pause, pause and stop are answered before the next click comes.
      if (b.command == kPlayPause || b.command == kPause || b.command == kStop)
        SendMessageW(s.record->hwndParent, WM_ZB_COMMAND, b.command, phase);
      else
        PostMessageW(s.record->hwndParent, WM_ZB_COMMAND, b.command, phase);
      break;
    }
  } else if (message == WM_ACTIVATE && LOWORD(wParam) != 0) {
    if (HWND real = RealPlayerWindow(window)) SetForegroundWindow(real);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HeadphoneState& Headphone() {
  static HeadphoneState state;
  return state;
}

void StartHeadphone(GenModule& record) {
  HeadphoneState& s = Headphone();
  // Reset first, so a restart keeps nothing that an earlier start left behind.
  s = HeadphoneState{};
  s.record = &record;
  SetLastError(0);
  s.mutex = CreateMutexW(nullptr, FALSE, kMutex);
  // A second copy drops its handle and leaves the mutex null, so its StopHeadphone does nothing
  // and the stored undo log stays with the owner.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(s.mutex);
    s.mutex = nullptr;
    return;
  }
  // The earlier run's log is reverted and cleared before the enable checks, so settings come back
  // even when the plug-in stays off.
  RevertUndoLog(LoadUndoLog(record));
  StoreUndoLog(record, {});
  // WidcommEnabled defaults to 1: a missing setting counts as enabled.
  if (GetFileAttributesW(kStack) == INVALID_FILE_ATTRIBUTES || ReadSettingNumber(record, u"WidcommEnabled", 1) == 0) return;
  s.programFolder = RunningProgramFolder();
  ReadPlayerSkins(s, ReadSettingNumber(record, u"WidcommNeedsFixes", 0) == 1);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PosingWindowProc;
  windowClass.hInstance = record.hDllInstance;
  windowClass.lpszClassName = kPlayerClass;
  // The headphone stack presses the media player's skin buttons by sending their points.
  static const ZB_CROSSING kFromStack[] = {{WM_LBUTTONDOWN, ZBCROSS_VALUES}, {WM_LBUTTONUP, ZBCROSS_VALUES}};
  ZbRegisterClassW(&windowClass, kFromStack);
  s.window = CreateWindowExW(0, kPlayerClass, kPlayerTitle, kWindowStyle, 0, 0, 0, 0, nullptr, nullptr, record.hDllInstance, nullptr);
}

void StopHeadphone(GenModule& record) {
  HeadphoneState& s = Headphone();
  if (!s.mutex) return;  // another copy runs the module, or this one never started
  if (s.window) DestroyWindow(s.window);
  if (!s.helperSkin.empty()) DeleteFileW(s.helperSkin.c_str());
  // Reverts the log this run built in s.undo; the stored log was already emptied at start and is
  // emptied again here.
  RevertUndoLog(s.undo);
  StoreUndoLog(record, {});
  UnregisterClassW(kPlayerClass, record.hDllInstance);
  CloseHandle(s.mutex);
  s = HeadphoneState{};
}

void HeadphoneConfig(HWND parent) {
  GenModule& record = GenRecordAt(kHeadphonePlugin);
  const std::u16string intro =
      u"This plugin allows devices running the Broadcom Widcomm Bluetooth stack to use stereo headphone buttons (AVRCP) to "
      u"control Zonbrel.";
  // A held mutex or a missing stack file shows only the explanation and changes no setting.
  if (MutexHeldElsewhere() || GetFileAttributesW(kStack) == INVALID_FILE_ATTRIBUTES) {
    MessageBoxW(parent,
                (intro + u" Your device does not appear to use this stack. Install the WMP Plugin Adapter to enable AVRCP.").c_str(),
                kCaption, MB_SETFOREGROUND);
    return;
  }
  auto state = [](int on) { return on ? u" (Currently enabled)" : u" (Currently disabled)"; };
  const std::u16string ask = intro + u" Would you like this functionality?" + state(ReadSettingNumber(record, u"WidcommEnabled", 1));
  // Any answer but Yes, closing the box included, switches the plug-in off.
  if (MessageBoxW(parent, ask.c_str(), kCaption, MB_YESNO | MB_SETFOREGROUND) != IDYES) {
    WriteSettingNumber(record, u"WidcommEnabled", 0);
    return;
  }
  WriteSettingNumber(record, u"WidcommEnabled", 1);
  const std::u16string fixes = std::u16string(u"Some devices need registry changes for this to work properly. Would you like to make "
                                              u"these changes?") +
                               state(ReadSettingNumber(record, u"WidcommNeedsFixes", 0));
  // The Yes comparison is stored as 1 or 0.
  WriteSettingNumber(record, u"WidcommNeedsFixes", MessageBoxW(parent, fixes.c_str(), kCaption, MB_YESNO | MB_SETFOREGROUND) == IDYES);
}

void HeadphoneAbout(HWND parent) {
  MessageBoxW(parent, u"Bluetooth Headphone Controls Plugin 1.4", u"About", MB_SETFOREGROUND);
}
