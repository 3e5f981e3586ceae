// The folder dialog's procedure. Subfolders are listed when a branch first opens (an item's
// parameter says: -1 not yet, 1 some found, 0 none), so that a deep device costs nothing until
// the user goes there. Names show as the user wrote them; a path is made of the device's own.
#include "settingsui/filedialogs/browse_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "path_helpers.h"
#include "settingsui/filedialogs/dialog_menu_bar.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/file_dialog_host.h"
#include "settingsui/filedialogs/file_list.h"
#include "settingsui/filedialogs/file_names.h"
#include "settingsui/filedialogs/shell_files.h"
#include "settingsui/tree_items.h"
#include "shell_calls.h"

namespace {

// An item's lParam: Insert starts every item at kNotListed, and ListOnce or the child-count query
// moves it to one of the other two.
constexpr LPARAM kNotListed = -1, kHasFolders = 1, kNoFolders = 0;
constexpr WCHAR kSelectFolder[] = u"Please select a folder from the directory tree.";
constexpr WCHAR kCreateFailed[] = u"Error creating new folder.";
// Tree notification codes that OnNotify answers with 1 and handles no further.
constexpr UINT kGestureCodes[] = {static_cast<UINT>(-16), static_cast<UINT>(-50)};

// TreeKeyProc forwards every message to it, including the arrow keys after looking at them.
WNDPROC g_treeProc = nullptr;  // the tree class's own procedure, the same for every tree

HWND Tree(HWND window) { return GetDlgItem(window, IDC_BROWSE_TREE); }

// A failed query leaves the zeroed lParam, which reads as kNoFolders.
LPARAM ItemParam(HWND tree, HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return tv.lParam;
}

// Sets the state and the child count together so the expand button matches it; I_CHILDRENCALLBACK
// as the count makes the tree ask again through TVN_GETDISPINFOW.
void SetParam(HWND tree, HTREEITEM item, LPARAM param, int children) {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM | TVIF_CHILDREN;
  tv.hItem = item;
  tv.lParam = param;
  tv.cChildren = children;
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

// `text` is the shown name and `path` the device path, used only to pick the icon; with
// I_CHILDRENCALLBACK the tree asks about an expand button only when it needs one.
HTREEITEM Insert(HWND tree, HTREEITEM parent, LPCWSTR text, LPCWSTR path) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.iImage = insert.item.iSelectedImage = GetSystemSmallIconIndex(path, true);
  insert.item.cChildren = I_CHILDRENCALLBACK;
  insert.item.lParam = kNotListed;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The names of the shown subfolders of `folder` (ending in "\"), as the device spells them; with
// `first`, no more than one.
std::vector<std::u16string> Subfolders(const std::u16string& folder, bool first) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  // `folder` must end in a backslash, since the pattern is the folder plus "*"; a folder that
  // cannot be searched gives an empty list.
  HANDLE search = FindFirstFileW((folder + u"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
    if (wcscmp(found.cFileName, u".") == 0 || wcscmp(found.cFileName, u"..") == 0) continue;
    names.emplace_back(found.cFileName);
  } while (!(first && !names.empty()) && FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Lists an item's subfolders the first time it opens.
void ListOnce(HWND tree, HTREEITEM item) {
  // Only a kNotListed item is listed, so an item is filled at most once until something sets it
  // back to kNotListed, as OnNewFolder does.
  if (ItemParam(tree, item) != kNotListed) return;
  WCHAR path[MAX_PATH];
  GetTreeItemPath(tree, item, path);
  const int found = FillTreeFolder(tree, path, item, true);
  // An item whose listing finds nothing loses its expand button.
  SetParam(tree, item, found ? kHasFolders : kNoFolders, found ? 1 : 0);
  RECT r{};
  std::memcpy(&r, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
  if (SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r))) InvalidateRect(tree, &r, TRUE);
}

LRESULT CALLBACK TreeKeyProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool arrow = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT;
  // Claiming the arrow keys keeps the dialog manager from using them for its own navigation, so
  // the tree sees them first.
  if (message == WM_GETDLGCODE && arrow) return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    // WM_NEXTDLGCTL with a nonzero wParam moves to the previous control, so Up leaves backwards
    // and Down forwards; posting lets the move happen after this key's handling returns.
    const HTREEITEM before = TreeNext(tree, nullptr, TVGN_CARET);
    const LRESULT r = CallWindowProcW(g_treeProc, tree, message, wParam, lParam);
    // At the first or last item the key moves on to the neighbouring control.
    if (TreeNext(tree, nullptr, TVGN_CARET) == before) PostMessageW(GetParent(tree), WM_NEXTDLGCTL, wParam == VK_UP, FALSE);
    return r;
  }
  return CallWindowProcW(g_treeProc, tree, message, wParam, lParam);
}

void Initialise(HWND window, FileDialogState& s) {
  SetWindowTextW(window, s.title.c_str());
  ShellSipPreference(window, SIP_DOWN);
  const bool fromOpen = (s.browse->flags & kBrowseFromOpenDialog) != 0;
  s.popup = CreatePopupMenu();
  if (!fromOpen) AppendMenuW(s.popup, MF_STRING, IDC_BROWSE_NEWFOLDER, u"New Folder");
  AppendMenuW(s.popup, MF_STRING, IDCANCEL, u"Cancel");
  s.menuBar = CreateDialogMenuBar(window, u"OK", IDOK, s.popup);
  HWND tree = Tree(window);
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(GetSystemSmallImageList()));
  // The previous procedure is kept only when it is not TreeKeyProc itself, so g_treeProc never
  // points back at the subclass and forwarding cannot loop.
  const auto previous = reinterpret_cast<WNDPROC>(SetWindowLongW(tree, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(TreeKeyProc)));
  if (previous != TreeKeyProc) g_treeProc = previous;
  // The root, with text and path "\", is the only item made here; SelectTreePath expands it, which
  // lists its folders through TVN_ITEMEXPANDINGW.
  Insert(tree, TVI_ROOT, u"\\", u"\\");
  SelectTreePath(tree, s);
  if (fromOpen) ShowWindow(GetDlgItem(window, IDC_BROWSE_NEWFOLDER), SW_HIDE);
  SetFocus(tree);
}

void OnOk(HWND window, FileDialogState& s) {
  // While a label is being edited, OK commits the edit (FALSE keeps the typed text) instead of
  // closing.
  if (s.flags & kLabelEditing) {
    SendMessageW(Tree(window), TVM_ENDEDITLABELNOW, FALSE, 0);
    return;
  }
  // The buffer holds the selected item's path, written at each selection change; empty means no
  // folder has been chosen.
  if (!s.browse->folder[0]) {
    MessageBoxW(window, kSelectFolder, u"Browse", MB_OK);
    return;
  }
  EndFileDialog(window, IDOK);
}

// Needs a selected item and a path in the buffer; the new folder goes under the buffer's path.
void OnNewFolder(HWND window, FileDialogState& s) {
  HWND tree = Tree(window);
  const HTREEITEM selected = TreeNext(tree, nullptr, TVGN_CARET);
  LPWSTR buffer = s.browse->folder;
  if (!selected || !buffer[0]) return;
  WCHAR folder[MAX_PATH];
  lstrcpynW(folder, buffer, MAX_PATH);
  AddBackslash(folder);
  std::u16string path = std::u16string(folder) + u"New Folder";
  // The first free name wins: if "New Folder" exists, "New Folder (2)" is tried, then "(3)", up to
  // "(9999)"; when all are taken the last name still exists and CreateDirectoryW fails into the
  // message below.
  for (int n = 2; GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES && n < 10000; ++n) {
    WCHAR name[32];
    wsprintfW(name, u"New Folder (%d)", n);
    path = std::u16string(folder) + name;
  }
  // The + 1 keeps room for the terminator within MAX_PATH.
  if (path.size() + 1 >= MAX_PATH || !CreateDirectoryW(path.c_str(), nullptr)) {
    MessageBoxW(window, kCreateFailed, u"Browse", MB_OK);
    return;
  }
  // The buffer now names the new folder, so SelectTreePath walks down to it.
  lstrcpynW(buffer, (path + u"\\").c_str(), MAX_PATH);
  // Closed and emptied as if never opened, so that opening it again lists it afresh.
  SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(selected));
  SetParam(tree, selected, kNotListed, I_CHILDRENCALLBACK);
  // Expanding the parent lists it again, now with the new folder, and selecting that folder writes
  // its path back into the buffer.
  SelectTreePath(tree, s);
  const HTREEITEM made = TreeNext(tree, nullptr, TVGN_CARET);
  // Editing starts only when the walk reached the new folder; if the caret stayed on the parent,
  // the folder keeps its made-up name.
  if (made && made != selected) SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(made));
}

