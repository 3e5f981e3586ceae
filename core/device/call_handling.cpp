// Call handling and the wake-up helper (see call_handling.h). After a wake-up the helper's own
// entry is gone from the notification database, so the player waits for the helper to end and
// registers it again. The wait runs on a main-window timer, never blocking the window, and only
// for a helper process this player wrote out: any other process id in a wake-up message is
// ignored.
#include "core/device/call_handling.h"

#include <aygshell.h>
#include <notify.h>
#include <tlhelp32.h>

#include <vector>

#include "core/modules/bound_system_functions.h"
#include "core/settings/registry_values.h"
#include "core/settings/settings.h"
#include "core/window/main_window_protocol.h"
#include "settingsui/shell_platform.h"
#include "skin/images/image_loader.h"

namespace {

// Resource id of the helper executable, stored under the resource type "WAKEUPAPPS" and written
// out to the temp folder by GetWakeupHelperPath(TRUE).
constexpr int kHelperResource = 145;
// How long the first timer phase polls a running helper before it gives up and re-registers
// anyway, measured against GetTickCount.
constexpr DWORD kHelperWaitMs = 10000;
constexpr UINT kHelperPollMs = 100;
// Pause between the helper's end (or the wait giving up) and the re-registration; it is also the
// only delay when a wake-up names no process to wait for.
constexpr UINT kAfterHelperMs = 500;
// The bits of the phone Status value whose change posts WM_ZB_PHONE_STATE to the window.
constexpr DWORD kPhoneStatusMask = 0x20030000;

// Shared by every function here through State(); which fields get used depends on the branch
// Register takes for the system generation.
struct CallState {
  HANDLE registryNotification = nullptr;
  // Set only on the oldest branch, where the helper is registered for wake-up events; null when
  // that registration failed or after Unregister.
  HANDLE helperNotification = nullptr;
  // Cache of the helper's full path; emptied by Unregister and by a failed extraction, then
  // rebuilt from the temp folder by the next GetWakeupHelperPath(FALSE).
  std::u16string helperPath;
  // The wait for a helper that ran: its process and when the wait gives up.
  HANDLE helperProcess = nullptr;
  DWORD helperDeadline = 0;
  // False while the first timer phase polls the helper; true once the timer is in its final step
  // that re-registers.
  bool waitDone = false;
};

CallState& State() {
  static CallState state;
  return state;
}

struct Generation {
  DWORD major;
  bool modern;
  bool newest;
};

// major is 0 when GetVersionExW fails, so then only a smartphone platform counts as modern; newest
// implies modern, which is why Register tests newest first.
Generation SystemGeneration() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  const DWORD major = GetVersionExW(&version) ? version.dwMajorVersion : 0;
  return {major, IsSmartphonePlatform() || major >= 4, major >= 5};
}

struct EventKey {
  const WCHAR* key;
  const WCHAR* classValue;
  const WCHAR* first;
  DWORD firstMessage;
  const WCHAR* second;  // written on major version 4 or more
  DWORD secondMessage;
};

// Each entry writes the main window's class and one or two message numbers under a shell event
// key, for systems that are modern but not newest.
constexpr EventKey kEventKeys[] = {
    {u"SOFTWARE\\Microsoft\\Shell\\Events\\PowerOn\\Zonbrel", u"Class", u"On", WM_ZB_SUSPEND, nullptr, 0},
    {u"SOFTWARE\\Microsoft\\Shell\\Event\\CallConnect\\Zonbrel", u"class", u"ConnectMsg", WM_ZB_CALL_CONNECTED,
     u"DisconnectMsg", WM_ZB_CALL_ENDED},
    {u"SOFTWARE\\Microsoft\\Shell\\Event\\IncomingCall\\Zonbrel", u"class", u"IncomingBegMsg", WM_ZB_CALL_CONNECTED,
     u"IncomingEndMsg", WM_ZB_CALL_ENDED},
};

