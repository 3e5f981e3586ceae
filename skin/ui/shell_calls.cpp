// The shell library is loaded at first use and kept for the process.
#include "shell_calls.h"

#include <zbproc.h>

namespace {

// The aygshell entry points are bound by these export ordinals rather than by name.
enum Ordinal : WORD { kCreateMenuBar = 34, kRecognizeGesture = 40, kInitDialog = 56, kSipPreference = 69 };

template <class Function>
Function Bound(WORD ordinal) {
  // Each instantiation of this template has its own static. The library is therefore loaded once
  // per function type, and a failed load is remembered and never retried for that type.
  static HMODULE shell = LoadLibraryW(u"aygshell.dll");
  if (!shell) return nullptr;
  return ProcAs<Function>(GetProcAddressW(shell, MAKEINTRESOURCEW(ordinal)));
}

}  // namespace

// When the library or the ordinal is missing, each wrapper returns FALSE or 0 without calling
// anything.
BOOL ShellInitDialog(SHINITDLGINFO* info) {
  auto f = Bound<BOOL (*)(SHINITDLGINFO*)>(kInitDialog);
  return f ? f(info) : FALSE;
}

BOOL ShellCreateMenuBar(SHMENUBARINFO* info) {
  auto f = Bound<BOOL (*)(SHMENUBARINFO*)>(kCreateMenuBar);
  return f ? f(info) : FALSE;
}

BOOL ShellSipPreference(HWND window, SIPSTATE state) {
  auto f = Bound<BOOL (*)(HWND, SIPSTATE)>(kSipPreference);
  return f ? f(window, state) : FALSE;
}

DWORD ShellRecognizeGesture(SHRGINFO* info) {
  auto f = Bound<DWORD (*)(SHRGINFO*)>(kRecognizeGesture);
  return f ? f(info) : 0;
}
