// The Local Content Filter's dialog (resource 102): the switch, the tag, the text and the mode,
// written to the plug-in's settings at OK. Picking a tag shows the item's own value of it as a
// starting point for the text.
#include <aygshell.h>
#include <oleauto.h>

#include "core/interface/player_messages.h"
#include "library/items/mediaitem.h"
#include "plugins/gen/filter/content_filter.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/uikit/back_key.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/platform_probe.h"
#include "plugins/uikit/shell_binding.h"

namespace {

// Control ids; the tests address the same controls as 1000 to 1003.
enum : int { kEnable = 1000, kTagList = 1001, kValue = 1002, kExclude = 1003 };
constexpr UINT kSmartphoneBar = 110;

// Lives on ShowFilterDialog's stack for the modal call; WM_INITDIALOG stores its address in
// DWL_USER, and activation is handed to the shell's activation handlers.
struct DialogState {
  GenModule* record;
  IMediaItem* item;
  SHACTIVATEINFO activation;
};

// The list entry's item data is the tag type, not its position, since tags without a name get no
// entry. With no selection, an out-of-range type or no such tag on the item, the stored "fmatch"
// is shown instead; in the tests, genre on row b shows "Ambient".
void ShowValueOfChosenTag(HWND dialog, DialogState& state) {
  const LRESULT chosen = SendDlgItemMessageW(dialog, kTagList, CB_GETCURSEL, 0, 0);
  const LRESULT type = chosen >= 0 ? SendDlgItemMessageW(dialog, kTagList, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0) : -1;
  BSTR value = nullptr;
  if (type >= 0 && type < kFilterTagCount && SUCCEEDED(state.item->GetString(kFilterTags[type], &value)) && value) {
    SetDlgItemTextW(dialog, kValue, value);
  } else {
    WCHAR match[260] = {};
    ReadSettingString(*state.record, u"fmatch", match, sizeof match);
    SetDlgItemTextW(dialog, kValue, match);
  }
  SysFreeString(value);
}

void InitFilterDialog(HWND dialog, DialogState& state) {
  GenModule& record = *state.record;
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  InitDialogKit(&init);
  // The player gets the dialog handle before the controls are filled.
  CallPlayer(record, PLAYER_MSG_DIALOG_INIT, &dialog, sizeof dialog, nullptr, 0);
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.hInstRes = record.hDllInstance;
  // On a smartphone the soft-key bar takes over OK and Cancel, so those buttons are hidden;
  // elsewhere an empty bar is made. The back key is redirected only when a bar window exists.
  if (IsSmartphonePlatform()) {
    bar.nToolBarId = kSmartphoneBar;
    ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
  } else {
    bar.dwFlags = SHCMBF_EMPTYBAR;
  }
  if (CreateMenuBar(&bar) && bar.hwndMB) OverrideBackKey(bar.hwndMB, dialog);
  const int stored = ReadSettingNumber(record, u"ftagType", 0);
  // If the stored type has no named entry, nothing is selected, and OK then leaves "ftagType"
  // unchanged.
  for (int type = 0; type < kFilterTagCount; ++type) {
    BSTR name = nullptr;
    if (SUCCEEDED(state.item->GetTagName(kFilterTags[type], &name)) && name && *name) {
      const LRESULT at = SendDlgItemMessageW(dialog, kTagList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      SendDlgItemMessageW(dialog, kTagList, CB_SETITEMDATA, static_cast<WPARAM>(at), type);
      if (type == stored) SendDlgItemMessageW(dialog, kTagList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    SysFreeString(name);
  }
  CheckDlgButton(dialog, kEnable, ReadSettingNumber(record, u"fenable", 0) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kExclude, ReadSettingNumber(record, u"fexclude", 0) ? BST_CHECKED : BST_UNCHECKED);
  WCHAR match[260] = {};
  ReadSettingString(record, u"fmatch", match, sizeof match);
  SetDlgItemTextW(dialog, kValue, match);
}

void StoreFilterSettings(HWND dialog, GenModule& record) {
  WriteSettingNumber(record, u"fenable", IsDlgButtonChecked(dialog, kEnable) == BST_CHECKED ? 1 : 0);
  WriteSettingNumber(record, u"fexclude", IsDlgButtonChecked(dialog, kExclude) == BST_CHECKED ? 1 : 0);
  const LRESULT chosen = SendDlgItemMessageW(dialog, kTagList, CB_GETCURSEL, 0, 0);
  // Writes the selected entry's tag type, not its position; with no selection the old value stays.
  if (chosen >= 0)
    WriteSettingNumber(record, u"ftagType",
                       static_cast<int>(SendDlgItemMessageW(dialog, kTagList, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0)));
  WCHAR match[260] = {};
  // The text is cut to 259 characters plus the terminator.
  GetDlgItemTextW(dialog, kValue, match, 260);
  WriteSettingString(record, u"fmatch", match);
}

INT_PTR CALLBACK FilterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // state is null until WM_INITDIALOG stores it, so the other messages check it before use.
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongW(dialog, DWL_USER));
  switch (message) {
    case WM_INITDIALOG:
      state = reinterpret_cast<DialogState*>(lParam);
      SetWindowLongW(dialog, DWL_USER, lParam);
      InitFilterDialog(dialog, *state);
      return TRUE;
    case WM_COMMAND:
      if (!state) break;
      // Both a selection change and the list closing refresh the value.
      if (LOWORD(wParam) == kTagList && (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_CLOSEUP)) {
        ShowValueOfChosenTag(dialog, *state);
      } else if (LOWORD(wParam) == IDOK) {
        StoreFilterSettings(dialog, *state->record);
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_ACTIVATE:
      // The shell's handlers, by ordinal: a device without them skips this.
      if (auto handle = KitShellFunction<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD)>(84); handle && state)
        handle(dialog, wParam, lParam, &state->activation, 0);
      break;
    case WM_SETTINGCHANGE:
      if (auto handle = KitShellFunction<BOOL (*)(HWND, WPARAM, LPARAM, SHACTIVATEINFO*)>(83); handle && state)
        handle(dialog, wParam, lParam, &state->activation);
      break;
    case WM_SIZE:
      // Lays the rows out again whenever the dialog's size changes, such as when the screen turns.
      SpanDialogRows(dialog);
      break;
    case WM_HOTKEY:
      if (HIWORD(lParam) == VK_ESCAPE) SendBackToFocusWindow(message, wParam, lParam);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// The item must outlive the modal call; the player is told before the dialog opens, and the match
// text is reloaded after either OK or Cancel, so g_match follows whatever is stored.
void ShowFilterDialog(GenModule& record, HWND parent, IMediaItem* item) {
  if (!item) return;
  DialogState state{&record, item, {}};
  // The shell activation handlers need cbSize set before the first WM_ACTIVATE.
  state.activation.cbSize = sizeof state.activation;
  CallPlayer(record, PLAYER_MSG_BEFORE_MODAL_DIALOG, nullptr, 0, nullptr, 0);
  DialogBoxFromResource(record.hDllInstance, MAKEINTRESOURCEW(102), parent, FilterDialogProc, reinterpret_cast<LPARAM>(&state));
  LoadFilterMatchText(record);
}