void WriteEventKeys(DWORD major) {
  for (const EventKey& e : kEventKeys) {
    RegKey key;
    if (key.Create(HKEY_LOCAL_MACHINE, e.key) != ERROR_SUCCESS) continue;
    RegSetValueExW(key.get(), e.classValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(kMainWindowClass),
                   sizeof kMainWindowClass);
    WriteRegDword(key.get(), e.first, e.firstMessage);
    // A smartphone with major below 4 can reach here as modern, so the version is tested again and
    // only the first value is written there.
    if (e.second && major >= 4) WriteRegDword(key.get(), e.second, e.secondMessage);
  }
  // Sent once, after every key is written, to the window whose class is HHTaskBar.
  if (HWND taskBar = FindWindowW(u"HHTaskBar", nullptr)) SendMessageW(taskBar, WM_SETTINGCHANGE, 0, 0);
}

// Returns a pointer into `path`, valid only while that string lives: "\Temp\helper.exe" gives
// "helper.exe", and a name with no backslash comes back whole.
const WCHAR* FileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'\\');
  return path.c_str() + (slash == std::u16string::npos ? 0 : slash + 1);
}

void RegisterHelper(HWND window) {
  CallState& s = State();
  WCHAR program[MAX_PATH] = {};
  // The module path starts with a backslash, so this clears only entries naming the player's own
  // executable exactly.
  if (GetModuleFileNameW(nullptr, program, MAX_PATH)) ClearUserNotifications(program);
  WCHAR className[MAX_PATH] = {};
  GetClassNameW(window, className, MAX_PATH);
  const std::u16string helper = GetWakeupHelperPath(TRUE);
  if (helper.empty()) return;
  // Old helper entries are cleared by file name (a substring match) and by full path (an exact
  // match), then by kWakeupHelperName.
  ClearUserNotifications(FileNameOf(helper));
  ClearUserNotifications(helper.c_str());
  ClearUserNotifications(kWakeupHelperName);
  // The trigger takes a writable string while `helper` is const, so this copy supplies the
  // pointer.
  std::u16string path = helper;
  CE_NOTIFICATION_TRIGGER trigger{};
  trigger.dwSize = 52;
  trigger.dwType = CNT_EVENT;
  trigger.dwEvent = NOTIFICATION_EVENT_WAKEUP;
  trigger.lpszApplication = path.data();
  trigger.lpszArguments = className;
  // Null when the registration fails; HelperStillRegistered then reports false.
  s.helperNotification = CeSetUserNotificationEx(nullptr, &trigger, nullptr);
}

void Register(HWND window) {
  const Generation g = SystemGeneration();
  if (g.newest) {
    // The event keys a middle-generation run may have written are removed, so only the registry
    // watch reports calls here.
    for (const EventKey& e : kEventKeys) RegDeleteKeyW(HKEY_LOCAL_MACHINE, e.key);
    NOTIFICATIONCONDITION condition{REG_CT_ANYCHANGE, kPhoneStatusMask, {}};
    HANDLE notification = nullptr;
    if (SUCCEEDED(BoundRegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", window,
                                            WM_ZB_PHONE_STATE, 0, &condition, &notification)))
      State().registryNotification = notification;
  } else if (g.modern) {
    WriteEventKeys(g.major);
  } else {
    RegisterHelper(window);
  }
}

// Undoes whichever branch Register took, then removes the helper's file.
void Unregister() {
  CallState& s = State();
  const Generation g = SystemGeneration();
  if (g.newest && s.registryNotification) {
    BoundRegistryCloseNotification(s.registryNotification);
    s.registryNotification = nullptr;
  }
  if (s.helperNotification) {
    CeClearUserNotification(s.helperNotification);
    s.helperNotification = nullptr;
  }
  // Not extracting: the cached path or the temp folder's, so a helper file left by an earlier run
  // can still be found.
  const std::u16string helper = GetWakeupHelperPath(FALSE);
  if (helper.empty()) return;
  CSettings* settings = GetSettings();
  // On major 4 or more the clearing runs while the counter is below 2: counter 0 clears and
  // becomes 1, 1 clears and becomes 2, after that only the cached path is dropped; below major 4
  // it runs each time.
  if (g.major >= 4 && settings && settings->notificationsCleared >= 2) {
    s.helperPath.clear();
    return;
  }
  ClearUserNotifications(FileNameOf(helper));
  DeleteWakeupHelper();
  ClearUserNotifications(kWakeupHelperName);
  if (settings) ++settings->notificationsCleared;
  s.helperPath.clear();
}

