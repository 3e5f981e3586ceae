// The menu calls over the process's menu table (see menu_store.h). Items are found by position
// or by command; a search by command looks into submenus too, as the platform's does.
// DestroyMenu and DeleteMenu take the submenus with them; RemoveMenu leaves them to the caller.
#include "gwes/menus/menu_store.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace zb::wm {
namespace {

// One menu's items, in display order. popup records whether CreatePopupMenu or CreateMenu made it.
struct Menu {
  std::vector<MenuItem> items;
  bool popup = false;
};

// Every live menu, keyed by its handle's value. The recursive mutex lets a thread that already
// holds the lock take it again.
struct Table {
  std::recursive_mutex lock;
  std::map<uintptr_t, std::shared_ptr<Menu>> menus;
  uintptr_t next = 0x70000;
};

// The table is allocated once and never deleted, so menu calls still work while static objects are
// being destroyed.
Table& Menus() {
  static Table* table = new Table;
  return *table;
}

HMENU Make(bool popup) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  auto menu = std::make_shared<Menu>();
  menu->popup = popup;
  // Handles step by 4 from next, so the first menu is 0x70004 and the next is 0x70008. next only
  // grows, so a destroyed menu's handle is not handed out again.
  const uintptr_t handle = (t.next += 4);
  t.menus[handle] = menu;
  return reinterpret_cast<HMENU>(handle);
}

// Callers hold the table lock.
Menu* Find(HMENU handle) {
  // Looks the handle up in the table and sets ERROR_INVALID_MENU_HANDLE when it is not there. The
  // pointer it returns stays good only while the lock is held and that menu is not erased.
  auto& menus = Menus().menus;
  auto it = menus.find(reinterpret_cast<uintptr_t>(handle));
  if (it == menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

// An item's spot as a menu and an index. item() points into that menu's vector, so any insert or
// erase there makes it stale.
struct Place {
  Menu* menu = nullptr;
  size_t index = 0;
  MenuItem* item() const { return &menu->items[index]; }
};

// The item named by position or by command (searching submenus); menu null when none.
Place Locate(Menu* menu, UINT item, bool byPosition, int depth = 0) {
  // The depth limit stops a menu that contains itself, directly or through its submenus, from
  // recursing forever. Deeper levels count as not found.
  if (!menu || depth > 16) return {};
  if (byPosition) return item < menu->items.size() ? Place{menu, item} : Place{};
  // Order of the search: plain commands at this level first, then each submenu depth-first, then
  // submenu handles. If command 5 is both here and in a submenu, the one here wins.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& it = menu->items[i];
    if (!it.submenu && !it.separator() && it.id == item) return Place{menu, i};
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    // Items without a submenu pass a null handle, so Find fails, sets its error and Locate returns
    // empty.
    if (Place inner = Locate(Find(menu->items[i].submenu), item, false, depth + 1); inner.menu) return inner;
  }
  // A popup's own item answers to its submenu's handle, as the platform lets callers name it.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (menu->items[i].submenu && reinterpret_cast<uintptr_t>(menu->items[i].submenu) == item) return Place{menu, i};
  }
  return {};
}

Place LocateOrFail(HMENU handle, UINT item, UINT flags) {
  // The MF_BYPOSITION bit of flags picks the lookup. A miss overwrites Find's error, whether the
  // handle or the item was missing.
  Place p = Locate(Find(handle), item, (flags & MF_BYPOSITION) != 0);
  if (!p.menu) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return p;
}

// Splits the MF_ flags into type bits and state bits. With MF_POPUP, idOrPopup is the submenu
// handle and id stays 0. For bitmap or owner-draw items the text pointer is kept as data rather
// than copied. Separators get no text.
MenuItem ItemFrom(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  MenuItem item;
  item.type = flags & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_RIGHTJUSTIFY);
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idOrPopup);
  } else {
    item.id = static_cast<UINT>(idOrPopup);
  }
  if (item.type & (MFT_BITMAP | MFT_OWNERDRAW)) {
    item.data = reinterpret_cast<ULONG_PTR>(text);
  } else if (!item.separator() && text) {
    item.text = text;
  }
  return item;
}

// Callers hold the lock. The menu is erased before its submenus are walked, so a cycle back to it
// finds nothing. The local shared_ptr keeps its items alive during the walk.
void DestroyTree(HMENU handle, int depth = 0) {
  Table& t = Menus();
  auto it = t.menus.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.menus.end() || depth > 16) return;
  std::shared_ptr<Menu> menu = it->second;
  t.menus.erase(it);
  for (const MenuItem& item : menu->items)
    if (item.submenu) DestroyTree(item.submenu, depth + 1);
}