// A finished label edit: the folder is renamed in its own folder, never moved elsewhere.
BOOL OnEndLabelEdit(HWND window, FileDialogState& s, const NMTVDISPINFOW& info) {
  ShellSipPreference(window, SIP_DOWN);
  s.flags &= ~kLabelEditing;
  // A null text means the edit was cancelled.
  if (!info.item.pszText) return FALSE;
  HWND tree = Tree(window);
  const HTREEITEM parent = TreeNext(tree, info.item.hItem, TVGN_PARENT);
  if (!parent || !TreeNext(tree, parent, TVGN_PARENT)) return FALSE;  // the root, or a folder right below it
  std::u16string name = info.item.pszText;
  if (name == TreeItemText(tree, info.item.hItem)) return FALSE;  // left as it shows: nothing to rename
  // A typed name by the Save dialog's rule, refused in its words: a name shown with a character
  // the device's names refuse cannot be typed back with it.
  if (!CleanTypedFileName(name)) {
    MessageBoxW(window, kBadFileName, u"File Information", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  WCHAR old[MAX_PATH], folder[MAX_PATH];
  // The old path loses its trailing backslash for MoveFileW while the parent's path keeps it, so
  // the cleaned name is appended directly: renaming "Music" under "\Storage\" to "Songs" moves
  // "\Storage\Music" to "\Storage\Songs".
  GetTreeItemPath(tree, info.item.hItem, old);
  RemoveBackslash(old);
  GetTreeItemPath(tree, parent, folder);
  const std::u16string renamed = std::u16string(folder) + name;
  if (renamed.size() + 1 >= MAX_PATH || !MoveFileW(old, renamed.c_str())) return FALSE;
  TVITEMW text{};
  text.mask = TVIF_TEXT;
  text.hItem = info.item.hItem;
  text.pszText = name.data();
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&text));
  // Resorted so the new name sits in order; the caret item's path is read again, since the renamed
  // folder may lie on it.
  SendMessageW(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(parent));
  if (const HTREEITEM selected = TreeNext(tree, nullptr, TVGN_CARET)) GetTreeItemPath(tree, selected, s.browse->folder);
  return FALSE;  // the item shows the name as cleaned above, not as typed
}

