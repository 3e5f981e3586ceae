// The folder chooser that playlists are filled from: a path box (which the folder tree fills and
// which offers the network paths kept in the recent list), the folder tree over its frame, and
// the folders chosen so far, each with its "Include Subfolders" as its check box. "Done" hands
// the chosen folders back sorted; the chosen ones live in the recent list only while it is open.
// The box and the list show paths as the user wrote their names (PathAsTitle); what is handed
// back and kept is the device's own spelling.
#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/common/name_as_title.h"
#include "core/player/player_core.h"
#include "dialog_controls.h"
#include "playlist_dialog_ids.h"
#include "playlist_dialogs.h"
#include "recent_list.h"
#include "settingsui/dirview/dir_view.h"
#include "settingsui/filedialogs/dialog_menu_bar.h"
#include "settingsui/filedialogs/dialog_templates.h"

namespace {

constexpr DWORD kRecentNetworkPaths = 2, kRecentChosenFolders = 3;

struct Chooser {
  std::vector<PlaylistChoice>* choices;
  HMENU popup = nullptr;
  HWND tree = nullptr;  // the "dirview" window
};

Chooser* ChooserOf(HWND window) { return reinterpret_cast<Chooser*>(GetWindowLongW(window, DWL_USER)); }

CRecentList* Recent() {
  CPlayerCore* core = PeekPlayerCore();
  return core ? core->GetRecentList() : nullptr;
}

// Empties the recent list's chosen folders: each chooser begins and ends without any.
void ForgetChosenFolders() {
  CRecentList* recent = Recent();
  if (!recent) return;
  std::vector<std::u16string> chosen;
  for (const CRecentList::Entry& e : recent->Entries())
    if (e.id == kRecentChosenFolders) chosen.push_back(e.name);
  for (const std::u16string& name : chosen) recent->Remove(kRecentChosenFolders, name.c_str());
}

int Scaled(int pixels) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return pixels * (dpi > 0 ? dpi : 96) / 96;
}

// The path box's folder as a choice names it, in the device's spelling: no trailing backslash but
// for the root itself.
std::u16string BoxPath(HWND window) {
  std::u16string path = PathFromTitle(ControlText(GetDlgItem(window, IDC_CHOOSER_PATH)));
  while (path.size() > 1 && path.back() == u'\\' && path[path.size() - 2] != u'\\') path.pop_back();
  return path;
}

int Gap() { return Scaled(4); }

// The path box as it is made: as wide as the dialog, and as high as its dropped list may be (the
// box itself keeps only its field's height). Its edit is sized once, when it is made.
RECT PathBoxRect(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return RECT{Gap(), Gap(), client.right - Gap(), Gap() + Scaled(22) + Scaled(120)};
}

// Path box on top, the tree's frame below it, then the chosen folders' title and list.
void Layout(HWND window, Chooser& c) {
  RECT client;
  GetClientRect(window, &client);
  const int gap = Gap(), row = Scaled(22), label = Scaled(16);
  const int width = client.right - 2 * gap;
  HWND box = GetDlgItem(window, IDC_CHOOSER_PATH);
  RECT field{};
  GetWindowRect(box, &field);
  const int boxHeight = field.bottom - field.top;
  const int listHeight = std::max<int>(row * 3, (client.bottom - boxHeight - label - 4 * gap) * 2 / 5);
  const int treeTop = gap + boxHeight + gap;
  const int treeHeight = std::max<int>(row, client.bottom - treeTop - gap - label - listHeight - gap);
  MoveWindow(box, gap, gap, width, boxHeight, TRUE);
  MoveWindow(GetDlgItem(window, IDC_CHOOSER_FRAME), gap, treeTop, width, treeHeight, TRUE);
  if (c.tree) MoveWindow(c.tree, gap + 1, treeTop + 1, width - 2, treeHeight - 2, TRUE);  // inside the frame
  const int labelTop = treeTop + treeHeight + gap;
  MoveWindow(GetDlgItem(window, IDC_CHOOSER_LABEL), gap, labelTop, width, label, TRUE);
  HWND results = GetDlgItem(window, IDC_CHOOSER_RESULTS);
  MoveWindow(results, gap, labelTop + label, width, listHeight, TRUE);
  ListView_SetColumnWidth(results, 0, width - Scaled(4));
}

int FindRow(HWND results, const std::u16string& path) {
  WCHAR text[MAX_PATH];
  for (int i = 0; i < ListView_GetItemCount(results); ++i) {
    ListView_GetItemText(results, i, 0, text, MAX_PATH);
    if (_wcsicmp(text, path.c_str()) == 0) return i;
  }
  return -1;
}