// With no buffer or no room it returns the full length. Otherwise it copies at most room-1
// characters and terminates them: "Open" into room 3 gives "Op" and returns 2.
size_t CopyText(const std::u16string& text, LPWSTR out, size_t room) {
  if (!out || room == 0) return text.size();
  const size_t n = std::min(text.size(), room - 1);
  std::copy_n(text.data(), n, out);
  out[n] = 0;
  return n;
}

// Only the fields named in fMask change. With MIIM_TYPE, text is taken unless the new fType is a
// separator or bitmap. A null dwTypeData gives empty text.
void Apply(MenuItem& item, const MENUITEMINFOW& info) {
  if (info.fMask & (MIIM_TYPE | MIIM_FTYPE)) item.type = info.fType;
  if (info.fMask & MIIM_STATE) item.state = info.fState;
  if (info.fMask & MIIM_ID) item.id = info.wID;
  if (info.fMask & MIIM_SUBMENU) item.submenu = info.hSubMenu;
  if (info.fMask & MIIM_CHECKMARKS) {
    item.checked = info.hbmpChecked;
    item.unchecked = info.hbmpUnchecked;
  }
  if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
  const bool text = (info.fMask & MIIM_STRING) || ((info.fMask & MIIM_TYPE) && !(info.fType & (MFT_SEPARATOR | MFT_BITMAP)));
  if (text) item.text = info.dwTypeData ? info.dwTypeData : u"";
}

}  // namespace

bool MenuItems(HMENU handle, std::vector<MenuItem>* items) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Menu* menu = Find(handle);
  if (!menu) return false;
  // Copies the items under the lock, so the caller gets a snapshot. A null items pointer only
  // tests the handle.
  if (items) *items = menu->items;
  return true;
}

}  // namespace zb::wm

using namespace zb::wm;

extern "C" HMENU CreateMenu() { return Make(false); }
extern "C" HMENU CreatePopupMenu() { return Make(true); }

extern "C" BOOL DestroyMenu(HMENU menu) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  if (!Find(menu)) return FALSE;
  // Submenus are destroyed along with the menu.
  DestroyTree(menu);
  return TRUE;
}

extern "C" BOOL IsMenu(HMENU menu) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  // Checks the table directly rather than through Find, so a missing menu sets no error.
  return t.menus.count(reinterpret_cast<uintptr_t>(menu)) ? TRUE : FALSE;
}

extern "C" BOOL InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Menu* menu = Find(handle);
  if (!menu) return FALSE;
  // A popup item must name a menu that exists.
  if ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
  MenuItem item = ItemFrom(flags, idOrPopup, text);
  if (flags & MF_BYPOSITION) {
    // A position past the end appends; AppendMenuW relies on this by passing 0xFFFFFFFF.
    const size_t at = position >= menu->items.size() ? menu->items.size() : position;
    menu->items.insert(menu->items.begin() + at, std::move(item));
    return TRUE;
  }
  Place p = Locate(menu, position, false);
  if (!p.menu) {
    // By command with no such item: at the end of this menu.
    menu->items.push_back(std::move(item));
    return TRUE;
  }
  // By command, the new item goes before the found one, and that may be inside a submenu, since
  // p.menu can be a submenu.
  p.menu->items.insert(p.menu->items.begin() + p.index, std::move(item));
  return TRUE;
}

extern "C" BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  // Forces a by-position insert at a position past any end.
  return InsertMenuW(handle, 0xFFFFFFFF, (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idOrPopup, text);
}

extern "C" BOOL ModifyMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = LocateOrFail(handle, position, flags);
  if (!p.menu) return FALSE;
  *p.item() = ItemFrom(flags, idOrPopup, text);
  return TRUE;
}

extern "C" BOOL RemoveMenu(HMENU handle, UINT position, UINT flags) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = LocateOrFail(handle, position, flags);
  if (!p.menu) return FALSE;
  // The submenu of a removed item stays in the table; the caller still owns it.
  p.menu->items.erase(p.menu->items.begin() + p.index);
  return TRUE;
}

extern "C" BOOL DeleteMenu(HMENU handle, UINT position, UINT flags) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = LocateOrFail(handle, position, flags);
  if (!p.menu) return FALSE;
  // The handle is read before erase, because erase makes p.item() stale.
  HMENU submenu = p.item()->submenu;
  p.menu->items.erase(p.menu->items.begin() + p.index);
  if (submenu) DestroyTree(submenu);
  return TRUE;
}

