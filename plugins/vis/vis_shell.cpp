// The shell library is loaded at the first dialog and kept for the process; a missing call leaves
// the dialog as the dialog manager made it.
#include "plugins/vis/vis_shell.h"

#include <zbproc.h>

namespace {

template <class Function>
Function Bound(const WCHAR* name) {
  static HMODULE shell = LoadLibraryW(u"aygshell.dll");
  if (!shell) return nullptr;
  return ProcAs<Function>(GetProcAddressW(shell, name));
}

}  // namespace

BOOL VisShellInitDialog(SHINITDLGINFO* info) {
  auto f = Bound<BOOL (*)(SHINITDLGINFO*)>(u"SHInitDialog");
  return f ? f(info) : FALSE;
}

BOOL VisShellCreateMenuBar(SHMENUBARINFO* info) {
  auto f = Bound<BOOL (*)(SHMENUBARINFO*)>(u"SHCreateMenuBar");
  return f ? f(info) : FALSE;
}

BOOL VisShellHandleActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info) {
  auto f = Bound<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD)>(u"SHHandleWMActivate");
  return f ? f(window, wParam, lParam, info, 0) : FALSE;
}

BOOL VisShellHandleSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info) {
  auto f = Bound<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*)>(u"SHHandleWMSettingChange");
  return f ? f(window, wParam, lParam, info) : FALSE;
}