// Returns true only when it has set *answer, which the proc sends back through Reply; anything not
// from the tree is left to the default.
bool OnNotify(HWND window, FileDialogState& s, const NMHDR& n, LRESULT* answer) {
  HWND tree = Tree(window);
  if (n.hwndFrom != tree) return false;
  for (UINT code : kGestureCodes)
    if (n.code == code) return *answer = 1, true;
  switch (n.code) {
    case TVN_SELCHANGEDW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(n);
      // Every selection change rewrites the caller's folder buffer, which is why SelectTreePath
      // copies the buffer before selecting.
      GetTreeItemPath(tree, change.itemNew.hItem, s.browse->folder);
      SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(change.itemNew.hItem));
      return *answer = 0, true;
    }
    case TVN_ITEMEXPANDINGW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(n);
      // Listing happens only on expansion; answer 0 lets the expansion go ahead.
      if (change.action & TVE_EXPAND) ListOnce(tree, change.itemNew.hItem);
      return *answer = 0, true;
    }
    case TVN_GETDISPINFOW: {
      auto& info = const_cast<NMTVDISPINFOW&>(reinterpret_cast<const NMTVDISPINFOW&>(n));
      // Only the child-count query is answered; other display requests fall through.
      if (!(info.item.mask & TVIF_CHILDREN)) return false;
      LPARAM param = ItemParam(tree, info.item.hItem);
      if (param == kNotListed) {
        WCHAR path[MAX_PATH];
        GetTreeItemPath(tree, info.item.hItem, path);
        // A probe that counts no more than one subfolder; for the root it never gives zero, since
        // FillTreeFolder counts Network there.
        if (FillTreeFolder(tree, path, info.item.hItem, false) == 0) {
          param = kNoFolders;
          SetParam(tree, info.item.hItem, kNoFolders, 0);
        } else {
          param = kHasFolders;  // counted, not listed: the branch still lists when it opens
        }
        info.item.cChildren = param == kNoFolders ? 0 : 1;
        return *answer = 0, true;
      }
      // Items already decided answer from their state without touching the device.
      info.item.cChildren = param == kHasFolders ? 1 : 0;
      return *answer = 0, true;
    }
    case TVN_BEGINLABELEDITW: {
      const auto& info = reinterpret_cast<const NMTVDISPINFOW&>(n);
      if (!TreeNext(tree, info.item.hItem, TVGN_PARENT)) return *answer = 1, true;  // the root keeps its name
      // Raises the input panel for typing and sets the flag that makes OK end the edit.
      ShellSipPreference(window, SIP_UP);
      s.flags |= kLabelEditing;
      return *answer = 0, true;
    }
    case TVN_ENDLABELEDITW:
      // OnEndLabelEdit always returns FALSE, so the tree never applies the typed text itself.
      return *answer = OnEndLabelEdit(window, s, reinterpret_cast<const NMTVDISPINFOW&>(n)), true;
    default:
      return false;
  }
}

