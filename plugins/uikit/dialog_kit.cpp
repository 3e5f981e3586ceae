// Dialog set-up for the device (see dialog_kit.h): the shell's initialisation, with the
// conversions of the dialog's combo boxes and track bars, and dialogs run from resources.
#include "plugins/uikit/dialog_kit.h"

#include "plugins/uikit/platform_probe.h"
#include "plugins/uikit/shell_binding.h"
#include "plugins/uikit/spinner.h"

namespace {

constexpr WORD kInitDialogOrdinal = 56;
constexpr WORD kOrdinal65 = 65;

}  // namespace

BOOL InitDialogKit(SHINITDLGINFO* record) {
  if (!record) return FALSE;
  // The kit's own flag is read and then cleared, so the shell's initialisation never sees a bit it
  // does not define.
  const bool keepControls = (record->dwFlags & KIT_SHIDIF_NO_CONVERSION) != 0;
  record->dwFlags &= ~KIT_SHIDIF_NO_CONVERSION;
  // On Smartphone a request to size the dialog becomes a request to size it full screen.
  if (IsSmartphonePlatform() && (record->dwFlags & SHIDIF_SIZEDLG))
    record->dwFlags = (record->dwFlags & ~SHIDIF_SIZEDLG) | SHIDIF_SIZEDLGFULLSCREEN;
  // The shell function is looked up by ordinal at run time. When it is absent the result is FALSE,
  // but the extended style and the conversion below still run.
  auto init = KitShellFunction<BOOL (*)(SHINITDLGINFO*)>(kInitDialogOrdinal);
  const BOOL result = init ? init(record) : FALSE;
  if (record->dwFlags & SHIDIF_DONEBUTTON)
    SetWindowLongW(record->hDlg, GWL_EXSTYLE, GetWindowLongW(record->hDlg, GWL_EXSTYLE) | WS_EX_CAPTIONOKBTN);
  if (!keepControls) ConvertDialogControls(record->hDlg, 0, nullptr, 0);
  return result;
}

INT_PTR DialogBoxFromResource(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM parameter) {
  HRSRC found = FindResourceW(module, name, RT_DIALOG);
  // Returns -1 when the resource is missing or cannot be locked.
  if (!found) return -1;
  const auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
  if (!dialog) return -1;
  return DialogBoxIndirectParamW(module, dialog, parent, procedure, parameter);
}

BOOL ReturnTrue() { return TRUE; }

BOOL ShellOrdinal65(HWND window, DWORD a, DWORD b, DWORD c) {
  // The call's own result is dropped, and TRUE is returned whether or not the function was found.
  if (auto call = KitShellFunction<BOOL (*)(HWND, DWORD, DWORD, DWORD)>(kOrdinal65)) call(window, a, b, c);
  return TRUE;
}
