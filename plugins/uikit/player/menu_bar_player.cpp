// The player's CreateMenuBar and CreateMenuBarFromMenu: bars from menus on the player's own
// templates; every other record goes to the shell as it is.
#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/menu_items.h"

namespace {

constexpr MenuBarTemplates kPlayerBars{PLAYER_BAR_OK_CANCEL, PLAYER_BAR_MENU_CANCEL, PLAYER_BAR_MENU_MENU,
                                       PLAYER_BAR_OK_MENU};

}  // namespace

HWND CreateMenuBarFromMenu(HWND parent, HINSTANCE module, HMENU menu, DWORD flags) {
  return BuildMenuBarFromMenu(parent, module, menu, flags, kPlayerBars);
}

BOOL CreateMenuBar(SHMENUBARINFO* record) {
  if (!record) return FALSE;
  if (!(record->dwFlags & KIT_MB_FROM_MENU)) return CreateMenuBarCompat(record);
  record->dwFlags &= ~KIT_MB_FROM_MENU;
  HMENU menu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(record->nToolBarId));
  record->hwndMB = CreateMenuBarFromMenu(record->hwndParent, record->hInstRes, menu, record->dwFlags);
  return record->hwndMB ? 1 : 0;
}
