// The plug-ins' full-screen dialogs (see plugin_dialog.h). The shell's handlers are bound by
// ordinal at run time: a device without them simply goes without.
#include "plugins/gen/plugin_dialog.h"

#include "plugins/uikit/back_key.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/shell_binding.h"

namespace {

constexpr WORD kSettingChangeOrdinal = 83;
constexpr WORD kActivateOrdinal = 84;

// The template's rows span the width it was drawn for. On the screen the dialog fills (another
// size, or turned), each row that starts near the left edge and reaches past the middle is
// stretched to the same margin on the right; a combo keeps its field's height.
void SpanRows(HWND dialog) {
  RECT client{};
  if (!GetClientRect(dialog, &client) || client.right <= 0) return;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    if (r.left < 0 || r.left > client.right / 8 || r.right <= client.right / 2) continue;
    SetWindowPos(child, nullptr, 0, 0, client.right - 2 * r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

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
  if (CreateMenuBar(&bar) && bar.hwndMB) OverrideBackKey(bar.hwndMB, dialog);
}

BOOL HandleFullScreenDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* activation) {
  switch (message) {
    case WM_ACTIVATE:
      if (auto handle = KitShellFunction<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD)>(kActivateOrdinal))
        handle(dialog, wParam, lParam, activation, 0);
      return FALSE;
    case WM_SETTINGCHANGE:
      if (auto handle = KitShellFunction<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*)>(kSettingChangeOrdinal))
        handle(dialog, wParam, lParam, activation);
      return FALSE;
    case WM_SIZE:
      SpanRows(dialog);
      return FALSE;
    case WM_HOTKEY:
      if (HIWORD(lParam) == VK_ESCAPE) SendBackToFocusWindow(message, wParam, lParam);
      return TRUE;
  }
  return FALSE;
}
