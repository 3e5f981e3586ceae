// The Today screen's items: their records as the items key lists them, and the item libraries
// that draw the custom ones, loaded and bound by ordinal.
#pragma once
#include <todaycmn.h>

#include <memory>
#include <string>
#include <vector>

namespace zb::today {

// The items under the items key, in their Order (then by name); `enabledOnly` leaves out the
// ones whose Enabled value is 0.
std::vector<TODAYLISTITEM> ReadItems(bool enabledOnly);

// One custom item as the screen holds it: its record (which the library writes its height into),
// its library and its window.
class LoadedItem {
 public:
  // Loads the record's library and asks it for the item's window under `parent`; null when the
  // library cannot be loaded, lacks its ordinal or shows no window.
  static std::unique_ptr<LoadedItem> Load(const TODAYLISTITEM& record, HWND parent);
  ~LoadedItem();
  LoadedItem(const LoadedItem&) = delete;
  LoadedItem& operator=(const LoadedItem&) = delete;

  TODAYLISTITEM& record() { return record_; }
  HWND window() const { return record_.hwndCustom; }

 private:
  LoadedItem() = default;
  TODAYLISTITEM record_{};
};

// The options dialog of an item library (its dialog IDD_TODAY_CUSTOM run with its options
// procedure), modal over `owner`: the dialog's result, or -1 when it cannot be shown.
INT_PTR ShowOptions(HWND owner, const TODAYLISTITEM& record);

// What an installer does with an item library: its DllRegisterServer (or DllUnregisterServer),
// with COM started around it. The HRESULT, or the loader's error when it cannot be loaded or has
// no such export.
HRESULT RegisterLibrary(LPCWSTR path, bool unregister);

}  // namespace zb::today