void SelectRow(HWND results, int row) {
  ListView_SetItemState(results, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(results, row, FALSE);
}

// "Add To Results": the path box's folder joins the chosen ones, with its subfolders at first;
// one already chosen (in any case) is only selected again.
void AddToResults(HWND window) {
  const std::u16string path = BoxPath(window);
  if (path.empty()) return;
  if (path.size() >= MAX_PATH) {
    MessageBoxW(window, u"The folder's path is too long.", u"Zonbrel", MB_OK | MB_ICONERROR);
    return;
  }
  HWND results = GetDlgItem(window, IDC_CHOOSER_RESULTS);
  const std::u16string shown = PathAsTitle(path);
  int row = FindRow(results, shown);
  if (row < 0) {
    if (CRecentList* recent = Recent()) recent->Add(kRecentChosenFolders, path.c_str());
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = ListView_GetItemCount(results);
    item.pszText = const_cast<LPWSTR>(shown.c_str());
    row = ListView_InsertItem(results, &item);
    if (row < 0) return;
    ListView_SetCheckState(results, row, TRUE);
  }
  SelectRow(results, row);
}

int SelectedRow(HWND window) {
  return ListView_GetNextItem(GetDlgItem(window, IDC_CHOOSER_RESULTS), -1, LVNI_SELECTED);
}

void ToggleSubfolders(HWND window) {
  HWND results = GetDlgItem(window, IDC_CHOOSER_RESULTS);
  const int row = SelectedRow(window);
  if (row >= 0) ListView_SetCheckState(results, row, !ListView_GetCheckState(results, row));
}

// The network paths are the recent list's; the box lists them newest first.
void AddNetworkPath(HWND window) {
  const std::u16string path = ControlText(GetDlgItem(window, IDC_CHOOSER_PATH));
  if (path.empty()) return;
  if (CRecentList* recent = Recent()) recent->Add(kRecentNetworkPaths, path.c_str());
  HWND box = GetDlgItem(window, IDC_CHOOSER_PATH);
  const LRESULT at = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(path.c_str()));
  if (at != CB_ERR) SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendMessageW(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
  SetWindowTextW(box, path.c_str());
}

void RemoveNetworkPath(HWND window) {
  HWND box = GetDlgItem(window, IDC_CHOOSER_PATH);
  const std::u16string path = ControlText(box);
  if (path.empty()) return;
  if (CRecentList* recent = Recent()) recent->Remove(kRecentNetworkPaths, path.c_str());
  const LRESULT at = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(path.c_str()));
  if (at != CB_ERR) SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SetWindowTextW(box, path.c_str());
}

// The chosen folders, sorted by path without case; true when there is one.
bool Finish(HWND window, std::vector<PlaylistChoice>& choices) {
  HWND results = GetDlgItem(window, IDC_CHOOSER_RESULTS);
  choices.clear();
  for (int i = 0; i < ListView_GetItemCount(results); ++i) {
    PlaylistChoice choice{};
    WCHAR shown[MAX_PATH] = {};
    ListView_GetItemText(results, i, 0, shown, MAX_PATH);
    lstrcpynW(choice.path, PathFromTitle(shown).c_str(), MAX_PATH);
    choice.flags = ListView_GetCheckState(results, i) ? 1 : 0;
    if (choice.path[0]) choices.push_back(choice);
  }
  std::sort(choices.begin(), choices.end(), [](const PlaylistChoice& a, const PlaylistChoice& b) {
    const int order = _wcsicmp(a.path, b.path);
    return order != 0 ? order < 0 : a.flags < b.flags;
  });
  return !choices.empty();
}

HMENU BuildPopup() {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, IDM_ADD_TO_RESULTS, u"Add To Results");
  AppendMenuW(menu, MF_STRING, IDM_INCLUDE_SUBFOLDERS, u"Include Subfolders");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_ADD_NETWORK_PATH, u"Add Network Path");
  AppendMenuW(menu, MF_STRING, IDM_REMOVE_NETWORK_PATH, u"Remove Network Path");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDCANCEL, u"Cancel");
  return menu;
}

// The tree's context menu: the chooser's three commands for the held folder.
void FillTreeMenu(HMENU menu) {
  AppendMenuW(menu, MF_STRING, IDM_ADD_TO_RESULTS, u"Add To Results");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_ADD_NETWORK_PATH, u"Add Network Path");
  AppendMenuW(menu, MF_STRING, IDM_REMOVE_NETWORK_PATH, u"Remove Network Path");
}

