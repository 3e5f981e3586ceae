// A tree view turned into a settings list: drawn check boxes and radio buttons as item images,
// categories with icons, items bound to getter/setter pairs or to item objects, in-place editing
// of value items, "Restore Defaults", and one write-back of every item at the page's apply.
// Only one tree is filled at a time: the current parent is one process-wide handle.
#pragma once
#include <commctrl.h>
#include <windows.h>

#include "settingsui/options/setting_items.h"

enum SettingsTreeImage {
  TREE_IMAGE_BLANK = 0,
  TREE_IMAGE_UNCHECKED = 1,
  TREE_IMAGE_CHECKED = 2,
  TREE_IMAGE_RADIO = 3,
  TREE_IMAGE_RADIO_ON = 4,
  TREE_IMAGE_VALUE = 5,
  TREE_IMAGE_ARROW = 6,
};

struct SettingsTreeItem {
  int kind;      // 0 plain, 1 object check, 2 value item
  int isChoice;  // plain: 0 check, 1 choice
  int argument;
  DWORD choiceValue;
  SettingGetter getter;
  SettingSetter setter;
  int ownsObject;
  int editorStyle;  // value items: 0 numbers, 3 folder and text
  CSettingCheckItem* check;
  CSettingTextItem* value;
};

void InitSettingsTree(HWND tree);
// image: 0 none, 1 the arrow, else an HICON.
HTREEITEM AddTreeCategory(HWND tree, HICON image, LPCWSTR text);
int AddTreeIcon(HWND tree, HICON icon);
void CloseTreeCategory(HWND tree);
HTREEITEM AddTreeCheck(HWND tree, LPCWSTR text, SettingGetter getter, SettingSetter setter);
HTREEITEM AddTreeParentCheck(HWND tree, LPCWSTR text, SettingGetter getter, SettingSetter setter);
HTREEITEM AddTreeChoice(HWND tree, LPCWSTR text, DWORD value, SettingGetter getter, SettingSetter setter);
HTREEITEM AddTreeObjectCheck(HWND tree, LPCWSTR text, CSettingCheckItem* object, BOOL owns);
HTREEITEM AddTreeValueItem(HWND tree, int style, int argument, CSettingTextItem* object, BOOL owns);
int ToggleTreeItem(HWND tree, HTREEITEM item, BOOL byEnter);
LRESULT SettingsTreeOnNotify(HWND tree, HWND page, UINT message, WPARAM wParam, NMHDR* header);
void RestoreTreeItem(HWND tree, HTREEITEM item);
void CommitSettingsTree(HWND tree);
void DestroySettingsTreeItems(HWND tree);

// The item's image and record (tests and pages).
int TreeItemImage(HWND tree, HTREEITEM item);
SettingsTreeItem* TreeItemRecord(HWND tree, HTREEITEM item);
// The category icon of that resource id at the size the tree's categories use.
HICON LoadCategoryIcon(int id);
