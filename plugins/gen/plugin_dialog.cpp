// The plug-ins' full-screen dialogs (see plugin_dialog.h). The shell's handlers are bound by
// ordinal at run time: a device without them simply goes without.
#include "plugins/gen/plugin_dialog.h"

#include "plugins/uikit/back_key.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/shell_binding.h"
#include "plugins/uikit/spinner.h"

namespace {

constexpr WORD kSettingChangeOrdinal = 83;
constexpr WORD kActivateOrdinal = 84;

// A combo box the kit turned into a spinner: the list box behind it and the arrows at its right
// end, by its id; null when it has none.
struct Spinner {
  HWND list, arrows;
};
Spinner SpinnerOf(HWND dialog, int combo) {
  HWND list = GetDlgItem(dialog, combo + KIT_SPINNER_LIST_OFFSET), arrows = GetDlgItem(dialog, combo + KIT_SPINNER_UPDOWN_OFFSET);
  return list && arrows ? Spinner{list, arrows} : Spinner{};
}
bool IsSpinnerPart(HWND dialog, HWND child) {
  const int id = GetDlgCtrlID(child);
  for (int combo : {id - KIT_SPINNER_LIST_OFFSET, id - KIT_SPINNER_UPDOWN_OFFSET}) {
    const Spinner s = SpinnerOf(dialog, combo);
    if (combo > 0 && GetDlgItem(dialog, combo) && (s.list == child || s.arrows == child)) return true;
  }
  return false;
}

RECT PlaceIn(HWND dialog, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A spinner follows its combo box's new width: the arrows at its right end, the list box and the
// combo's shown part up to them (the part the kit cut out for the width it had then).
void FitSpinner(HWND dialog, HWND combo, const Spinner& s) {
  const RECT box = PlaceIn(dialog, combo), list = PlaceIn(dialog, s.list), arrows = PlaceIn(dialog, s.arrows);
  const int width = box.right - box.left, height = box.bottom - box.top, arrowsWidth = arrows.right - arrows.left;
  SetWindowPos(s.list, nullptr, box.left, list.top, width - arrowsWidth, list.bottom - list.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(s.arrows, nullptr, box.right - arrowsWidth, arrows.top, arrowsWidth, arrows.bottom - arrows.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowRgn(combo, CreateRectRgn(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER), width - arrowsWidth,
                                    height - GetSystemMetrics(SM_CYBORDER)),
               TRUE);
}

// The template's rows span the width it was drawn for. On the screen the dialog fills (another
// size, or turned), each row that starts near the left edge and reaches past the middle is
// stretched to the same margin on the right; a combo keeps its field's height, and a spinner's
// list box and arrows go with their combo box.
void SpanRows(HWND dialog) {
  RECT client{};
  if (!GetClientRect(dialog, &client) || client.right <= 0) return;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) || IsSpinnerPart(dialog, child)) continue;
    const RECT r = PlaceIn(dialog, child);
    if (r.left < 0 || r.left > client.right / 8 || r.right <= client.right / 2) continue;
    SetWindowPos(child, nullptr, 0, 0, client.right - 2 * r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (const Spinner s = SpinnerOf(dialog, GetDlgCtrlID(child)); s.list) FitSpinner(dialog, child, s);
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
