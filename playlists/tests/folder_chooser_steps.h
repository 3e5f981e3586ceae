// The folder chooser driven from inside its loop as a user drives it: a folder tapped open in the
// tree, level by level, then added to the chosen ones from the menu, its subfolders unticked
// when only the folder itself is wanted; and the soft-key bar of a dialog.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "playlist_dialog_ids.h"
#include "settingsui/dirview/dir_view.h"
#include "settingsui/tree_items.h"

namespace zb::testing {

// The soft-key bar a dialog owns: a top-level toolbar whose owner it is.
inline HWND MenuBarOf(HWND owner) {
  for (HWND w = GetWindow(owner, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
    WCHAR name[64] = {};
    GetClassNameW(w, name, 64);
    if (GetWindow(w, GW_OWNER) == owner && _wcsicmp(name, TOOLBARCLASSNAMEW) == 0) return w;
  }
  return nullptr;
}

inline HWND ChooserTree(HWND chooser) { return GetDlgItem(GetDlgItem(chooser, IDC_CHOOSER_TREE), IDC_DIRVIEW_TREE); }

// Selects `folder` ("\Music\Rock") in the tree, opening each level above it; null when one is missing.
inline HTREEITEM SelectInChooser(HWND chooser, const std::u16string& folder) {
  HWND tree = ChooserTree(chooser);
  HTREEITEM item = TreeNext(tree, nullptr, TVGN_ROOT);
  size_t at = 1;
  while (item && at < folder.size()) {
    const size_t end = std::min(folder.find(u'\\', at), folder.size());
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    item = TreeChildNamed(tree, item, folder.substr(at, end - at).c_str());
    at = end + 1;
  }
  if (item) SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  return item;
}

inline std::u16string PathBoxText(HWND chooser) {
  WCHAR text[MAX_PATH] = {};
  GetDlgItemTextW(chooser, IDC_CHOOSER_PATH, text, MAX_PATH);
  return text;
}

// The chosen folders as the list shows them, each with its "Include Subfolders" tick.
inline std::vector<std::pair<std::u16string, bool>> ChosenRows(HWND chooser) {
  HWND results = GetDlgItem(chooser, IDC_CHOOSER_RESULTS);
  std::vector<std::pair<std::u16string, bool>> rows;
  for (int i = 0; i < ListView_GetItemCount(results); ++i) {
    WCHAR text[MAX_PATH] = {};
    ListView_GetItemText(results, i, 0, text, MAX_PATH);
    rows.emplace_back(text, ListView_GetCheckState(results, i) != 0);
  }
  return rows;
}

// The folder selected in the tree, "Add To Results" from the menu bar, and "Include Subfolders"
// taken off when it should not count.
inline void ChooseFolder(HWND chooser, const std::u16string& folder, bool subfolders) {
  ASSERT_NE(SelectInChooser(chooser, folder), nullptr) << "no folder " << std::string(folder.begin(), folder.end());
  SendMessageW(chooser, WM_COMMAND, IDM_ADD_TO_RESULTS, 0);
  if (!subfolders) SendMessageW(chooser, WM_COMMAND, IDM_INCLUDE_SUBFOLDERS, 0);
}

}  // namespace zb::testing
