// Menu copies and menu bars from menus (see menu_bar.h and menu_items.h): the soft keys of a
// two-key template take the menu's top-level items, texts cut to what a soft key shows, and a key
// that opens a submenu gets a copy of it in its own popup.
#include "plugins/uikit/menu_items.h"

#include <algorithm>
#include <cstring>

#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/shell_binding.h"

namespace {

constexpr WORD kCreateMenuBarOrdinal = 34;

// The item's text, at most the characters a soft key shows.
void ItemText(HMENU menu, int position, WCHAR (&text)[KIT_MENU_TEXT_CHARS + 1]) {
  text[0] = 0;
  GetMenuStringW(menu, static_cast<UINT>(position), text, KIT_MENU_TEXT_CHARS + 1, MF_BYPOSITION);
  text[KIT_MENU_TEXT_CHARS] = 0;
}

UINT ChooseBar(HMENU menu, const MenuBarTemplates& bars) {
  const int count = menu ? GetMenuItemCount(menu) : 0;
  const bool first = count > 0 && GetSubMenu(menu, 0);
  const bool second = count > 1 && GetSubMenu(menu, 1);
  if (first && second) return bars.both;
  if (first) return bars.firstOnly;
  if (second) return bars.secondOnly;
  return bars.plain;
}

}  // namespace

void CopyMenuItems(HMENU target, HMENU source) {
  if (!target) return;
  while (GetMenuItemCount(target) > 0) DeleteMenu(target, 0, MF_BYPOSITION);
  if (!source) return;
  const int count = GetMenuItemCount(source);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(source, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      AppendMenuW(target, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    WCHAR text[KIT_MENU_TEXT_CHARS + 1];
    ItemText(source, i, text);
    const UINT checked = (state & MF_CHECKED) ? MF_CHECKED : 0;
    if (HMENU sub = GetSubMenu(source, i)) {
      HMENU copy = CreatePopupMenu();
      CopyMenuItems(copy, sub);
      AppendMenuW(target, MF_POPUP | MF_STRING | checked, reinterpret_cast<UINT_PTR>(copy), text);
    } else {
      AppendMenuW(target, MF_STRING | checked, GetMenuItemID(source, i), text);
    }
  }
}

BOOL CreateMenuBarCompat(SHMENUBARINFO* record) {
  auto create = KitShellFunction<BOOL (*)(SHMENUBARINFO*)>(kCreateMenuBarOrdinal);
  if (!create || !record) return FALSE;
  if (create(record)) return TRUE;
  // A record of another size: the shell gets one of the size it knows, and the caller what fits.
  SHMENUBARINFO copy{};
  const DWORD callerSize = record->cbSize;
  std::memcpy(&copy, record, std::min<size_t>(callerSize, sizeof copy));
  copy.cbSize = sizeof copy;
  const BOOL made = create(&copy);
  copy.cbSize = callerSize;
  std::memcpy(record, &copy, std::min<size_t>(callerSize, sizeof copy));
  return made;
}

HWND BuildMenuBarFromMenu(HWND parent, HINSTANCE module, HMENU menu, DWORD flags, const MenuBarTemplates& bars) {
  SHMENUBARINFO record{};
  record.cbSize = sizeof record;
  record.hwndParent = parent;
  record.dwFlags = flags & ~KIT_MB_FROM_MENU;
  record.nToolBarId = ChooseBar(menu, bars);
  record.hInstRes = module ? module : GetModuleHandleW(nullptr);
  if (!CreateMenuBarCompat(&record) || !record.hwndMB) return nullptr;
  HWND bar = record.hwndMB;
  ShowWindow(bar, SW_SHOW);
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    const UINT key = i == 0 ? IDOK : IDCANCEL;
    WCHAR text[KIT_MENU_TEXT_CHARS + 1];
    ItemText(menu, i, text);
    HMENU sub = GetSubMenu(menu, i);
    if (sub) {
      TBBUTTONINFOW popup{};
      popup.cbSize = sizeof popup;
      popup.dwMask = TBIF_LPARAM;
      if (SendMessageW(bar, TB_GETBUTTONINFOW, key, reinterpret_cast<LPARAM>(&popup)) >= 0 && popup.lParam)
        CopyMenuItems(reinterpret_cast<HMENU>(popup.lParam), sub);
    }
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    // A key that opens a submenu keeps its own command: the popup's item id is no command.
    if (!sub) {
      info.dwMask |= TBIF_COMMAND;
      info.idCommand = static_cast<int>(GetMenuItemID(menu, i));
    }
    SendMessageW(bar, TB_SETBUTTONINFOW, key, reinterpret_cast<LPARAM>(&info));
  }
  // A menu of one item leaves the template's second key with nothing to say: it goes.
  if (count == 1) SendMessageW(bar, TB_DELETEBUTTON, 1, 0);
  return bar;
}
