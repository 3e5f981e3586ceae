// WinMain of the player: one copy runs; a second start hands its command line to it and ends.
// The first copy sets up the platform events, the main window and the loop, and at the end
// tears them down in a fixed order (the core and the settings went with the main window).
#include <windows.h>

#include "core/device/notification_thread.h"
#include "core/modules/bound_function.h"
#include "core/window/main_window.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_protocol.h"
#include "core/common/named_events.h"
#include "core/program/message_loop.h"
#include "core/program/single_instance.h"
#include "core/window/program_state.h"
#include "core/window/repeat_timers.h"
#include "core/settings/button_table.h"
#include "core/settings/settings.h"
#include "skin/script/skin_file_types.h"

namespace {

// The record's layout as InitCommonControlsEx reads it: its own byte size first, then the control
// classes to register.
struct CommonControlsInit {
  DWORD size;
  DWORD classes;
};
constexpr DWORD kCommonControlClasses = 0x43F;
constexpr WORD kShellStartOrdinal = 9;
// How long teardown waits for the notification thread to end; its handle is closed after that wait
// whether the thread has ended or not.
constexpr DWORD kNotificationStopMs = 1000;

// The common controls and the shell's start call, where the device has them.
void InitSystemLibraries() {
  using InitControls = BOOL (*)(const CommonControlsInit*);
  // Each call is made only when its lookup yields a function, so a device without the module or
  // the export skips that step.
  if (auto init = BoundFunction<InitControls>(GetModuleHandleW(u"commctrl"), u"InitCommonControlsEx")) {
    CommonControlsInit record{sizeof record, kCommonControlClasses};
    init(&record);
  }
  using ShellStart = void (*)();
  if (auto start = BoundFunction<ShellStart>(GetModuleHandleW(u"aygshell"), MAKEINTRESOURCEW(kShellStartOrdinal)))
    start();
}

// Reads the name of the system's activity event from the registry and opens it; activityEvent
// stays unset when the key or value is missing or not REG_SZ.
void OpenActivityEvent() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GWE", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  WCHAR name[64] = {};
  DWORD type = 0;
  // One WCHAR is held back, so the zero-filled buffer keeps a terminator even when the stored text
  // has none.
  DWORD size = sizeof name - sizeof(WCHAR);
  if (RegQueryValueExW(key, u"ActivityEvent", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    // With a name that already exists, CreateEventW opens that event and its initial-state
    // arguments are ignored.
    Program().activityEvent = CreateEventW(nullptr, TRUE, FALSE, name);
  }
  RegCloseKey(key);
}

// Serves as the exit path of every early return (exit code 0), and again at the very end of a
// normal run, where its result is ignored.
int EndEarly() {
  if (Program().instanceEvent) CloseHandle(Program().instanceEvent);
  Program().instanceEvent = nullptr;
  return 0;
}

bool HandOverIfRunning() {
  HWND running = FindWindowW(kMainWindowClass, nullptr);
  if (!running) return false;
  HandOverCommandLine(running, Program().commandLine.c_str());
  return true;
}

// Null and INVALID_HANDLE_VALUE are both treated as no handle; leaving INVALID_HANDLE_VALUE behind
// makes a second call do nothing.
void CloseIfValid(HANDLE& handle) {
  if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
  InitSystemLibraries();
  ProgramState& program = Program();
  program.instance = instance;
  program.commandLine = commandLine ? commandLine : u"";
  // Cleared first so the ERROR_ALREADY_EXISTS test below reads what CreateEventW left, not an
  // older error.
  SetLastError(0);

  // A named, manual-reset event created signalled; finding it already there means another copy has
  // started.
  program.instanceEvent = CreateEventW(nullptr, TRUE, TRUE, u"Zonbrel/Instance");
  bool lookForWindow = true;
  if (program.instanceEvent && GetLastError() == ERROR_ALREADY_EXISTS) {
    const InstanceWait wait = WaitForRunningCopy(program.instanceEvent);
    if (wait == InstanceWait::kGiveUp) return EndEarly();
    lookForWindow = wait == InstanceWait::kLookForWindow;
  }
  if (lookForWindow && HandOverIfRunning()) return EndEarly();
  if (IsSwitch(program.commandLine.c_str(), u"/WAKEUP")) return EndEarly();

  RecordPlayCommandTime();
  InitButtonPresets();
  if (!program.commandLine.empty() && GetSkinFileType(program.commandLine.c_str())) {
    StoreChosenSkin(program.commandLine.c_str());
    program.commandLine.clear();
  }
  // Checked again after the skin handling; a skin-file command line has been stored and cleared by
  // then, so a running copy is handed an empty line.
  if (lookForWindow && HandOverIfRunning()) return EndEarly();
  program.inputEvent = CreateEventW(nullptr, FALSE, FALSE, u"INPUTEVENT");
  OpenActivityEvent();
  // Bit 0 of the button flags turns on the arrow pairing that PreTranslateMessage applies.
  if (CSettings* settings = GetSettings()) program.arrowPairing = settings->buttonFlags & 1;
  RaiseNamedEvent(u"Zonbrel/Instance/Started");
  if (!program.dpiX) {
    HDC screen = GetDC(nullptr);
    program.dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    program.dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  // The class is registered only when WinMain gets no previous instance handle.
  if (!previous && !RegisterMainWindowClass(instance)) return EndEarly();
  if (!CreateMainWindow(instance, show)) {
    // Other programs may hold all the windows, queues or objects the device has room for.
    WCHAR line[96];
    wsprintfW(line, u"Zonbrel: the main window could not be made (error %u); the player ends\r\n", GetLastError());
    OutputDebugStringW(line);
    return EndEarly();
  }
  // Unnamed auto-reset event handed to the notification thread as its parameter; setting it during
  // teardown asks the thread to stop. Without it no thread is started.
  HANDLE stopNotifications = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE notifications =
      stopNotifications ? CreateThread(nullptr, 0, NotificationThread, stopNotifications, 0, nullptr) : nullptr;

  const int exitCode = RunMessageLoop();

  EndDisplayControl();
  EndButtons();
  if (stopNotifications) EventModify(stopNotifications, EVENT_SET);
  if (notifications) {
    WaitForSingleObject(notifications, kNotificationStopMs);
    CloseHandle(notifications);
  }
  if (stopNotifications) CloseHandle(stopNotifications);
  CloseIfValid(program.inputEvent);
  CloseIfValid(program.activityEvent);
  RaiseNamedEvent(u"Zonbrel/Instance/Stopping");
  CloseEventWaiters();
  ClearRepeatTimers();
  // The instance event is closed last, so a later start finds it for as long as this copy is still
  // ending.
  EndEarly();
  return exitCode;
}
