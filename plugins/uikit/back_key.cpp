// The Back-key table: which dialogs' procedures the kit stands in for. The table has a fixed
// number of places; a place is free again once its dialog is destroyed (or gone without telling),
// and a dialog that finds none keeps its own procedure, with the key still passed on by its bar.
#include "plugins/uikit/back_key.h"

#include <aygshell.h>
#include <zbproc.h>

#include "plugins/uikit/menu_bar.h"

namespace {

constexpr LPARAM kNotifyNoDefault = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);
constexpr WORD kSendBackOrdinal = 97;

struct BackKeyEntry {
  HWND dialog;
  DLGPROC kitProc;
  DLGPROC ownProc;
  bool Free() const { return !dialog || !IsWindow(dialog); }
};

BackKeyEntry g_entries[KIT_BACK_KEY_DIALOGS] = {};
int g_lastEntry = 0;

BackKeyEntry* EntryOf(HWND dialog) {
  if (g_entries[g_lastEntry].dialog == dialog) return &g_entries[g_lastEntry];
  for (int i = 0; i < KIT_BACK_KEY_DIALOGS; ++i) {
    if (g_entries[i].dialog == dialog) {
      g_lastEntry = i;
      return &g_entries[i];
    }
  }
  return nullptr;
}

}  // namespace

void OverrideBackKey(HWND bar, HWND dialog) {
  SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, kNotifyNoDefault);
  for (int i = 0; i < KIT_BACK_KEY_DIALOGS; ++i) {
    if (!g_entries[i].Free()) continue;
    auto own = reinterpret_cast<DLGPROC>(GetWindowLongW(dialog, DWL_DLGPROC));
    if (!own || own == BackKeyDialogProc) return;
    g_entries[i] = {dialog, BackKeyDialogProc, own};
    g_lastEntry = i;
    SetWindowLongW(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(BackKeyDialogProc));
    return;
  }
}

void SendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  HMODULE shell = LoadLibraryW(u"aygshell.dll");
  if (!shell) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return;
  }
  auto send = ProcAs<BOOL (*)(UINT, WPARAM, LPARAM)>(
      GetProcAddressW(shell, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kSendBackOrdinal))));
  if (send)
    send(message, wParam, lParam);
  else
    SetLastError(ERROR_FILE_NOT_FOUND);
  FreeLibrary(shell);
}

INT_PTR CALLBACK BackKeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY && HIWORD(lParam) == VK_TBACK) SendBackToFocusWindow(message, wParam, lParam);
  BackKeyEntry* entry = EntryOf(dialog);
  if (!entry) return FALSE;
  const DLGPROC own = entry->ownProc;
  if (message == WM_DESTROY) *entry = {};
  return own(dialog, message, wParam, lParam);
}
