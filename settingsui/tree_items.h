// The few tree-view questions the folder dialog, the folder tree view and their tests ask of
// an item: its neighbours, its text, and its child of a name.
#pragma once
#include <commctrl.h>
#include <windows.h>

#include <string>

inline HTREEITEM TreeNext(HWND tree, HTREEITEM item, UINT how) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

inline std::u16string TreeItemText(HWND tree, HTREEITEM item) {
  WCHAR text[MAX_PATH] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return text;
}

// The first child whose text equals `name` without regard to case, or null.
inline HTREEITEM TreeChildNamed(HWND tree, HTREEITEM item, LPCWSTR name) {
  for (HTREEITEM child = TreeNext(tree, item, TVGN_CHILD); child; child = TreeNext(tree, child, TVGN_NEXT))
    if (_wcsicmp(TreeItemText(tree, child).c_str(), name) == 0) return child;
  return nullptr;
}
