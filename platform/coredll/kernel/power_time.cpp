// The device's power status, as its profile says.
#include <windows.h>

#include "device/profile.h"

// Ignores its second argument and reads the current profile on every call; a null status fails
// with ERROR_INVALID_PARAMETER.
extern "C" BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX status, BOOL) {
  if (!status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The struct is zeroed first, so any field not set below reads as zero.
  const auto profile = zb::device::CurrentProfile();
  *status = SYSTEM_POWER_STATUS_EX{};
  status->ACLineStatus = static_cast<BYTE>(profile->acLineStatus);
  status->BatteryFlag = static_cast<BYTE>(profile->batteryFlag);
  status->BatteryLifePercent = static_cast<BYTE>(profile->batteryPercent);
  // Battery times and the backup battery are not taken from the profile; each of them is reported
  // as unknown.
  status->BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  status->BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
  status->BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
  status->BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  status->BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  status->BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
  return TRUE;
}
