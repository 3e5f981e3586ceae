// A looked-up export (GetProcAddressW's FARPROC) takes its real type here: the one place where a
// pointer changes its function type. The caller's declaration is the export's; nothing checks
// it, as on the device. Through the untyped `void (*)()` the compiler knows the change is meant.
#pragma once
#include "windef.h"

template <class Function>
Function ProcAs(FARPROC proc) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}
