// The shell's functions the kit reaches by ordinal: aygshell stays loaded for the library's life
// once a call needed it, as the device keeps it; null when the device's shell lacks the library
// or the function.
#pragma once
#include <windows.h>
#include <zbproc.h>

FARPROC KitShellOrdinal(WORD ordinal);

template <class Fn>
Fn KitShellFunction(WORD ordinal) {
  return ProcAs<Fn>(KitShellOrdinal(ordinal));
}
