// The plug-ins' full-screen dialogs (see plugin_dialog.h). The shell's handlers are bound by
// ordinal at run time: a device without them simply goes without.
#include "plugins/gen/plugin_dialog.h"

#include "plugins/uikit/back_key.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/shell_binding.h"

namespace {

// Shell ordinals looked up by KitShellFunction: 83 is called at WM_SETTINGCHANGE, 84 at
// WM_ACTIVATE; a null lookup skips the call.
constexpr WORD kSettingChangeOrdinal = 83;
constexpr WORD kActivateOrdinal = 84;

}  // namespace

void SetUpFullScreenDialog(GenModule& record, HWND dialog) {
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  InitDialogKit(&init);
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.hInstRes = record.hDllInstance;
  bar.nToolBarId = KIT_BAR_OK_CANCEL;
  ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
  // The Back key is handed to the dialog only when the bar was made and reports its window.
  if (CreateMenuBar(&bar) && bar.hwndMB) OverrideBackKey(bar.hwndMB, dialog);
}

BOOL HandleFullScreenDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* activation) {
  switch (message) {
    case WM_ACTIVATE:
      // The activation handler takes a fifth argument, passed as 0; returning FALSE keeps the
      // default dialog handling running.
      if (auto handle = KitShellFunction<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD)>(kActivateOrdinal))
        handle(dialog, wParam, lParam, activation, 0);
      return FALSE;
    case WM_SETTINGCHANGE:
      if (auto handle = KitShellFunction<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*)>(kSettingChangeOrdinal))
        handle(dialog, wParam, lParam, activation);
      return FALSE;
    case WM_SIZE:
      SpanDialogRows(dialog);
      return FALSE;
    case WM_HOTKEY:
      // Every WM_HOTKEY answers TRUE, but only the one whose high word is VK_ESCAPE is passed on
      // to the focus window.
      if (HIWORD(lParam) == VK_ESCAPE) SendBackToFocusWindow(message, wParam, lParam);
      return TRUE;
  }
  return FALSE;
}
