// A plug-in library for the loader's tests, built as "dec_test.dll": one export by name, the
// same export and a second one by ordinal, a symbol it only uses (from coredll), and a DllMain
// that keeps its instance, refuses to load while the event "dec_test/refuse" is set and sets
// "dec_test/detached" when it is unloaded.
#include <windows.h>
#include <zbexports.h>

namespace {
HANDLE g_instance = nullptr;
}

extern "C" __attribute__((visibility("default"))) int ZonbrelGetDecModule(int index) { return 1000 + index; }

extern "C" __attribute__((visibility("default"))) int DecTestSecond() { return static_cast<int>(GetTickCount() & 0) + 2; }

extern "C" __attribute__((visibility("default"))) HANDLE DecTestInstance() { return g_instance; }

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HANDLE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HANDLE refuse = CreateEventW(nullptr, TRUE, FALSE, u"dec_test/refuse");
    const bool refused = refuse && WaitForSingleObject(refuse, 0) == WAIT_OBJECT_0;
    if (refuse) CloseHandle(refuse);
    if (refused) return FALSE;
    g_instance = instance;
  } else if (reason == DLL_PROCESS_DETACH) {
    HANDLE detached = CreateEventW(nullptr, TRUE, FALSE, u"dec_test/detached");
    if (detached) {
      SetEvent(detached);
      CloseHandle(detached);
    }
  }
  return TRUE;
}

ZB_ORDINAL_EXPORTS({1, "ZonbrelGetDecModule"}, {7, "DecTestSecond"});