void Initialise(HWND window, Chooser* c) {
  SetWindowLongW(window, DWL_USER, reinterpret_cast<LONG_PTR>(c));
  StartFullScreenDialog(window, u"Choose Folders");
  c->popup = BuildPopup();
  CreateDialogMenuBar(window, u"Done", IDOK, c->popup);
  ForgetChosenFolders();

  HWND box = MakeControl(window, u"COMBOBOX", u"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, IDC_CHOOSER_PATH,
                         PathBoxRect(window));
  WCHAR path[MAX_PATH];
  if (CRecentList* recent = Recent())
    for (int n = 0; recent->GetName(kRecentNetworkPaths, path, MAX_PATH, n); ++n)
      SendMessageW(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path));  // newest first
  MakeControl(window, u"STATIC", u"", SS_BLACKFRAME, IDC_CHOOSER_FRAME);
  MakeControl(window, u"STATIC", u"Chosen (checked: with subfolders):", SS_LEFT | SS_NOPREFIX, IDC_CHOOSER_LABEL);
  HWND results = MakeControl(window, WC_LISTVIEWW, u"",
                             WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                             IDC_CHOOSER_RESULTS);
  ListView_SetExtendedListViewStyle(results, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 100;
  ListView_InsertColumn(results, 0, &column);
  Layout(window, *c);

  // The tree lies inside its frame; it reports its first folder into the path box at once.
  RECT frame;
  GetWindowRect(GetDlgItem(window, IDC_CHOOSER_FRAME), &frame);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame), 2);
  InflateRect(&frame, -1, -1);
  c->tree = CreateDirView(GetModuleHandleW(nullptr), window, &frame, nullptr);
  if (!c->tree) return;
  SetWindowLongW(c->tree, GWL_ID, IDC_CHOOSER_TREE);
  // Siblings made earlier lie above a later one and hide it: the tree goes just below the path
  // box, above its frame, which is also its place when tabbing.
  SetWindowPos(c->tree, box, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetFocus(GetDlgItem(c->tree, IDC_DIRVIEW_TREE));
}

// Answers a message the dialog manager hands back to the sender.
INT_PTR Answer(HWND window, LRESULT result) {
  SetWindowLongW(window, DWL_MSGRESULT, static_cast<LONG>(result));
  return TRUE;
}

INT_PTR CALLBACK ChooserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Chooser* c = ChooserOf(window);
  switch (message) {
    case WM_INITDIALOG:
      Initialise(window, reinterpret_cast<Chooser*>(lParam));
      return FALSE;
    case WM_SIZE:
      if (c) Layout(window, *c);
      return TRUE;
    case DVN_FOLDERSELECTED:
      // The tree's folder is a text of this process: the dialog takes this from no other program.
      if (lParam) SetDlgItemTextW(window, IDC_CHOOSER_PATH, PathAsTitle(reinterpret_cast<LPCWSTR>(lParam)).c_str());
      return Answer(window, 0);
    case DVN_FILLMENU:
      // A dismissed menu comes back with no folder: nothing to do then.
      if (!lParam || !wParam) return Answer(window, 0);
      FillTreeMenu(reinterpret_cast<HMENU>(wParam));
      return Answer(window, 1);
    case IDM_ADD_TO_RESULTS:
    case IDM_ADD_NETWORK_PATH:
    case IDM_REMOVE_NETWORK_PATH:
      // The tree's menu sends its commands as messages of their own numbers.
      SendMessageW(window, WM_COMMAND, message, 0);
      return Answer(window, 0);
    case WM_INITMENUPOPUP: {
      const HMENU menu = reinterpret_cast<HMENU>(wParam);
      const int row = SelectedRow(window);
      const bool checked = row >= 0 && ListView_GetCheckState(GetDlgItem(window, IDC_CHOOSER_RESULTS), row);
      CheckMenuItem(menu, IDM_INCLUDE_SUBFOLDERS, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
      EnableMenuItem(menu, IDM_INCLUDE_SUBFOLDERS, MF_BYCOMMAND | (row >= 0 ? MF_ENABLED : MF_GRAYED));
      return TRUE;
    }
    case WM_COMMAND:
      if (!c) return FALSE;
      switch (LOWORD(wParam)) {
        case IDM_ADD_TO_RESULTS: AddToResults(window); break;
        case IDM_INCLUDE_SUBFOLDERS: ToggleSubfolders(window); break;
        case IDM_ADD_NETWORK_PATH: AddNetworkPath(window); break;
        case IDM_REMOVE_NETWORK_PATH: RemoveNetworkPath(window); break;
        case IDOK: {
          const bool chosen = Finish(window, *c->choices);
          ForgetChosenFolders();
          EndDialog(window, chosen ? IDOK : IDCANCEL);
          break;
        }
        case IDCANCEL:
          ForgetChosenFolders();
          EndDialog(window, IDCANCEL);
          break;
        default: break;
      }
      return TRUE;
    case WM_DESTROY:
      if (c && c->popup) DestroyMenu(c->popup), c->popup = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL ChoosePlaylistDialog(HWND owner, int, std::vector<PlaylistChoice>& choices) {
  choices.clear();
  INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&init);
  Chooser chooser{&choices};
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), EmptyDialogTemplate(), owner, ChooserProc,
                                                 reinterpret_cast<LPARAM>(&chooser));
  if (result != IDOK) choices.clear();
  return result == IDOK && !choices.empty();
}
