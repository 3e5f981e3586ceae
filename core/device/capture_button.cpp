// The button-capture dialog. Its loop reads the keys itself rather than letting the dialog
// manager turn Enter, Escape and the arrows into commands: those are buttons to capture too.
// A key that is no button of the table is ignored; Cancel or closing the dialog captures none.
#include "core/device/capture_button.h"

#include "core/settings/button_table.h"
#include "core/settings/settings.h"

namespace {

INT_PTR CALLBACK CaptureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: SetFocus(dialog); return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) DestroyWindow(dialog);
      return TRUE;
    case WM_CLOSE: DestroyWindow(dialog); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

int CaptureButtonDialog(HWND owner, HINSTANCE instance, int dialogId) {
  HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(dialogId), owner, CaptureProc, 0);
  if (!dialog) return -1;
  LoadButtonsOnce();
  CSettings* settings = GetSettings();
  if (settings) settings->ApplyButtonCommands(FALSE);
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(dialog);
  int captured = -1;
  MSG msg;
  while (IsWindow(dialog)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_KEYDOWN && (msg.hwnd == dialog || IsChild(dialog, msg.hwnd))) {
      const int button = FindButtonByKey(static_cast<DWORD>(msg.wParam));
      if (button >= 0) {
        captured = button;
        DestroyWindow(dialog);
        break;
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  if (settings) settings->ApplyButtonCommands(TRUE);
  if (owner) SetForegroundWindow(owner);
  return captured;
}
