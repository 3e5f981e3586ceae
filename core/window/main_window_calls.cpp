// The main window's phone and power messages: the device woke from a suspend (1357), a call
// connected (1358) or ended (1360), the phone's state bits changed (1361); and its timers that
// watch the call log (8) and resume after a call (16). A call fades the music out and pauses it
// when "autoPauseDuringCall" asks; "autoUnpauseAfterCall" brings back, with a fade in, only what
// the call paused, never what the user had paused. The work runs from the window's queue: a
// message that did not come from there (wParam 0x23) posts itself again first.
#include "core/common/named_events.h"
#include "core/common/os_version.h"
#include "core/device/call_handling.h"
#include "core/modules/bound_system_functions.h"
#include "core/settings/settings.h"
#include "core/window/command_target.h"
#include "core/window/main_window.h"
#include "core/window/main_window_messages.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_state.h"
#include "core/window/program_state.h"

namespace {

constexpr WPARAM kFromQueue = 0x23;
constexpr DWORD kSuspendGraceMs = 14999;
constexpr DWORD kPhoneInCallBits = 0x20030000;
constexpr int kFadeMs = 1000;
constexpr DWORD kFadeStepMs = 10;
constexpr UINT kCallLogPeriodMs = 1000;
constexpr UINT kResumeAfterCallMs = 4000;

// Moves the volume from `from` to `to` over a second; the window waits meanwhile, as the
// device's own fade does.
void FadeVolume(ICommandTarget* target, int from, int to) {
  const DWORD start = GetTickCount();
  for (DWORD elapsed = 0; elapsed < static_cast<DWORD>(kFadeMs); elapsed = GetTickCount() - start) {
    target->SetVolume(from + (to - from) * static_cast<int>(elapsed) / kFadeMs);
    Sleep(kFadeStepMs);
  }
  target->SetVolume(to);
}

// The number of entries of the phone's call log; -1 when it cannot be read.
int CallLogEntries() {
  HANDLE log = nullptr;
  if (FAILED(BoundPhoneOpenCallLog(&log))) return -1;
  DWORD count = 0;
  const bool read = SUCCEEDED(BoundPhoneSeekCallLog(log, CALLLOG_SEEK_END, 0, &count));
  if (read && count) {
    DWORD last = 0;
    BoundPhoneSeekCallLog(log, CALLLOG_SEEK_BEGINNING, count - 1, &last);
  }
  BoundPhoneCloseCallLog(log);
  return read ? static_cast<int>(count) : -1;
}

// Systems before version 4 tell no end of a call: the call is over once the log has an entry
// more than when it began.
void WatchCallLog(HWND window) {
  MainWindowState& state = MainWindow();
  if (OsMajorVersion() >= 4) {
    state.callLogMark = 0;
    return;
  }
  const int entries = CallLogEntries();
  if (entries > 0) {
    state.callLogMark = entries - 1;
    SetTimer(window, MAIN_TIMER_CALL_LOG, kCallLogPeriodMs, nullptr);
  }
}

}  // namespace

LRESULT OnSuspend(HWND window, WPARAM wParam, LPARAM lParam) {
  // lParam: the wake-up helper's process id, when the helper sent it.
  if (wParam != kFromQueue) return PostMessageW(window, WM_ZB_SUSPEND, kFromQueue, lParam);
  ICommandTarget* target = GetCommandTarget();
  CSettings* settings = GetSettings();
  if (settings && settings->stopAtSuspend && target->IsPlaying() && !target->IsPaused()) {
    // A play command just before the suspend (a button that woke the device) keeps playing.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME then{}, nowTime{};
    SystemTimeToFileTime(&Program().lastPlayTime, &then);
    SystemTimeToFileTime(&now, &nowTime);
    const auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const ULONGLONG systemMs = ticks(nowTime) > ticks(then) ? (ticks(nowTime) - ticks(then)) / 10000 : 0;
    if (GetTickCount() - Program().lastPlayTick > kSuspendGraceMs || systemMs > kSuspendGraceMs) target->TogglePause();
  }
  RegisterCallHandling(2, window, static_cast<DWORD>(lParam));
  return 1;
}

// Posted by the registry notification on the phone's "Status": the value comes in lParam (wParam
// is the word the registration gave, 0).
LRESULT OnPhoneState(HWND window, WPARAM, LPARAM status) {
  const bool inCall = (static_cast<DWORD>(status) & kPhoneInCallBits) != 0;
  SendMessageW(window, inCall ? WM_ZB_CALL_CONNECTED : WM_ZB_CALL_ENDED, kFromQueue, 0);
  return 1;
}

LRESULT OnCallConnected(HWND window, WPARAM wParam, LPARAM lParam) {
  if (wParam != kFromQueue) return PostMessageW(window, WM_ZB_CALL_CONNECTED, kFromQueue, lParam);
  MainWindowState& state = MainWindow();
  CSettings* settings = GetSettings();
  // A resume still waiting from a call just ended would start the music in this one.
  KillTimer(window, MAIN_TIMER_CALL_RESUME);
  if (settings && settings->autoPauseDuringCall) {
    ICommandTarget* target = GetCommandTarget();
    WakeDisplay(FALSE);
    if (target->IsPlaying() && !target->IsPaused()) {
      const int volume = target->GetVolume();
      FadeVolume(target, volume, 0);
      target->TogglePause();
      target->SetVolume(volume);
      state.pausedByCall = TRUE;
    }
    state.callLogMark = -1;
    if (settings->autoUnpauseAfterCall) WatchCallLog(window);
  }
  RaiseNamedEvent(u"Zonbrel/Call/Connected");
  return 1;
}

LRESULT OnCallEnded(HWND window, WPARAM wParam, LPARAM lParam) {
  if (wParam != kFromQueue) return PostMessageW(window, WM_ZB_CALL_ENDED, kFromQueue, lParam);
  MainWindowState& state = MainWindow();
  CSettings* settings = GetSettings();
  if (state.callLogMark != -1) {
    state.callLogMark = -1;
    KillTimer(window, MAIN_TIMER_CALL_LOG);
    if (settings && settings->autoUnpauseAfterCall) SetTimer(window, MAIN_TIMER_CALL_RESUME, kResumeAfterCallMs, nullptr);
  }
  RaiseNamedEvent(u"Zonbrel/Call/Ended");
  return 1;
}

void OnCallLogTimer(HWND window) {
  KillTimer(window, MAIN_TIMER_CALL_LOG);
  const int mark = MainWindow().callLogMark;
  if (mark == -1) return;
  const int entries = CallLogEntries();
  if (entries <= 0) return;
  if (entries - 1 == mark) {
    SetTimer(window, MAIN_TIMER_CALL_LOG, kCallLogPeriodMs, nullptr);
  } else if (entries - 1 > mark) {
    SendMessageW(window, WM_ZB_CALL_ENDED, kFromQueue, 0);  // the call has been logged: it is over
  }
}

void OnCallResumeTimer(HWND window) {
  KillTimer(window, MAIN_TIMER_CALL_RESUME);
  MainWindowState& state = MainWindow();
  CSettings* settings = GetSettings();
  ICommandTarget* target = GetCommandTarget();
  const bool resume = state.pausedByCall && settings && settings->autoUnpauseAfterCall && target->IsPlaying() &&
                      target->IsPaused();
  state.pausedByCall = FALSE;
  if (!resume) return;
  const int volume = target->GetVolume();
  target->SetVolume(0);
  target->TogglePause();
  FadeVolume(target, 0, volume);
}
