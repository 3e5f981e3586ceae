// The check-box options dialog shared by the effects and the album-art view (see
// vis_options_dialog.h). The boxes show what is stored, read back at every opening.
#include "plugins/vis/vis_options_dialog.h"

#include "plugins/vis/vis_resource.h"
#include "plugins/vis/vis_shell.h"

namespace {

// The pointer is stored during WM_INITDIALOG; any message before that reads null, which the
// WM_COMMAND case turns down.
VisOptionsDialog* OptionsOf(HWND dialog) { return reinterpret_cast<VisOptionsDialog*>(GetWindowLongW(dialog, DWL_USER)); }

void Initialise(HWND dialog, VisOptionsDialog* options) {
  // The pointer is stored first, so commands sent while the dialog is being set up, the initial
  // one included, find their options.
  SetWindowLongW(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(options));
  SHINITDLGINFO init = {SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  VisShellInitDialog(&init);
  SHMENUBARINFO bar = {};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.nToolBarId = IDR_OPTIONS_BAR;
  bar.hInstRes = options->instance;
  VisShellCreateMenuBar(&bar);
  if (options->name) SetDlgItemTextW(dialog, IDC_VIS_NAME, options->name);
  for (int i = 0; i < options->count; ++i) {
    // The boxes are read from storage at each opening, so a dialog that was cancelled shows the
    // stored values next time.
    const DWORD stored = options->read(options->context, options->boxes[i].value);
    CheckDlgButton(dialog, options->boxes[i].id, stored ? BST_CHECKED : BST_UNCHECKED);
  }
  // The dialog's own command carries no window: the handler tells it from a click.
  if (options->initialCommand) SendMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(options->initialCommand), 0);
}

void Store(HWND dialog, VisOptionsDialog* options) {
  for (int i = 0; i < options->count; ++i) {
    const bool checked = IsDlgButtonChecked(dialog, options->boxes[i].id) == BST_CHECKED;
    // Every box is written on OK, unchanged ones included, as 1 or 0.
    options->write(options->context, options->boxes[i].value, checked ? 1 : 0);
  }
}

}  // namespace

INT_PTR CALLBACK VisOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // One activation record is shared by every dialog this procedure runs, set up once with only its
  // size filled.
  static SHACTIVATEINFO activation = [] {
    SHACTIVATEINFO info = {};
    info.cbSize = sizeof info;
    return info;
  }();
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog, reinterpret_cast<VisOptionsDialog*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      VisOptionsDialog* options = OptionsOf(dialog);
      const int id = LOWORD(wParam);
      if (!options) return FALSE;
      if (id == IDOK) {
        Store(dialog, options);
        // OK ends the dialog with 1 and Cancel with 2; ShowVisOptionsDialog passes that answer
        // back.
        EndDialog(dialog, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 2);
      } else if (options->onCommand) {
        options->onCommand(dialog, id, lParam != 0);
      }
      return TRUE;
    }
    case WM_ACTIVATE:
      VisShellHandleActivate(dialog, wParam, lParam, &activation);
      return FALSE;
    case WM_SETTINGCHANGE:
      VisShellHandleSettingChange(dialog, wParam, lParam, &activation);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR ShowVisOptionsDialog(HINSTANCE instance, int dialogId, HWND owner, VisOptionsDialog* options) {
  // Resource type 5 is the standard dialog resource type.
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(dialogId), MAKEINTRESOURCEW(5));
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const auto* dialogTemplate = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
  if (!dialogTemplate || !options) return -1;
  // The instance is recorded so Initialise loads the menu bar from the same module as the
  // template.
  options->instance = instance;
  return DialogBoxIndirectParamW(instance, dialogTemplate, owner, VisOptionsDialogProc, reinterpret_cast<LPARAM>(options));
}
