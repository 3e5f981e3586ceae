// The library's export: the nine module records by index, then null, which ends the player's
// enumeration. The updater steps aside while another holder keeps its mutex.
#include "plugins/gen/gen_plugin.h"
#include "plugins/uikit/change_notify.h"
#include "plugins/uikit/platform_probe.h"
#include "plugins/uikit/scaled_images.h"

namespace {

constexpr WCHAR kLauncher[] = u"\\Windows\\zonbrellaunch.exe";
constexpr WCHAR kUpdaterMutex[] = u"ZonbrelUpdaterPlugin";

// True while some other holder keeps the named mutex open; this probe holds it only for a moment.
bool MutexHeldElsewhere(LPCWSTR name) {
  SetLastError(0);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  const DWORD error = GetLastError();
  if (mutex) CloseHandle(mutex);
  return error == ERROR_ALREADY_EXISTS;
}

// The kit's start in this library: the screen's shape and resolution, read once, and an empty
// list of change registrations.
struct LibraryStart {
  LibraryStart() {
    CacheSquareScreen();
    CacheShortScreen();
    ReadScreenDpi();
    ResetChangeNotify();
  }
  ~LibraryStart() { ResetChangeNotify(); }
} g_libraryStart;

}  // namespace

extern "C" __attribute__((visibility("default"))) GenModule* ZonbrelGetGenModule(HMODULE, int index) {
  if (index == kBrowserPlugin) {
    // Touching the launcher as data keeps it paged in on the device; whether it is there or not
    // changes nothing here.
    if (HMODULE launcher = LoadLibraryExW(kLauncher, nullptr, LOAD_LIBRARY_AS_DATAFILE)) FreeLibrary(launcher);
  }
  if (index < 0 || index >= kGenPluginCount) return nullptr;
  if (index == kUpdaterPlugin && MutexHeldElsewhere(kUpdaterMutex)) return nullptr;
  return &GenRecordAt(index);
}
