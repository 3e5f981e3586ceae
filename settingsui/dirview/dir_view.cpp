// The "dirview" window and its tree. A level is read when its item opens and its items are
// deleted when it closes, so that reopening a folder shows what was made in it meanwhile. Names
// show as the user wrote them; a path is made of the device's own.
#include "settingsui/dirview/dir_view.h"

#include <aygshell.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "settingsui/dirview/icon_bitmaps.h"
#include "settingsui/filedialogs/file_list.h"
#include "settingsui/tree_items.h"

namespace {

// Name of the window class that CreateDirView registers and creates windows of.
constexpr WCHAR kClassName[] = u"dirview";
// Text of the single top item; GetItemSearchPath never puts it into a path, so the root stands for
// "\".
constexpr WCHAR kRootText[] = u"My Device";
// Number of cells in the image strip, one per DirViewImage value; LoadDirViewImages refuses a list
// that ends up with fewer.
constexpr int kCellCount = 6;
// Pure green pixels of the strip become transparent through the image list's mask.
constexpr COLORREF kTransparent = RGB(0, 255, 0);
// Bitmap resource ids of the strip: the small one when the screen is below twice the 96-dpi
// density, the large one from there up.
constexpr int kSmallCells = 105, kLargeCells = 155;

// One dirview at a time: its pieces are the process's.
HINSTANCE g_instance = nullptr;
// The tree child, its own window procedure (kept so the subclass can pass messages on), the image
// list and the shrunk font. WM_DESTROY frees the last two and clears the handles.
HWND g_tree = nullptr;
WNDPROC g_treeProc = nullptr;
HIMAGELIST g_images = nullptr;
HFONT g_font = nullptr;

// Reads the item's image, lParam and state-image bits in one request; fields outside the mask stay
// zero.
TVITEMW ItemInfo(HWND tree, HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_IMAGE | TVIF_PARAM | TVIF_STATE;
  tv.stateMask = TVIS_STATEIMAGEMASK;
  tv.hItem = item;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return tv;
}

// Changes only the normal image; the selected image set by AddItem is left as it was.
void SetImage(HWND tree, HTREEITEM item, int image) {
  TVITEMW tv{};
  tv.mask = TVIF_IMAGE;
  tv.hItem = item;
  tv.iImage = image;
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

// The count acts as a flag for the expand button: 1 shows it before any child exists, 0 removes
// it. FALSE when the tree refuses the change.
bool SetChildren(HWND tree, HTREEITEM item, int children) {
  TVITEMW tv{};
  tv.mask = TVIF_CHILDREN;
  tv.hItem = item;
  tv.cChildren = children;
  return SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) != 0;
}

// The loop always removes the current first child, so it ends when none is left.
void DeleteChildren(HWND tree, HTREEITEM item) {
  while (HTREEITEM child = TreeNext(tree, item, TVGN_CHILD)) SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
}

// Hands each folder the search finds ("." and ".." aside) to `take` while it answers true; false
// when the search found nothing at all.
bool ForEachFolder(LPCWSTR searchPath, const std::function<bool(const WIN32_FIND_DATAW&)>& take) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(searchPath, &found);
  // Only a failed first search yields false; a folder that holds only files still gives true, with
  // nothing handed on.
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (wcscmp(found.cFileName, u".") == 0 || wcscmp(found.cFileName, u"..") == 0) continue;
    if (!take(found)) break;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

// Whether the search finds a folder: only those get an expand button, files alone do not.
bool HasSubfolder(LPCWSTR searchPath) {
  bool folder = false;
  ForEachFolder(searchPath, [&folder](const WIN32_FIND_DATAW&) {
    folder = true;
    return false;  // one is enough
  });
  return folder;
}

// The device's names of the folders in `folder` (ending in "\").
std::vector<std::u16string> Subfolders(const std::u16string& folder) {
  // Device names are needed to turn a shown name back into the one on disk; they are listed afresh
  // on each call.
  std::vector<std::u16string> names;
  ForEachFolder((folder + u"*.*").c_str(), [&names](const WIN32_FIND_DATAW& found) {
    names.emplace_back(found.cFileName);
    return true;
  });
  return names;
}

// The selected folder's path (the search path without its "*.*").
std::u16string FolderOf(HWND tree, HTREEITEM item) {
  // Every search path ends in "*.*", so dropping three characters leaves a folder ending in "\";
  // the root gives "\".
  WCHAR search[MAX_PATH];
  DirView::GetItemSearchPath(tree, item, search);
  std::u16string path = search;
  return path.substr(0, path.size() - 3);
}

// Nothing is sent without a selection. The path's buffer lives only until SendMessageW returns, so
// a parent that keeps it must copy it.
void ReportSelection(HWND window, HWND tree) {
  const HTREEITEM selected = TreeNext(tree, nullptr, TVGN_CARET);
  if (!selected) return;
  const std::u16string folder = FolderOf(tree, selected);
  SendMessageW(GetParent(window), DVN_FOLDERSELECTED, 0, reinterpret_cast<LPARAM>(folder.c_str()));
}

// Expanding first fills the level through TVN_ITEMEXPANDING, so the next name on a path can be
// found among the new children.
void SelectAndShow(HWND tree, HTREEITEM item) {
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// Walks the path one name at a time from the root: "\My Documents\Notes" opens "My Documents" and
// then "Notes" below it, each selected in turn.
void OpenInitialFolder(HWND tree, HTREEITEM root, LPCWSTR folder) {
  SelectAndShow(tree, root);
  if (!folder) return;
  std::u16string path = folder;
  size_t at = 0;
  // Up to two leading backslashes are skipped, so "\\x" and "\x" both start at x.
  for (int skipped = 0; skipped < 2 && at < path.size() && path[at] == u'\\'; ++skipped) ++at;
  HTREEITEM item = root;
  while (at < path.size()) {
    const size_t end = path.find(u'\\', at);
    const std::u16string name = path.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    at = end == std::u16string::npos ? path.size() : end + 1;
    // Doubled or trailing separators give empty names, which are passed over.
    if (name.empty()) continue;
    const HTREEITEM child = TreeChildNamed(tree, item, ShownEntryName(name.c_str()).c_str());
    // A name with no matching child ends the walk; the deepest item found stays selected and the
    // view scrolls back to show the root.
    if (!child) {
      SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(root));
      return;
    }
    item = child;
    SelectAndShow(tree, item);
  }
}

// The context menu of an item, filled by the parent.
void ShowItemMenu(HWND window, HWND tree, HTREEITEM item, POINT screen) {
  if (!item) return;
  // The item is selected first, so the parent's menu and any later command refer to the same
  // folder that the selection reports.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  HWND parent = GetParent(window);
  HMENU menu = CreatePopupMenu();
  const std::u16string folder = FolderOf(tree, item);
  // The parent returns nonzero when it filled the menu; otherwise no menu is shown.
  if (SendMessageW(parent, DVN_FILLMENU, reinterpret_cast<WPARAM>(menu), reinterpret_cast<LPARAM>(folder.c_str()))) {
    // TPM_RETURNCMD hands back the chosen id instead of posting WM_COMMAND; 0 means the menu was
    // dismissed.
    const int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, window, nullptr);
    // A chosen id goes to the parent as a message of its own, with the item in wParam. A dismissal
    // sends DVN_FILLMENU again, this time with the item and no menu.
    if (command > 0)
      SendMessageW(parent, static_cast<UINT>(command), reinterpret_cast<WPARAM>(item), 0);
    else
      SendMessageW(parent, DVN_FILLMENU, reinterpret_cast<WPARAM>(item), 0);
  }
  DestroyMenu(menu);
}

