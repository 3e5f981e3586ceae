// The test interface of the power and notification services (see test_power.h).
#include "testing/test_power.h"

#include <notify.h>
#include <string>

#include "device/idle_timers.h"
#include "device/notify_store.h"
#include "device/power_state.h"

namespace zb::testing {

namespace power = device::power;

// Also run by TestDevice's constructor, so a device switched off earlier in the process starts on
// again.
void ResetPower() { power::Reset(); }

int BroadcastPower(DWORD message, DWORD flags, std::u16string_view state) {
  return power::Broadcast(message, flags, state);
}

int AnnounceDevice(const GUID& deviceClass, std::u16string_view name, bool attached) {
  return power::AnnounceDevice(deviceClass, name, attached);
}

// Each of these forwards its arguments unchanged to the power layer.
void SetPowerState(std::u16string_view name, DWORD flags) { power::SetSystemState(name, flags); }
DWORD RequestedPowerFlags() { return power::LastRequestedFlags(); }
int TimesSwitchedOff() { return power::TimesSwitchedOff(); }
void FailDeviceNotifications(bool fail) { power::SetDeviceRequestsFail(fail); }
int PowerSubscribers(bool devices) { return power::Subscribers(devices); }

void SetDisplayEscapes(bool supported) { power::SetDisplayEscapes(supported); }
DWORD DisplayPower() { return power::DisplayPower(); }
void SetDisplayPower(DWORD state) { power::SetDisplayPower(state); }
int DevicePower(std::u16string_view device) { return power::DevicePowerState(device); }
void SetDevicePower(std::u16string_view device, int state) { power::SetDevicePowerState(device, state); }

namespace idle = device::idle;
// Both timers are read through the same idle calls and differ only in the Timer passed.
DWORD SystemIdleResets() { return idle::Resets(idle::Timer::System); }
DWORD ShellIdleResets() { return idle::Resets(idle::Timer::Shell); }
uint64_t SystemIdleLastReset() { return idle::LastResetMs(idle::Timer::System); }
uint64_t ShellIdleLastReset() { return idle::LastResetMs(idle::Timer::Shell); }

// Only event records for the wake-up event start a program; every other record is passed over.
std::vector<DWORD> RaiseWakeupEvent() {
  std::vector<DWORD> started;
  for (const device::notify::Record& r : device::notify::All()) {
    if (r.type != CNT_EVENT || r.event != NOTIFICATION_EVENT_WAKEUP) continue;
    // Copied because CreateProcessW may write into its command line.
    std::u16string line = r.arguments;
    PROCESS_INFORMATION info{};
    // A program that fails to start is skipped, so the returned ids may be fewer than the matching
    // records, or none.
    if (!CreateProcessW(r.application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &info))
      continue;
    // Both handles are closed at once: callers get only the id.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    started.push_back(info.dwProcessId);
  }
  return started;
}

}  // namespace zb::testing