// Whether the registered helper's notification is still in the database (the helper removes it
// when it runs).
bool HelperStillRegistered() {
  HANDLE registered = State().helperNotification;
  DWORD needed = 0;
  if (!registered) return false;
  // A size query only: a zero size is taken to mean the database no longer holds the entry.
  CeGetUserNotification(registered, 0, &needed, nullptr);
  return needed != 0;
}

// A wake-up message names the helper's process. A running process must be a copy of the
// helper this player wrote out (then `process` is its handle, to wait for); a process that has
// ended already counts only when the helper's registration is gone, as the helper leaves it.
bool TrustHelper(DWORD processId, HANDLE* process) {
  *process = nullptr;
  // A zero-timeout wait tells a running process (WAIT_TIMEOUT) from one that has ended.
  HANDLE running = OpenProcess(0, FALSE, processId);
  if (running && WaitForSingleObject(running, 0) == WAIT_TIMEOUT) {
    if (IsWakeupHelperProcess(processId)) {
      *process = running;
      return true;
    }
    // A running process that is not the helper is tested again; if it ended meanwhile it falls
    // through to the registration test like any ended process.
    const bool stillRunning = WaitForSingleObject(running, 0) == WAIT_TIMEOUT;
    CloseHandle(running);
    if (stillRunning) return false;
  } else if (running) {
    CloseHandle(running);
  }
  // Reached for a process that could not be opened, had ended, or ended between the tests: it
  // counts only when the helper's registration is gone.
  return !HelperStillRegistered();
}

void EndHelperWait() {
  CallState& s = State();
  if (s.helperProcess) CloseHandle(s.helperProcess);
  s.helperProcess = nullptr;
}

}  // namespace

// Mode 1 registers, 0 stops any wait and unregisters, 2 is a wake-up that starts the wait; other
// modes do nothing.
void RegisterCallHandling(int mode, HWND window, DWORD processId) {
  switch (mode) {
    case 1:
      Register(window);
      break;
    case 0:
      EndHelperWait();
      KillTimer(window, MAIN_TIMER_WAKEUP_HELPER);
      Unregister();
      break;
    case 2: {
      // Wake-ups matter only on the helper branch; modern systems use the event keys or the
      // registry watch.
      if (SystemGeneration().modern) return;
      CallState& s = State();
      HANDLE process = nullptr;
      // A process id of 0 skips the check and leaves `process` null, so the wait goes straight to
      // its final step.
      if (processId && !TrustHelper(processId, &process)) {
        OutputDebugStringW(u"Wake-up message that did not come from the player's helper: ignored\r\n");
        return;
      }
      // A new wake-up replaces any wait in progress, closing its handle first.
      EndHelperWait();
      s.helperProcess = process;
      s.helperDeadline = GetTickCount() + kHelperWaitMs;
      // With no handle there is nothing to poll: the timer starts in its final phase after 500 ms;
      // otherwise it polls every 100 ms.
      s.waitDone = process == nullptr;
      SetTimer(window, MAIN_TIMER_WAKEUP_HELPER, s.waitDone ? kAfterHelperMs : kHelperPollMs, nullptr);
      break;
    }
    default:
      break;
  }
}

void OnWakeupHelperTimer(HWND window) {
  CallState& s = State();
  if (!s.waitDone) {
    const bool ended = !s.helperProcess || WaitForSingleObject(s.helperProcess, 0) == WAIT_OBJECT_0;
    // The signed difference survives GetTickCount wrapping: a wait started at 0xFFFFF000 has
    // deadline 0x00001710, and at tick 0xFFFFF100 the difference 0xFFFFD9F0 is negative as LONG,
    // so polling goes on.
    if (!ended && static_cast<LONG>(GetTickCount() - s.helperDeadline) < 0) return;
    EndHelperWait();
    s.waitDone = true;
    KillTimer(window, MAIN_TIMER_WAKEUP_HELPER);
    // The poll becomes a single 500 ms step on the same timer id.
    SetTimer(window, MAIN_TIMER_WAKEUP_HELPER, kAfterHelperMs, nullptr);
    return;
  }
  KillTimer(window, MAIN_TIMER_WAKEUP_HELPER);
  s.waitDone = false;
  // Unregister then Register writes the helper out again and re-adds the wake-up registration the
  // helper removed.
  Unregister();
  Register(window);
}