// Gesture points come in screen coordinates, and the hit test needs the tree's client coordinates.
// The result is null when no item lies there.
HTREEITEM ItemAt(HWND tree, POINT screen) {
  TVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(tree, &hit.pt);
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void ToggleStateImage(HWND tree) {
  TVHITTESTINFO hit{};
  // NM_CLICK carries no point, so the position of the last message read from the queue stands for
  // the click. The coordinates are kept signed, so points left of or above the screen keep their
  // sign.
  const DWORD at = GetMessagePos();
  hit.pt = POINT{static_cast<SHORT>(LOWORD(at)), static_cast<SHORT>(HIWORD(at))};
  ScreenToClient(tree, &hit.pt);
  const HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // Only a click on the state icon toggles.
  if (!item || !(hit.flags & TVHT_ONITEMSTATEICON)) return;
  TVITEMW tv = ItemInfo(tree, item);
  // The state image index lives in bits 12 to 15. A 2 turns into 1, and anything else (1 or none)
  // turns into 2.
  const UINT image = (tv.state & TVIS_STATEIMAGEMASK) >> 12;
  tv.mask = TVIF_STATE;
  tv.stateMask = TVIS_STATEIMAGEMASK;
  tv.state = INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2);
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

LRESULT OnNotify(HWND window, const NMHDR& n) {
  HWND tree = g_tree;
  if (n.hwndFrom != tree) return 0;
  switch (n.code) {
    case TVN_ITEMEXPANDINGW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(n);
      const HTREEITEM item = change.itemNew.hItem;
      const TVITEMW info = ItemInfo(tree, item);
      if (change.action & TVE_EXPAND) {
        OutputDebugStringW(u"Item expanding\r\n");
        // Only the closed-folder picture swaps; the device and storage-card pictures stay.
        if (info.iImage == kImageFolder) SetImage(tree, item, kImageOpenFolder);
        // An item without children is read now: either a fresh item or one whose children were
        // deleted when it collapsed.
        if (!TreeNext(tree, item, TVGN_CHILD)) {
          WCHAR search[MAX_PATH];
          DirView::GetItemSearchPath(tree, item, search);
          DirView::FillFolder(tree, search, item);
        }
      } else if (change.action & TVE_COLLAPSE) {
        OutputDebugStringW(u"Item collapsing\r\n");
        if (info.iImage == kImageOpenFolder) SetImage(tree, item, kImageFolder);
      }
      return 0;
    }
    case TVN_ITEMEXPANDEDW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(n);
      if (change.action & TVE_COLLAPSE) {
        OutputDebugStringW(u"Item collapsed\r\n");
        // Children are dropped after the collapse so the next expansion reads the folder again;
        // the 1 keeps the button shown in the meantime.
        DeleteChildren(tree, change.itemNew.hItem);
        SetChildren(tree, change.itemNew.hItem, 1);  // read again when it opens
      }
      return 0;
    }
    case TVN_SELCHANGEDW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(n);
      SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(change.itemNew.hItem));
      ReportSelection(window, tree);
      return 0;
    }
    // Sent for the tap-and-hold gesture. The item under the point, not the current selection, gets
    // the menu.
    case GN_CONTEXTMENU: {
      const auto& gesture = reinterpret_cast<const NMRGINFO&>(n);
      ShowItemMenu(window, tree, ItemAt(tree, gesture.ptAction), gesture.ptAction);
      return 0;
    }
    case NM_CLICK:
      ToggleStateImage(tree);
      return 0;
    default:
      return 0;
  }
}

