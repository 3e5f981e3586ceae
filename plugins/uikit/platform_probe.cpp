// The kit's platform probes (see platform_probe.h). The shell's functions are bound by name at
// each call, so that a library loads on devices whose shell lacks them.
#include "plugins/uikit/platform_probe.h"

#include <zbproc.h>

#include "core/common/text_search.h"

namespace {

constexpr WCHAR kSmartphone[] = u"SmartPhone";
constexpr UINT kPlatformTypeChars = 128;
constexpr UINT kTrayRefreshTitle = 4, kTrayRefreshIcons = 8;

int g_smartphone = -1;  // -1 until first asked

typedef BOOL (*SetNavBarTextFn)(HWND, LPCWSTR);
typedef HRESULT (*GetUIMetricsFn)(SHUIMETRIC, PVOID, DWORD, DWORD*);

}  // namespace

BOOL g_squareScreen = FALSE;
BOOL g_shortScreen = FALSE;

BOOL IsOsVersionAtLeast(DWORD major, BOOL exact) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return FALSE;
  return exact ? info.dwMajorVersion == major : info.dwMajorVersion >= major;
}

BOOL IsSmartphonePlatform() {
  if (g_smartphone != -1) return g_smartphone;
  WCHAR type[kPlatformTypeChars] = {};
  if (SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0))
    g_smartphone = lstrcmpW(type, kSmartphone) == 0 ? 1 : 0;
  else
    // Older Smartphone systems refuse the query; they are the ones of major version 3.
    g_smartphone = GetLastError() == ERROR_ACCESS_DENIED ? (IsOsVersionAtLeast(3, TRUE) ? 1 : 0) : 0;
  return g_smartphone;
}

void ForgetSmartphonePlatform() { g_smartphone = -1; }

int GetTaskBarHeight() {
  HWND bar = FindWindowW(u"HHTaskBar", nullptr);
  RECT r{};
  if (!bar || !GetWindowRect(bar, &r)) return 0;
  return r.bottom - r.top;
}

BOOL IsSquareScreen() { return GetSystemMetrics(SM_CXSCREEN) == GetSystemMetrics(SM_CYSCREEN); }

BOOL IsShortScreen() {
  int limit = 240;
  if (HDC screen = GetDC(nullptr)) {
    limit = GetDeviceCaps(screen, LOGPIXELSY) * 240 / 96;
    ReleaseDC(nullptr, screen);
  }
  return GetSystemMetrics(SM_CYSCREEN) <= limit;
}

void CacheSquareScreen() { g_squareScreen = IsSquareScreen(); }
void CacheShortScreen() { g_shortScreen = IsShortScreen(); }

BOOL SetNavBarText(HWND window, LPCWSTR text) {
  BOOL result = FALSE;
  if (HMODULE shell = LoadLibraryW(u"aygshell.dll")) {
    if (auto set = ProcAs<SetNavBarTextFn>(GetProcAddressW(shell, u"SHSetNavBarText"))) result = set(window, text);
    FreeLibrary(shell);
  }
  if (result || !IsSmartphonePlatform()) return result;
  // A Smartphone shell without the call shows the window's own title; the tray is told to look.
  SetWindowTextW(window, text);
  HWND tray = FindWindowW(u"tray", u"tray");
  if (!tray) return FALSE;
  PostMessageW(tray, WM_USER, kTrayRefreshTitle, 0);
  PostMessageW(tray, WM_USER, kTrayRefreshIcons, 0);
  return TRUE;
}

HRESULT GetUIMetrics(SHUIMETRIC kind, PVOID buffer, DWORD size, DWORD* needed) {
  // Kept loaded: the metrics are asked again whenever the shell says they changed.
  HMODULE shell = LoadLibraryW(u"AYGSHELL");
  auto get = shell ? ProcAs<GetUIMetricsFn>(GetProcAddressW(shell, u"SHGetUIMetrics")) : nullptr;
  return get ? get(kind, buffer, size, needed) : E_FAIL;
}

const WCHAR* FindTextNoCase(const WCHAR* haystack, const WCHAR* needle) { return WStrFindNoCase(haystack, needle); }
const char* FindTextNoCaseA(const char* haystack, const char* needle) { return StrFindNoCase(haystack, needle); }
