// Reading the items key and holding the item libraries: a custom item's library is loaded from
// the key's DLL value and its window made through the export by ordinal 240; unloading destroys
// the window before the library goes. Options and registration bind the library the same way.
#include "today/today_items.h"

#include <commctrl.h>
#include <objbase.h>
#include <zbproc.h>

#include <algorithm>

namespace zb::today {
namespace {

// Gives `fallback` when the value is missing, is not REG_DWORD, or is not exactly 4 bytes long.
DWORD ReadDword(HKEY key, LPCWSTR name, DWORD fallback) {
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return fallback;
  return value;
}

// Leaves an empty string on any failure. The last character is forced to zero, so a value that
// fills the buffer without a terminator is still cut off; `chars` must be at least 1.
void ReadText(HKEY key, LPCWSTR name, WCHAR* out, DWORD chars) {
  out[0] = 0;
  DWORD size = chars * sizeof(WCHAR), type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    out[0] = 0;
  out[chars - 1] = 0;
}

}  // namespace

// Returns an empty list when the items key cannot be opened. Subkeys are enumerated until
// enumeration fails, and one that cannot be opened is skipped. Type defaults to tlitNil and
// Selectability to not selectable, so a subkey with no values never loads and is never selected.
std::vector<TODAYLISTITEM> ReadItems(bool enabledOnly) {
  std::vector<TODAYLISTITEM> items;
  HKEY list = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TODAY_ITEMS_KEY, 0, KEY_READ, &list) != ERROR_SUCCESS) return items;
  for (DWORD i = 0;; ++i) {
    TODAYLISTITEM item{};
    DWORD chars = MAX_PATH;
    if (RegEnumKeyExW(list, i, item.szName, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY key = nullptr;
    if (RegOpenKeyExW(list, item.szName, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    item.tlit = static_cast<TODAYLISTITEMTYPE>(ReadDword(key, u"Type", tlitNil));
    item.dwOrder = ReadDword(key, u"Order", 0);
    item.fEnabled = ReadDword(key, u"Enabled", 0) != 0;
    item.fOptions = ReadDword(key, u"Options", 0) != 0;
    item.grfFlags = ReadDword(key, u"Flags", 0);
    item.dwSelectability = ReadDword(key, u"Selectability", TODAY_SELECTABILITY_NOTSELECTABLE);
    ReadText(key, u"DLL", item.szDLLPath, MAX_PATH);
    RegCloseKey(key);
    if (enabledOnly && !item.fEnabled) continue;
    items.push_back(item);
  }
  RegCloseKey(list);
  // stable_sort by Order, then by name: orders B=10 and A=20 give B, A, and items with equal
  // orders fall back to name order.
  std::stable_sort(items.begin(), items.end(), [](const TODAYLISTITEM& a, const TODAYLISTITEM& b) {
    if (a.dwOrder != b.dwOrder) return a.dwOrder < b.dwOrder;
    return std::u16string_view(a.szName) < std::u16string_view(b.szName);
  });
  return items;
}

// Gives null for a non-custom record or an empty path. The record is copied into the heap object
// before the library is called, so the pointer the library receives stays valid for the item's
// life.
std::unique_ptr<LoadedItem> LoadedItem::Load(const TODAYLISTITEM& record, HWND parent) {
  if (record.tlit != tlitCustom || !record.szDLLPath[0]) return nullptr;
  std::unique_ptr<LoadedItem> item(new LoadedItem);
  item->record_ = record;
  item->record_.hinstDLL = LoadLibraryW(record.szDLLPath);
  // Any null return after this point drops the half-made item, and its destructor frees the
  // library that was loaded.
  if (!item->record_.hinstDLL) return nullptr;
  auto initialize =
      ProcAs<PFNCUSTOMINITIALIZEITEM>(GetProcAddressW(item->record_.hinstDLL, MAKEINTRESOURCEW(ORDINAL_INITIALIZEITEM)));
  if (!initialize) return nullptr;
  item->record_.hwndCustom = initialize(&item->record_, parent);
  if (!item->record_.hwndCustom) return nullptr;
  return item;
}

// The window goes first because its window procedure is code in the library that FreeLibrary may
// unload.
LoadedItem::~LoadedItem() {
  if (record_.hwndCustom && IsWindow(record_.hwndCustom)) DestroyWindow(record_.hwndCustom);
  if (record_.hinstDLL) FreeLibrary(record_.hinstDLL);
}

// Takes its own reference to the library, so it does not depend on the screen having the item
// loaded. The dialog gets a copy of the record whose hinstDLL is that reference; the result is -1
// for an empty path, a failed load or a missing ordinal.
INT_PTR ShowOptions(HWND owner, const TODAYLISTITEM& record) {
  if (!record.szDLLPath[0]) return -1;
  HMODULE library = LoadLibraryW(record.szDLLPath);
  if (!library) return -1;
  InitCommonControls();  // the options dialogs of items take the common controls for granted
  INT_PTR result = -1;
  auto proc = ProcAs<PFNCUSTOMOPTIONSDLGPROC>(GetProcAddressW(library, MAKEINTRESOURCEW(ORDINAL_OPTIONSDIALOGPROC)));
  if (proc) {
    TODAYLISTITEM item = record;
    item.hinstDLL = library;
    result = DialogBoxParamW(library, MAKEINTRESOURCEW(IDD_TODAY_CUSTOM), owner, proc, reinterpret_cast<LPARAM>(&item));
  }
  FreeLibrary(library);
  return result;
}

// The loader's last error becomes the HRESULT when loading fails, and a missing entry point gives
// ERROR_PROC_NOT_FOUND.
HRESULT RegisterLibrary(LPCWSTR path, bool unregister) {
  HMODULE library = LoadLibraryW(path);
  if (!library) return HRESULT_FROM_WIN32(GetLastError());
  using Entry = HRESULT (*)();
  auto entry = ProcAs<Entry>(GetProcAddressW(library, unregister ? u"DllUnregisterServer" : u"DllRegisterServer"));
  HRESULT hr = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  if (entry) {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    hr = entry();
    // CoUninitialize is balanced only against a call that succeeded, S_FALSE included. A thread
    // already in another apartment mode fails the call and is left alone.
    if (SUCCEEDED(started)) CoUninitialize();
  }
  FreeLibrary(library);
  return hr;
}

}  // namespace zb::today