LRESULT CALLBACK DirViewTreeProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_GETDLGCODE's wParam is the key being tested, so the tree claims the arrows and the dialog
  // manager does not use them to move focus.
  const bool arrow = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT;
  if (message == WM_GETDLGCODE && arrow) return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && wParam == VK_F8) {
    // F8 is the hold gesture for the selected item, at the middle of its row.
    const HTREEITEM selected = TreeNext(tree, nullptr, TVGN_CARET);
    RECT r{};
    std::memcpy(&r, &selected, sizeof selected);  // TVM_GETITEMRECT takes the item in the rectangle
    // Asks for the text's rectangle only (TRUE). Without a selection no menu appears, and the key
    // is consumed either way.
    if (selected && SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) {
      POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(tree, &middle);
      ShowItemMenu(GetParent(tree), tree, selected, middle);
    }
    return 0;
  }
  // Up and Down go to the tree first. When the caret stays put (at the top or bottom of the list),
  // focus moves to the previous control for Up or the next for Down.
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    const HTREEITEM before = TreeNext(tree, nullptr, TVGN_CARET);
    const LRESULT r = CallWindowProcW(g_treeProc, tree, message, wParam, lParam);
    if (TreeNext(tree, nullptr, TVGN_CARET) == before) {
      // Two levels up: the tree's parent is the dirview window, and its parent is the dialog.
      HWND dialog = GetParent(GetParent(tree));
      if (dialog) PostMessageW(dialog, WM_NEXTDLGCTL, wParam == VK_UP, FALSE);
    }
    return r;
  }
  return CallWindowProcW(g_treeProc, tree, message, wParam, lParam);
}

