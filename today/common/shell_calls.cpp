// The shell and system questions of the Today item (see shell_calls.h).
#include "shell_calls.h"

#include <aygshell.h>
#include <zbproc.h>

namespace {

// The library is loaded on every call and never freed. Each caller keeps the result in a static,
// so each export is looked up only once.
template <class F>
F ShellEntry(LPCWSTR name) {
  HMODULE shell = LoadLibraryW(u"aygshell.dll");
  return shell ? ProcAs<F>(GetProcAddressW(shell, name)) : nullptr;
}

}  // namespace

// The answer is computed once. A failed query counts as not a smartphone, and any platform type
// other than "PocketPC" counts as one.
bool IsSmartphone() {
  static const bool smartphone = [] {
    WCHAR type[64] = {};
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return false;
    return wcscmp(type, u"PocketPC") != 0;
  }();
  return smartphone;
}

// For example, 5.0 and 4.21 give true, while 4.20 or a failed query give false. The result is kept
// for the process.
bool IsVersion421OrLater() {
  static const bool later = [] {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return false;
    return version.dwMajorVersion > 4 || (version.dwMajorVersion == 4 && version.dwMinorVersion >= 21);
  }();
  return later;
}

int UserFontPixels() {
  using Metrics = HRESULT (*)(SHUIMETRIC, PVOID, DWORD, DWORD*);
  // A missing export is cached as null as well, so a shell without it is never asked again.
  static const Metrics metrics = ShellEntry<Metrics>(u"SHGetUIMetrics");
  if (!metrics) return 0;
  DWORD pixels = 0, needed = 0;
  // The pixel count is taken only when the call succeeds; any failure gives 0.
  return SUCCEEDED(metrics(SHUIM_FONTSIZE_PIXEL, &pixels, sizeof pixels, &needed)) ? static_cast<int>(pixels) : 0;
}

BOOL InitShellDialog(HWND dialog, DWORD flags) {
  using Init = BOOL (*)(PSHINITDLGINFO);
  static const Init init = ShellEntry<Init>(u"SHInitDialog");
  if (!init) return FALSE;
  // The fields are set in declaration order: the mask, the dialog, and the flags.
  SHINITDLGINFO info{SHIDIM_FLAGS, dialog, flags};
  return init(&info);
}

BOOL CreateEmptyMenuBar(HWND dialog) {
  using Create = BOOL (*)(PSHMENUBARINFO);
  static const Create create = ShellEntry<Create>(u"SHCreateMenuBar");
  if (!create) return FALSE;
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  // SHCMBF_EMPTYBAR creates the bar without a menu resource, so no other field is needed.
  bar.dwFlags = SHCMBF_EMPTYBAR;
  return create(&bar);
}