// True only during the first timer phase with a helper handle held.
BOOL IsHelperWaitRunning() { return State().helperProcess != nullptr; }

void ClearUserNotifications(LPCWSTR application) {
  if (!application || !*application) return;
  DWORD count = 0;
  // The first call asks only for the count; a failure or a count of 0 leaves everything as it is.
  if (!CeGetUserNotificationHandles(nullptr, 0, &count) || count == 0) return;
  std::vector<HANDLE> handles(count);
  if (!CeGetUserNotificationHandles(handles.data(), count, &count)) return;
  // The second call may report fewer handles than the first; the vector is trimmed to them.
  handles.resize(count);
  std::vector<HANDLE> marked;
  for (HANDLE h : handles) {
    DWORD needed = 0;
    CeGetUserNotification(h, 0, &needed, nullptr);
    if (!needed) continue;
    std::vector<BYTE> buffer(needed);
    if (!CeGetUserNotification(h, needed, &needed, buffer.data())) continue;
    const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(buffer.data());
    const WCHAR* path = header->pcent ? header->pcent->lpszApplication : nullptr;
    if (!path) continue;
    // A backslash-led name must equal the whole path, ignoring case; any other is a case-sensitive
    // substring, so "helper.exe" matches "\Temp\helper.exe" but not "\Temp\HELPER.EXE".
    const bool match = application[0] == u'\\' ? _wcsicmp(path, application) == 0 : wcsstr(path, application) != nullptr;
    if (match) marked.push_back(h);
  }
  // Handles are cleared only after every entry has been read.
  for (HANDLE h : marked) CeClearUserNotification(h);
}

std::u16string GetWakeupHelperPath(BOOL extract) {
  CallState& s = State();
  if (extract) {
    WCHAR temp[MAX_PATH] = {};
    if (!ExtractResourceToTempFile(nullptr, MAKEINTRESOURCEW(kHelperResource), u"WAKEUPAPPS", u"exe", temp)) {
      s.helperPath.clear();
      return s.helperPath;
    }
    std::u16string target(temp);
    // The extracted temp file is renamed to kWakeupHelperName in the same folder: "\Temp\abc.exe"
    // becomes "\Temp\" plus that name.
    target = target.substr(0, target.find_last_of(u'\\') + 1) + kWakeupHelperName;
    // A previous copy was left read-only, which DeleteFileW refuses, so its attributes are cleared
    // before it is deleted to make way for the move.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(target.c_str());
    if (!MoveFileW(temp, target.c_str())) {
      // On a failed move the extracted file is removed and the cache emptied; callers treat an
      // empty path as no helper.
      DeleteFileW(temp);
      s.helperPath.clear();
      return s.helperPath;
    }
    // DeleteWakeupHelper and the next extraction both clear these attributes before deleting.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    s.helperPath = target;
    return s.helperPath;
  }
  if (s.helperPath.empty()) {
    WCHAR folder[MAX_PATH] = {};
    if (GetTempPathW(MAX_PATH, folder)) {
      std::u16string path(folder);
      // Adds the separator when the temp path lacks a trailing backslash.
      if (path.empty() || path.back() != u'\\') path += u'\\';
      s.helperPath = path + kWakeupHelperName;
    }
  }
  return s.helperPath;
}

void DeleteWakeupHelper() {
  const std::u16string path = GetWakeupHelperPath(FALSE);
  if (path.empty()) return;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
}

BOOL IsWakeupHelperProcess(DWORD processId) {
  const std::u16string path = GetWakeupHelperPath(FALSE);
  // False for id 0, no path, or no file at the path: a process counts only while the written-out
  // helper file exists.
  if (!processId || path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return FALSE;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return FALSE;
  BOOL found = FALSE;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  // Stops at the first match; only the executable's file name is compared, ignoring case.
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
    found = entry.th32ProcessID == processId && _wcsicmp(entry.szExeFile, FileNameOf(path)) == 0;
  CloseToolhelp32Snapshot(snapshot);
  return found;
}

HANDLE WakeupNotificationHandle() { return State().helperNotification; }