LRESULT OnCreate(HWND window, const CREATESTRUCTW& create) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&init);
  RECT client;
  GetClientRect(window, &client);
  g_tree = CreateWindowExW(0, WC_TREEVIEWW, u"Tree View Control", WS_VISIBLE | WS_CHILD | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES,
                           0, 0, client.right, client.bottom, window,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DIRVIEW_TREE)), g_instance, nullptr);
  // Returning -1 from WM_CREATE makes CreateWindowExW fail, so CreateDirView returns null.
  if (!g_tree) return -1;
  // Subclassed before any item exists; DirViewTreeProc passes messages on through the saved
  // procedure.
  g_treeProc = reinterpret_cast<WNDPROC>(SetWindowLongW(g_tree, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DirViewTreeProc)));
  // The image list is set before items are inserted, because their images are indexes into it.
  if (!LoadDirViewImages(g_tree)) return -1;
  const HTREEITEM root = DirView::AddItem(g_tree, kRootText, TVI_ROOT, TRUE, FALSE);
  if (!root) return -1;
  // lpCreateParams carries CreateDirView's initialFolder.
  OpenInitialFolder(g_tree, root, static_cast<LPCWSTR>(create.lpCreateParams));
  // Reported once the walk is done, so the parent learns the folder the view opened on.
  ReportSelection(window, g_tree);
  return 0;
}

LRESULT CALLBACK DirViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_NOTIFY:
      return lParam ? OnNotify(window, *reinterpret_cast<const NMHDR*>(lParam)) : 0;
    case WM_SIZE:
      // The tree always fills the client area.
      if (g_tree) MoveWindow(g_tree, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    // The tree itself is destroyed with its parent window; only the list and the font are the
    // view's to free.
    case WM_DESTROY:
      if (g_images) ImageList_Destroy(g_images);
      if (g_font) DeleteObject(g_font);
      g_images = nullptr, g_font = nullptr, g_tree = nullptr;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

// The instance is kept even when the class already exists, because the tree and its images are
// loaded from it. An existing class counts as success.
BOOL RegisterDirViewClass(HINSTANCE instance) {
  g_instance = instance;
  WNDCLASSW wc{};
  if (GetClassInfoW(instance, kClassName, &wc)) return TRUE;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DirViewProc;
  wc.hInstance = instance;
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  wc.lpszClassName = kClassName;
  return RegisterClassW(&wc) != 0;
}

HWND CreateDirView(HINSTANCE instance, HWND parent, const RECT* rect, LPCWSTR initialFolder) {
  if (!rect || !RegisterDirViewClass(instance)) return nullptr;
  // WS_EX_CONTROLPARENT lets dialog navigation reach the tree inside.
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, u"", WS_CHILD | WS_VISIBLE, rect->left, rect->top,
                                rect->right - rect->left, rect->bottom - rect->top, parent, nullptr, instance,
                                const_cast<LPWSTR>(initialFolder));
  if (!window) return nullptr;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return window;
}

BOOL LoadDirViewImages(HWND tree) {
  HDC screen = GetDC(nullptr);
  // The scale is LOGPIXELSY divided by 96, at least 1. For example, 96 or 130 dpi gives 1 and 192
  // gives 2.
  const int scale = GetDeviceCaps(screen, LOGPIXELSY) / 96 > 0 ? GetDeviceCaps(screen, LOGPIXELSY) / 96 : 1;
  ReleaseDC(nullptr, screen);
  HBITMAP cells = LoadBitmapW(g_instance ? g_instance : GetModuleHandleW(nullptr),
                              MAKEINTRESOURCEW(scale < 2 ? kSmallCells : kLargeCells));
  if (!cells) return FALSE;
  const int size = 16 * scale;
  // The strip becomes six cells of size by size each; at 192 dpi that is 32 pixels.
  if (!ScaleBitmapCells(&cells, size, size, kCellCount, 1)) {
    DeleteObject(cells);
    return FALSE;
  }
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR | ILC_MASK, kCellCount, 0);
  const bool added = list && ImageList_AddMasked(list, cells, kTransparent) >= 0;
  DeleteObject(cells);
  // A list short of six images would leave some pictures unset, so it is refused and the previous
  // list stays.
  if (!added || ImageList_GetImageCount(list) < kCellCount) {
    if (list) ImageList_Destroy(list);
    return FALSE;
  }
  if (g_images) ImageList_Destroy(g_images);
  g_images = list;
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
  // Images smaller than the system's small icons but at least half their size shrink the text
  // by the same ratio, so rows and pictures keep in step.
  const int systemIcon = GetSystemMetrics(SM_CXSMICON);
  // Example: with 16-pixel images and 20-pixel system icons, lfHeight -12 becomes -12 * 16 / 20 =
  // -9.
  if (size < systemIcon && size * 2 >= systemIcon) {
    LOGFONTW font{};
    HGDIOBJ current = reinterpret_cast<HGDIOBJ>(SendMessageW(tree, WM_GETFONT, 0, 0));
    if (GetObjectW(current ? current : GetStockObject(SYSTEM_FONT), sizeof font, &font)) {
      font.lfHeight = font.lfHeight * scale * 16 / systemIcon;
      if (g_font) DeleteObject(g_font);
      g_font = CreateFontIndirectW(&font);
      if (g_font) SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), TRUE);
    }
  }
  return TRUE;
}