// Margins of 7 dialog units become pixels. The button row sits half a margin above the bottom, New
// Folder at the left, Cancel at the right and OK half a margin left of Cancel; the tree fills the
// rest. With 240 by 300, a margin of 10 pixels both ways and 60 by 20 buttons: row 275, Cancel at
// 170, OK at 105, tree 220 by 260 at (10, 10).
void Relayout(HWND window, int width, int height) {
  RECT margin{7, 7, 0, 0};
  MapDialogRect(window, &margin);
  RECT r;
  HWND ok = GetDlgItem(window, IDOK), cancel = GetDlgItem(window, IDCANCEL), add = GetDlgItem(window, IDC_BROWSE_NEWFOLDER);
  GetWindowRect(ok, &r);
  const int bw = r.right - r.left, bh = r.bottom - r.top;
  const int row = height - margin.top / 2 - bh;
  GetWindowRect(add, &r);
  MoveWindow(add, margin.left, row, r.right - r.left, bh, TRUE);
  MoveWindow(cancel, width - margin.left - bw, row, bw, bh, TRUE);
  MoveWindow(ok, width - margin.left - 2 * bw - margin.left / 2, row, bw, bh, TRUE);
  MoveWindow(Tree(window), margin.left, margin.top, width - 2 * margin.left, row - margin.top - margin.top / 2, TRUE);
}

// Answers WM_NOTIFY through DWL_MSGRESULT; TRUE says the message was handled.
BOOL Reply(HWND window, LRESULT answer) {
  SetWindowLongW(window, DWL_MSGRESULT, answer);
  return TRUE;
}

}  // namespace

