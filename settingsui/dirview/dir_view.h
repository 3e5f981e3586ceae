// The folder tree view: a child window of class "dirview" that shows the device's folders below
// "My Device", lists each level only when it opens and forgets it when it closes, and tells its
// parent the selected folder (DVN_FOLDERSELECTED) and asks it for a context menu (DVN_FILLMENU).
// One at a time: its tree and images are kept for the process.
#pragma once
#include <commctrl.h>
#include <windows.h>

constexpr UINT DVN_FOLDERSELECTED = WM_USER + 333;  // lParam: the folder's path
constexpr UINT DVN_FILLMENU = WM_USER + 500;        // wParam: a popup to fill, lParam: the item's folder
constexpr int IDC_DIRVIEW_TREE = 9101;

// Image cells of the tree.
enum DirViewImage { kImageFolder = 0, kImageOpenFolder = 1, kImageStorageCard = 2, kImageFile = 3, kImageDevice = 4, kImageNetwork = 5 };

BOOL RegisterDirViewClass(HINSTANCE instance);
// Creates the window over `rect` of `parent`, opened at `initialFolder` (null: the root).
HWND CreateDirView(HINSTANCE instance, HWND parent, const RECT* rect, LPCWSTR initialFolder);

namespace DirView {
// Deletes the item, or the selected one when `useSelection` is set (nothing without one).
void DeleteItem(HWND tree, HTREEITEM item, BOOL useSelection);
// Inserts one entry below `parent` (sorted; the root item at the end); "." and ".." are skipped.
HTREEITEM AddItem(HWND tree, LPCWSTR name, HTREEITEM parent, BOOL isFolder, BOOL isStorageCard);
// Adds the subfolders found by `searchPath` below `parent`; a folder without any loses its button.
void FillFolder(HWND tree, LPCWSTR searchPath, HTREEITEM parent);
// The item's search path: its folder followed by "\*.*" ("\*.*" for the root).
void GetItemSearchPath(HWND tree, HTREEITEM item, LPWSTR out);
}  // namespace DirView

// The six-cell image list of the tree at the screen's density; 0 when it cannot be made.
BOOL LoadDirViewImages(HWND tree);
