// The kit's CreateMenuBar and CreateMenuBarFromMenu for the plug-in libraries (the player's own
// build is in player/): a bar from a menu on the library's templates, an OK / Cancel bar made of
// the dialog's own buttons, and the Back key handed to the dialog.
#include "plugins/uikit/menu_bar.h"

#include "plugins/uikit/back_key.h"
#include "plugins/uikit/menu_items.h"
#include "plugins/uikit/property_sheet.h"

namespace {

constexpr MenuBarTemplates kKitBars{KIT_BAR_OK_CANCEL, KIT_BAR_MENU_CANCEL, KIT_BAR_MENU_MENU, KIT_BAR_OK_MENU};
constexpr int kButtonTextChars = 256;

// The dialog's IDOK or IDCANCEL on the soft key of the same command, the button itself hidden;
// without the button the key is left empty and greyed, unless the dialog's caption OK box was
// what stood for it.
void TakeButton(HWND bar, HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  if (button) {
    WCHAR text[kButtonTextChars + 1] = {};
    GetWindowTextW(button, text, kButtonTextChars + 1);
    info.dwMask = TBIF_COMMAND | (text[0] ? TBIF_TEXT : 0);
    info.idCommand = id;
    info.pszText = text;
    SendMessageW(bar, TB_SETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
    ShowWindow(button, SW_HIDE);
    return;
  }
  const LONG exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
  if (exStyle & WS_EX_CAPTIONOKBTN) {
    SetWindowLongW(dialog, GWL_EXSTYLE, exStyle & ~WS_EX_CAPTIONOKBTN);
    return;
  }
  WCHAR empty[1] = {};
  info.dwMask = TBIF_TEXT | TBIF_STATE;
  info.pszText = empty;
  info.fsState = TBSTATE_INDETERMINATE;
  SendMessageW(bar, TB_SETBUTTONINFOW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
}

bool IsChildSheet(HWND window) {
  return IsKitPropertySheet(window) && (GetParent(window) || GetWindow(window, GW_OWNER));
}

}  // namespace

HWND CreateMenuBarFromMenu(HWND parent, HINSTANCE module, HMENU menu, DWORD flags) {
  return BuildMenuBarFromMenu(parent, module, menu, flags, kKitBars);
}

BOOL CreateMenuBar(SHMENUBARINFO* record) {
  if (!record) return FALSE;
  const bool backKey = (record->dwFlags & KIT_MB_BACK_KEY) != 0;
  record->dwFlags &= ~KIT_MB_BACK_KEY;
  BOOL made = FALSE;
  if (record->dwFlags & KIT_MB_FROM_MENU) {
    record->dwFlags &= ~KIT_MB_FROM_MENU;
    HMENU menu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(record->nToolBarId));
    record->hwndMB = CreateMenuBarFromMenu(record->hwndParent, record->hInstRes, menu, record->dwFlags);
    made = record->hwndMB != nullptr;
  } else if (IsChildSheet(record->hwndParent) && (record->dwFlags & SHCMBF_EMPTYBAR)) {
    // A sheet inside another has the outer one's bar.
    return FALSE;
  } else if (record->dwFlags & KIT_MB_OK_CANCEL) {
    record->dwFlags &= ~(KIT_MB_OK_CANCEL | SHCMBF_EMPTYBAR);
    record->nToolBarId = KIT_BAR_OK_CANCEL;
    if (!record->hInstRes) record->hInstRes = GetModuleHandleW(nullptr);
    made = CreateMenuBarCompat(record);
    if (made && record->hwndMB) {
      TakeButton(record->hwndMB, record->hwndParent, IDOK);
      TakeButton(record->hwndMB, record->hwndParent, IDCANCEL);
    }
  } else {
    made = CreateMenuBarCompat(record);
  }
  if (made && backKey && record->hwndMB) OverrideBackKey(record->hwndMB, record->hwndParent);
  return made;
}
