// What the settings pages' tests share: a page run alone as a modeless dialog, the sheet found
// while it runs, tree items found by their texts, and the registry's settings key as lines, so
// that a test sees exactly which values an apply wrote.
#pragma once
#include <commctrl.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <windows.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "core/tests/support/product_device.h"
#include "settingsui/options/options_sheet.h"
#include "settingsui/tree_items.h"

namespace zb::testing {

// One page made as a modeless dialog over a plain parent, as the sheet would make it.
class LonePage {
 public:
  LonePage(int dialogId, DLGPROC proc) {
    InitCommonControls();  // as the player's start does
    parent_ = CreateWindowExW(0, u"STATIC", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                              nullptr, nullptr);
    page_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialogId), parent_, proc, 0);
    ShowWindow(page_, SW_SHOW);  // as the sheet shows its current page
  }
  ~LonePage() {
    if (IsWindow(page_)) DestroyWindow(page_);
    DestroyWindow(parent_);
  }
  HWND page() const { return page_; }
  HWND item(int id) const { return GetDlgItem(page_, id); }
  // The page's answer to a sheet notification.
  LRESULT Notify(int code) {
    PSHNOTIFY n{};
    n.hdr.hwndFrom = parent_;
    n.hdr.code = static_cast<UINT>(code);
    SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    return GetWindowLongW(page_, DWL_MSGRESULT);
  }
  LRESULT Apply() { return Notify(PSN_APPLY); }

 private:
  HWND parent_ = nullptr;
  HWND page_ = nullptr;
};

// The settings sheet while it runs (its title is "Options" or the sheet's own).
inline HWND OptionsSheetWindow() {
  for (LPCWSTR title : {u"Zonbrel Settings", u"Options", u"About"})
    if (HWND w = FindWindowW(nullptr, title)) return w;
  return nullptr;
}
inline HWND CurrentPage() { return PropSheet_GetCurrentPageHwnd(OptionsSheetWindow()); }

// The tree item at the end of a path of texts from the root, or null.
inline HTREEITEM TreePath(HWND tree, std::initializer_list<LPCWSTR> path) {
  HTREEITEM item = nullptr;
  for (LPCWSTR name : path) {
    HTREEITEM next = nullptr;
    for (HTREEITEM c = item ? TreeNext(tree, item, TVGN_CHILD) : TreeNext(tree, nullptr, TVGN_ROOT); c;
         c = TreeNext(tree, c, TVGN_NEXT))
      if (TreeItemText(tree, c) == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    item = next;
  }
  return item;
}

// The settings key's lines of `zbreg dump`.
inline std::set<std::string> SettingsLines() {
  std::set<std::string> lines;
  std::istringstream in(RunZbreg({"dump", "HKCU\\Software\\Kestrane\\Zonbrel\\2.0"}));
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// The lines of `after` that `before` does not hold.
inline std::vector<std::string> NewLines(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::vector<std::string> added;
  for (const std::string& line : after)
    if (!before.count(line)) added.push_back(line);
  return added;
}

// The value's name at the start of a dump line (after the indentation), for compact expectations.
inline std::vector<std::string> ValueNames(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    names.push_back(line.substr(start));
  }
  return names;
}

}  // namespace zb::testing
