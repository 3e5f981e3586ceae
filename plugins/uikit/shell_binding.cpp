// See shell_binding.h.
#include "plugins/uikit/shell_binding.h"

// The static loads the library once; a failed load stays null and is never retried.
FARPROC KitShellOrdinal(WORD ordinal) {
  static HMODULE shell = LoadLibraryW(u"aygshell.dll");
  return shell ? GetProcAddressW(shell, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(ordinal))) : nullptr;
}