namespace DirView {

void DeleteItem(HWND tree, HTREEITEM item, BOOL useSelection) {
  if (useSelection) item = TreeNext(tree, nullptr, TVGN_CARET);
  if (item) SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}

HTREEITEM AddItem(HWND tree, LPCWSTR name, HTREEITEM parent, BOOL isFolder, BOOL isStorageCard) {
  if (!name || wcscmp(name, u".") == 0 || wcscmp(name, u"..") == 0) return TVI_LAST;  // skipped, not a failure
  // A null parent counts as the root.
  const bool root = parent == TVI_ROOT || !parent;
  TVINSERTSTRUCTW insert{};
  insert.hParent = root ? TVI_ROOT : parent;
  // Top-level items keep their insertion order; all others are sorted by the tree.
  insert.hInsertAfter = root ? TVI_LAST : TVI_SORT;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  // The tree shows the name as the user wrote it, while `name` itself stays the device's name for
  // the path below.
  const std::u16string shown = ShownEntryName(name);
  insert.item.pszText = const_cast<LPWSTR>(shown.c_str());
  int image = kImageFile, selected = kImageFile;
  int children = 0;
  if (root) {
    image = selected = kImageDevice;
    children = 1;
  } else if (isFolder) {
    image = isStorageCard ? kImageStorageCard : kImageFolder;
    selected = isStorageCard ? kImageStorageCard : kImageOpenFolder;
    WCHAR search[MAX_PATH];
    GetItemSearchPath(tree, parent, search);
    std::u16string path = search;
    // The parent's folder plus this name, searched for subfolders only to decide whether the item
    // gets an expand button.
    path = path.substr(0, path.size() - 3) + name + u"\\*.*";
    children = HasSubfolder(path.c_str()) ? 1 : 0;
  }
  insert.item.iImage = image;
  insert.item.iSelectedImage = selected;
  // lParam keeps the normal image.
  insert.item.lParam = image;
  insert.item.cChildren = children;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void FillFolder(HWND tree, LPCWSTR searchPath, HTREEITEM parent) {
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  int folders = 0;
  const bool searched = ForEachFolder(searchPath, [&](const WIN32_FIND_DATAW& found) {
    const BOOL card = (found.dwFileAttributes & FILE_ATTRIBUTE_TEMPORARY) != 0;
    // A failed insertion (null) stops the search; "." and ".." never arrive here because
    // ForEachFolder drops them.
    if (!AddItem(tree, found.cFileName, parent, TRUE, card)) return false;
    ++folders;
    return true;
  });
  if (!searched && GetLastError() != ERROR_NO_MORE_FILES) OutputDebugStringW(u"FindFirstFile returned invalid handle");
  // A folder with no subfolders loses its expand button.
  if (folders == 0 && !SetChildren(tree, parent, 0)) OutputDebugStringW(u"ERROR: setting item for no children.\r\n");
  SetCursor(previous);
}

void GetItemSearchPath(HWND tree, HTREEITEM item, LPWSTR out) {
  std::vector<HTREEITEM> below;  // from the item up, the root's "My Device" not named
  // The loop stops at the item that has no parent, the root, so the root is never collected.
  for (HTREEITEM at = item; at && TreeNext(tree, at, TVGN_PARENT); at = TreeNext(tree, at, TVGN_PARENT)) below.push_back(at);
  std::u16string path = u"\\";
  // Each item shows its folder's name as the user wrote it: the folder is the one shown so.
  // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
  for (auto at = below.rbegin(); at != below.rend(); ++at)
    path.append(DeviceNameShownAs(TreeItemText(tree, *at), Subfolders(path))).append(1, u'\\');
  // Example: "Notes" under "My Documents" gives "\My Documents\Notes\*.*", and the root alone
  // gives "\*.*". At most MAX_PATH - 1 characters are copied.
  path += u"*.*";
  lstrcpynW(out, path.c_str(), MAX_PATH);
}

}  // namespace DirView