// The path starts and ends with a backslash: the root alone gives "\", and "Music" below "Storage"
// gives "\Storage\Music\". Each level lists its parent's subfolders to find the spelling, so a
// deep item costs one directory scan per level.
void GetTreeItemPath(HWND tree, HTREEITEM item, LPWSTR out) {
  std::vector<HTREEITEM> below;  // from the item up, the root's own "\" not repeated
  for (HTREEITEM at = item; at && TreeNext(tree, at, TVGN_PARENT); at = TreeNext(tree, at, TVGN_PARENT)) below.push_back(at);
  std::u16string path = u"\\";
  // Each item shows its folder's name as the user wrote it: the folder is the one shown so.
  for (auto at = below.rbegin(); at != below.rend(); ++at)
    path += DeviceNameShownAs(TreeItemText(tree, *at), Subfolders(path, false)) + u"\\";
  // Cut to MAX_PATH characters including the terminator.
  lstrcpynW(out, path.c_str(), MAX_PATH);
}

// Walks from the root towards the folder in the state's buffer, selecting and expanding each
// component; it stops at the first component with no child of that shown name, leaving the deepest
// match selected and, through TVN_SELCHANGEDW, its path in the buffer.
void SelectTreePath(HWND tree, FileDialogState& s) {
  HTREEITEM item = TreeNext(tree, nullptr, TVGN_ROOT);
  if (!item) return;
  // Read before anything is selected: each selection writes its own path into the buffer.
  WCHAR path[MAX_PATH];
  lstrcpynW(path, s.browse->folder, MAX_PATH - 1);
  AddBackslash(path);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  for (LPWSTR name = path; *name;) {
    while (*name == u'\\') ++name;
    LPWSTR end = wcschr(name, u'\\');
    // A component with no backslash after it is not walked; the trailing backslash added above
    // makes the last one count, so "\Storage\Music" is walked as "Storage", then "Music".
    if (!*name || !end) break;
    *end = 0;
    const HTREEITEM child = TreeChildNamed(tree, item, ShownEntryName(name).c_str());
    if (!child) break;
    item = child;
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // Expanding lists this level, so the next TreeChildNamed has children to find.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    name = end + 1;
  }
}

// With `insert` false it only probes, counting at most one subfolder; with `insert` true it adds
// every subfolder under `item` by its shown name, then sorts. At the root, Network is added as an
// extra child when inserting and counted when a probe found none, so a root with three folders
// gives 4 when inserting and 1 when probing.
int FillTreeFolder(HWND tree, LPCWSTR folder, HTREEITEM item, bool insert) {
  const std::u16string base = folder;
  const std::vector<std::u16string> names = Subfolders(base, !insert);
  int count = static_cast<int>(names.size());
  if (insert)
    for (const std::u16string& name : names) Insert(tree, item, ShownEntryName(name.c_str()).c_str(), (base + name).c_str());
  if (base == u"\\" && (insert || count == 0)) {
    ++count;
    if (insert) Insert(tree, item, u"Network", u"\\Network");
  }
  if (insert) SendMessageW(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item));
  return count;
}

INT_PTR CALLBACK BrowseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state arrives as WM_INITDIALOG's parameter; later messages find it through DialogStateOf.
  // Without a browse request nothing is handled.
  FileDialogState* s = message == WM_INITDIALOG ? reinterpret_cast<FileDialogState*>(lParam) : DialogStateOf(window);
  if (!s || !s->browse) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      Initialise(window, *s);
      // Focus was set in Initialise; FALSE keeps the dialog manager from moving it.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          OnOk(window, *s);
          return TRUE;
        case IDC_BROWSE_NEWFOLDER:
          // Ignored for a dialog opened from the Open dialog, where the command is neither in the
          // menu nor shown.
          if (!(s->browse->flags & kBrowseFromOpenDialog)) OnNewFolder(window, *s);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_NOTIFY: {
      LRESULT answer = 0;
      if (lParam && OnNotify(window, *s, *reinterpret_cast<const NMHDR*>(lParam), &answer)) return Reply(window, answer);
      return FALSE;
    }
    case WM_SIZE:
      Relayout(window, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_DESTROY:
      if (s->menuBar) DestroyWindow(s->menuBar);
      if (s->popup) DestroyMenu(s->popup);
      // Nulled so the state holds no handles that were just freed.
      s->menuBar = nullptr, s->popup = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