extern "C" DWORD CheckMenuItem(HMENU handle, UINT item, UINT check) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  // The MF_BYPOSITION bit of check picks the lookup. The result is the previous MF_CHECKED bit (or
  // 0), or 0xFFFFFFFF for a miss.
  Place p = LocateOrFail(handle, item, check);
  if (!p.menu) return 0xFFFFFFFF;
  const DWORD previous = p.item()->state & MF_CHECKED;
  p.item()->state = (p.item()->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

extern "C" BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Menu* menu = Find(handle);
  if (!menu) return FALSE;
  bool found = false;
  // Only this menu's own items are walked, never submenus. The range is inclusive and separators
  // are skipped. Example: by position, first 1, last 3, check 2 unchecks items 1 and 3 and checks
  // item 2 as a radio item. If check matches nothing, the others are still unchecked and FALSE is
  // returned.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    MenuItem& it = menu->items[i];
    const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : it.id;
    if (key < first || key > last || it.separator()) continue;
    if (key == check) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      it.state &= ~MF_CHECKED;
    }
  }
  return found ? TRUE : FALSE;
}

extern "C" BOOL EnableMenuItem(HMENU handle, UINT item, UINT enable) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = LocateOrFail(handle, item, enable);
  if (!p.menu) return -1;
  // Returns the old MF_GRAYED and MF_DISABLED bits, or -1 when the item is missing.
  const BOOL previous = static_cast<BOOL>(p.item()->state & (MF_GRAYED | MF_DISABLED));
  p.item()->state = (p.item()->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

extern "C" UINT GetMenuState(HMENU handle, UINT item, UINT flags) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = LocateOrFail(handle, item, flags);
  if (!p.menu) return 0xFFFFFFFF;
  const MenuItem& it = *p.item();
  UINT state = it.state | it.type;
  if (it.submenu) {
    Menu* sub = Find(it.submenu);
    // For a submenu, the low word is the state and type with MF_POPUP, and the high word is the
    // submenu's item count.
    return MAKELONG(state | MF_POPUP, sub ? static_cast<WORD>(sub->items.size()) : 0);
  }
  return state;
}

extern "C" int GetMenuItemCount(HMENU handle) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Menu* menu = Find(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

extern "C" UINT GetMenuItemID(HMENU handle, int position) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  // Uses Locate directly, so a miss sets no ERROR_MENU_ITEM_NOT_FOUND. A negative position turns
  // into a huge UINT and fails. Submenu items give 0xFFFFFFFF.
  Place p = Locate(Find(handle), static_cast<UINT>(position), true);
  if (!p.menu || p.item()->submenu) return 0xFFFFFFFF;
  return p.item()->id;
}

extern "C" HMENU GetSubMenu(HMENU handle, int position) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = Locate(Find(handle), static_cast<UINT>(position), true);
  // Null when the position is missing or the item has no submenu.
  return p.menu ? p.item()->submenu : nullptr;
}

extern "C" int GetMenuStringW(HMENU handle, UINT item, LPWSTR text, int maxCount, UINT flags) {
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = LocateOrFail(handle, item, flags);
  if (!p.menu) return 0;
  // A maxCount of 0 or less returns the length needed. A missing item and an empty text both
  // return 0.
  return static_cast<int>(CopyText(p.item()->text, text, maxCount > 0 ? static_cast<size_t>(maxCount) : 0));
}

extern "C" BOOL GetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = LocateOrFail(handle, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!p.menu) return FALSE;
  const MenuItem& it = *p.item();
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (info->fMask & MIIM_STATE) info->fState = it.state;
  // Submenu items report the low 32 bits of their handle as their ID.
  if (info->fMask & MIIM_ID) info->wID = it.submenu ? reinterpret_cast<uintptr_t>(it.submenu) & 0xFFFFFFFF : it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.submenu;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it.checked;
    info->hbmpUnchecked = it.unchecked;
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !it.separator()) {
    // cch becomes the count copied, or the full length when dwTypeData is null.
    info->cch = static_cast<UINT>(CopyText(it.text, info->dwTypeData, info->dwTypeData ? info->cch : 0));
  }
  return TRUE;
}

extern "C" BOOL SetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Place p = LocateOrFail(handle, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!p.menu) return FALSE;
  Apply(*p.item(), *info);
  return TRUE;
}

extern "C" BOOL InsertMenuItemW(HMENU handle, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Table& t = Menus();
  std::lock_guard lock(t.lock);
  Menu* menu = Find(handle);
  if (!menu) return FALSE;
  MenuItem made;
  Apply(made, *info);
  size_t at = menu->items.size();
  if (byPosition) {
    at = std::min<size_t>(item, menu->items.size());
  } else if (Place p = Locate(menu, item, false); p.menu == menu) {
    at = p.index;
  }
  menu->items.insert(menu->items.begin() + at, std::move(made));
  return TRUE;
}
