// The version and platform queries, answered from the device profile: OS version, platform type
// ("PocketPC" or "SmartPhone"), OEM text, and the work area (the screen below the task bar, as the
// window system has it now: a turned screen is as wide as the profile's is high).
#include <algorithm>
#include <string>
#include <windows.h>

#include "coredll/resources/resource_gwes.h"
#include "device/profile.h"

namespace {

constexpr LONG kTaskBarHeight = 26;  // at 96 dpi

BOOL CopyText(const std::u16string& text, UINT bytes, PVOID data) {
  if (bytes / sizeof(WCHAR) < text.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<WCHAR*>(data);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return TRUE;
}

}  // namespace

extern "C" BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto profile = zb::device::CurrentProfile();
  info->dwMajorVersion = profile->osMajor;
  info->dwMinorVersion = profile->osMinor;
  info->dwBuildNumber = profile->osBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_CE;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

extern "C" BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto profile = zb::device::CurrentProfile();
  switch (action) {
    case SPI_GETPLATFORMTYPE:
      return CopyText(profile->platformType, param, data);
    case SPI_GETOEMINFO:
      return CopyText(profile->oemInfo, param, data);
    case SPI_GETWORKAREA: {
      auto* rect = static_cast<RECT*>(data);
      LONG bar = static_cast<LONG>(kTaskBarHeight * profile->dpi / 96);
      LONG width = static_cast<LONG>(profile->screenWidth), height = static_cast<LONG>(profile->screenHeight);
      static const auto metrics = [] {
        const DWORD error = GetLastError();
        auto found = zb::res::WindowCall<int (*)(int)>("GetSystemMetrics");
        SetLastError(error);  // a program without the window system is no failure here
        return found;
      }();
      if (metrics) {
        width = metrics(SM_CXSCREEN);
        height = metrics(SM_CYSCREEN);
      }
      *rect = RECT{0, bar, width, height};
      return TRUE;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}
