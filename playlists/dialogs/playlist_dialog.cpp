// The playlist dialog: the full-screen editor of the player's playlist. A select bar on top picks
// the playlist shown (Local Content, favourites, the saved ones) and the sort order; the list
// window below shows it; the menu bar adds, removes, moves and plays entries and drives the
// player (previous, stop, pause, next).
#include <aygshell.h>
#include <windows.h>

#include <memory>

#include "core/common/name_as_title.h"
#include "core/device/window_chrome.h"
#include "core/player/player_core.h"
#include "core/transport/open_filter.h"
#include "dialog_controls.h"
#include "favorites.h"
#include "playlist.h"
#include "playlist_dialog_ids.h"
#include "playlist_dialogs.h"
#include "playlist_list_window.h"
#include "plugins/uikit/platform_probe.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "shell_calls.h"
#include "skin/ui/select_bar.h"

namespace {

// The fixed select-menu ids all sit above IDM_SAVED_LAST, so the saved playlists can take every id
// from IDM_SAVED_BASE up to it without meeting one of them.
enum SelectBarIds : UINT {
  IDC_PLAYLIST_SELECTBAR = 1070,
  IDM_LOCAL_CONTENT = 64536,
  IDM_FAVORITES = 61536,
  IDM_ORGANIZE = 63536,
  IDM_SAVE_AS = 62536,
  IDM_RENAME = 60536,
  IDM_FROM_FOLDERS = 59536,
  IDM_SAVED_BASE = 1000,
  IDM_SAVED_LAST = 58999,
};

// RunCommand scans this table for a sort menu id and passes its mode number to CPlaylist::Reorder;
// the ids must match those BuildSortMenu appends.
constexpr struct {
  UINT id;
  int mode;
} kSortModes[] = {{IDM_SORT_TITLE, 1},   {IDM_SORT_FILENAME, 2}, {IDM_SORT_PATH, 3},
                  {IDM_SORT_TRACK, 6},   {IDM_SORT_REVERSE, 4},  {IDM_SORT_RANDOM, 5}};

// Menu, key and phone variants of one action map to the same list command, which RunCommand sends
// to the list window as PLW_LISTCOMMAND.
constexpr struct {
  UINT id;
  int listCommand;
} kListCommands[] = {{IDM_REMOVE, PLC_REMOVE},       {IDM_INVERT, PLC_INVERT},
                     {IDM_DELETE_FILES, PLC_DELETE_FILES},
                     {IDM_MOVE_UP, PLC_MOVE_UP},     {IDM_MOVE_UP_KEY, PLC_MOVE_UP},     {IDM_MOVE_UP_PHONE, PLC_MOVE_UP},
                     {IDM_MOVE_DOWN, PLC_MOVE_DOWN}, {IDM_MOVE_DOWN_KEY, PLC_MOVE_DOWN}, {IDM_MOVE_DOWN_PHONE, PLC_MOVE_DOWN}};

constexpr UINT kIconLocalContent = 108, kIconPlaylist = 109;
constexpr int kUrlChars = 2048;
constexpr DWORD kRecentUrls = 1;

// One per ShowPlaylistDialog call, living on its stack for the whole modal loop; its address
// reaches WM_INITDIALOG through lParam and is kept in DWL_USER.
struct PlaylistDialog {
  CPlaylist* playlist = nullptr;
  HWND list = nullptr;
  std::unique_ptr<CSelectBar> bar;
  HMENU sortMenu = nullptr;
  // RunCommand maps saved-playlist ids through this copy, so an id always means the entry the menu
  // showed, even if the files changed since.
  SavedPlaylists saved;  // as the select menu listed them
};

// Null until WM_INITDIALOG stores the pointer, which is why the dialog procedure checks it before
// each use.
PlaylistDialog* DialogOf(HWND window) { return reinterpret_cast<PlaylistDialog*>(GetWindowLongW(window, DWL_USER)); }

// Local Content gets its special name and icon, an unbound list is "Now Playing", and any other
// bound file shows its file title.
std::u16string ShownName(CPlaylist* playlist, UINT* icon) {
  const std::u16string& bound = playlist->GetFileName();
  *icon = kIconPlaylist;
  if (IsLocalContentKey(bound.c_str())) {
    *icon = kIconLocalContent;
    return GetSpecialPlaylistName(bound.c_str());
  }
  if (bound.empty()) return u"Now Playing";
  return FileTitleOf(bound);
}

void ShowName(PlaylistDialog& d) {
  UINT icon = 0;
  const std::u16string name = ShownName(d.playlist, &icon);
  if (d.bar) d.bar->SetButtonText(0, name.c_str(), icon);
}

HMENU BuildSortMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, IDM_SORT_TITLE, u"Title");
  AppendMenuW(menu, MF_STRING, IDM_SORT_FILENAME, u"Filename");
  AppendMenuW(menu, MF_STRING, IDM_SORT_PATH, u"Full Path");
  AppendMenuW(menu, MF_STRING, IDM_SORT_TRACK, u"Album / Track #");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_SORT_REVERSE, u"Reverse List");
  AppendMenuW(menu, MF_STRING, IDM_SORT_RANDOM, u"Randomize");
  return menu;
}

// The menu bar: a menu key and picture keys at the screen's density on a touch screen, "Done"
// and a menu key on a Smartphone. The bar belongs to the dialog and goes with it.
void CreatePlaylistMenuBar(HWND window) {
  // LOGPIXELSY is divided as integers: 96 or 131 gives scale 1 and the small pictures, 192 gives 2
  // and the large ones.
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = window;
  bar.hInstRes = GetModuleHandleW(nullptr);
  if (IsSmartphonePlatform()) {
    bar.nToolBarId = IDR_PLAYLIST_MENUBAR_PHONE;
  } else {
    HDC screen = GetDC(nullptr);
    const int scale = GetDeviceCaps(screen, LOGPIXELSY) / 96;
    ReleaseDC(nullptr, screen);
    bar.nToolBarId = IDR_PLAYLIST_MENUBAR;
    bar.nBmpId = scale < 2 ? IDB_PLAYLIST_TOOLBAR : IDB_PLAYLIST_TOOLBAR_LARGE;
    bar.cBmpImages = PLAYLIST_TOOLBAR_CELLS;
  }
  ShellCreateMenuBar(&bar);
}

void FillSelectMenu(PlaylistDialog& d, HMENU menu) {
  std::u16string key;
  GetLocalContentKey(key);
  const bool favorites = GetFileAttributesW(GetFavoritesPath().c_str()) != INVALID_FILE_ATTRIBUTES;
  // Rename is offered only when the bound file is one IsSavablePlaylistPath accepts.
  const bool renamable = IsSavablePlaylistPath(d.playlist->GetFileName().c_str());
  // Local Content, the separator, Save As, From Folders and Organize, and the two that may be.
  const int otherRows = 5 + favorites + renamable;
  AppendMenuW(menu, MF_STRING, IDM_LOCAL_CONTENT, GetSpecialPlaylistName(key.c_str()).c_str());
  if (favorites) AppendMenuW(menu, MF_STRING, IDM_FAVORITES, u"Favorites");
  d.saved = ListSavedPlaylists();
  // Caps the listed names so that IDM_SAVED_BASE plus any index stays within IDM_SAVED_LAST.
  if (d.saved.names.size() > IDM_SAVED_LAST - IDM_SAVED_BASE) d.saved.names.resize(IDM_SAVED_LAST - IDM_SAVED_BASE);
  AppendSavedPlaylistItems(menu, d.saved, IDM_SAVED_BASE, MenuItemsThatFit(otherRows));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_SAVE_AS, u"Save Playlist As...");
  if (renamable) AppendMenuW(menu, MF_STRING, IDM_RENAME, u"Rename Playlist...");
  AppendMenuW(menu, MF_STRING, IDM_FROM_FOLDERS, u"New Playlist from Folders...");
  AppendMenuW(menu, MF_STRING, IDM_ORGANIZE, u"Organize Playlists");
}

// The bar takes its own height across the top; the list gets the rest of the client area, never a
// negative height.
void Layout(PlaylistDialog& d, HWND window) {
  RECT client;
  GetClientRect(window, &client);
  int barHeight = 0;
  if (d.bar) {
    barHeight = d.bar->GetBarSize(1).cy;
    MoveWindow(d.bar->GetWindow(), 0, 0, client.right, barHeight, TRUE);
  }
  if (d.list) MoveWindow(d.list, 0, barHeight, client.right, std::max<LONG>(0, client.bottom - barHeight), TRUE);
}

void Initialise(HWND window, PlaylistDialog* d) {
  // Stored first so that messages sent while the bar and list are created already find the dialog
  // state.
  SetWindowLongW(window, DWL_USER, reinterpret_cast<LONG_PTR>(d));
  StartFullScreenDialog(window, u"Playlist");
  CreatePlaylistMenuBar(window);

  d->bar = std::make_unique<CSelectBar>(window, 0, window);
  SetWindowLongW(d->bar->GetWindow(), GWL_ID, IDC_PLAYLIST_SELECTBAR);
  d->sortMenu = BuildSortMenu();
  d->bar->SetButton(0, u"Select Playlist", nullptr, 0);
  d->bar->SetButton(1, u"Sort By", d->sortMenu, 0);
  d->bar->SetButtonText(1, u"Reorder", 0);
  ShowName(*d);

  RECT client;
  GetClientRect(window, &client);
  // A plain child window that AttachPlaylistListWindow turns into the list window; focus then goes
  // to the list view it holds.
  d->list = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, window,
                            reinterpret_cast<HMENU>(PLAYLIST_LIST_ID), GetModuleHandleW(nullptr), nullptr);
  AttachPlaylistListWindow(d->list, d->playlist, TRUE);
  // Registers the list as a view of the playlist; End removes it before the dialog closes.
  d->playlist->AddView(d->list);
  Layout(*d, window);
  SetFocus(GetDlgItem(d->list, PLAYLIST_LISTVIEW_ID));
}

void AddFiles(PlaylistDialog& d, HWND window) {
  const DWORD flags = OPEN_FILTER_MEDIA | OPEN_FILTER_SUPPORTED | OPEN_FILTER_PLAYLIST_ALL | OPEN_FILTER_ALL_FILES;
  // The first call with a null buffer gives the filter's length, the second fills the string sized
  // from it.
  std::u16string filter(BuildOpenFilter(flags, nullptr), 0);
  BuildOpenFilter(flags, filter.data());
  LPWSTR files = nullptr;
  if (!OpenFilesDialog(window, &files, u"Open file(s)", filter.c_str()) || !files) return;
  // The dialog returns a run of strings ended by an empty one; each is added, then the block is
  // freed with delete[].
  for (LPCWSTR path = files; *path; path += wcslen(path) + 1) d.playlist->AddPath(path);
  delete[] files;
}

void AddFolders(PlaylistDialog& d, HWND window) {
  std::vector<PlaylistChoice> folders;
  if (!ChoosePlaylistDialog(window, 0, folders)) return;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // A set flag becomes 1, the folder chooser's include-subfolders choice.
  for (const PlaylistChoice& folder : folders) d.playlist->AddFolder(folder.path, folder.flags ? 1 : 0, -1, nullptr, 0);
  SetCursor(nullptr);
}

void AddUrl(PlaylistDialog& d, HWND window) {
  WCHAR url[kUrlChars];
  if (!ShowAddUrlDialog(window, url, kUrlChars, kRecentUrls) || !url[0]) return;
  CPlayerCore* core = PeekPlayerCore();
  // When the text does not load as a playlist path or URL, it is inserted as a single entry at the
  // end.
  if (!d.playlist->LoadFromPathOrUrl(url, -1, core)) d.playlist->InsertItem(url, -1, nullptr, -2);
}

void PlayPause(PlaylistDialog& d) {
  CPlayerCore* core = PeekPlayerCore();
  // Playing and not paused pauses; stopped or paused asks the list window to play.
  if (core && core->IsPlaying() && !core->IsPaused()) return core->TogglePause();
  SendMessageW(d.list, PLW_LISTCOMMAND, PLC_PLAY, 0);
}

// Order of lookup: list commands, sort modes, saved-playlist ids, then the fixed commands; the
// first two return before the name is redrawn.
void RunCommand(PlaylistDialog& d, HWND window, UINT id) {
  CPlayerCore* core = PeekPlayerCore();
  for (const auto& c : kListCommands)
    if (c.id == id) {
      SendMessageW(d.list, PLW_LISTCOMMAND, c.listCommand, 0);
      return;
    }
  for (const auto& s : kSortModes)
    if (s.id == id) {
      d.playlist->Reorder(s.mode, 0, -1);
      return;
    }
  // The range comes from the saved list FillSelectMenu last stored, so an id past it falls through
  // to the switch.
  if (id >= IDM_SAVED_BASE && id < IDM_SAVED_BASE + d.saved.paths.size()) {
    OpenSavedPlaylist(d.playlist, d.saved.paths[id - IDM_SAVED_BASE].c_str());
  } else {
    switch (id) {
      case IDM_ADD_FILE: AddFiles(d, window); break;
      case IDM_ADD_FOLDER: AddFolders(d, window); break;
      case IDM_ADD_URL: AddUrl(d, window); break;
      case IDM_REMOVE_ALL:
        if (MessageBoxW(window, u"Playlist will be permanently cleared.  Continue?", u"Zonbrel", MB_YESNO) == IDYES)
          d.playlist->Clear();
        break;
      case IDM_PLAY_PAUSE:
      case IDM_PLAY_PAUSE_PHONE: PlayPause(d); break;
      case IDM_PREVIOUS: if (core) core->PreviousItem(); break;
      case IDM_STOP: if (core) core->Stop(TRUE); break;
      case IDM_NEXT: if (core) core->NextItem(TRUE); break;
      case IDM_PAUSE: if (core) core->TogglePause(); break;
      case IDM_MULTIPLE:
        // Asks the list whether it is in multiple-select mode and sets the opposite.
        SendMessageW(d.list, PLW_MULTISELECT, !SendMessageW(d.list, PLW_ISMULTISELECT, 0, 0), 0);
        break;
      case IDM_LOCAL_CONTENT: {
        std::u16string key;
        GetLocalContentKey(key);
        // Binding the playlist to the Local Content key shows that list; the button name follows
        // through ShowName below.
        d.playlist->SetFileName(key.c_str());
        break;
      }
      case IDM_FAVORITES: OpenSavedPlaylist(d.playlist, GetFavoritesPath().c_str()); break;
      case IDM_ORGANIZE: AddPlaylistDialog(window, d.playlist); break;
      case IDM_SAVE_AS: NewPlaylist(d.playlist, window, 1, TRUE); break;
      case IDM_RENAME: RenamePlaylist(window, d.playlist); break;
      case IDM_FROM_FOLDERS: NewPlaylist(d.playlist, window, 0, TRUE); break;
      // Unknown ids leave without touching the button text.
      default: return;
    }
  }
  // Any command here may have rebound the playlist, so the shown name is read again.
  ShowName(d);
}

void End(PlaylistDialog& d, HWND window, INT_PTR result) {
  // Undoes the AddView made in Initialise before the dialog goes.
  d.playlist->RemoveView(d.list);
  EndDialog(window, result);
}

INT_PTR CALLBACK PlaylistDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PlaylistDialog* d = DialogOf(window);
  switch (message) {
    case WM_INITDIALOG:
      // FALSE keeps the focus Initialise gave the list view.
      Initialise(window, reinterpret_cast<PlaylistDialog*>(lParam));
      return FALSE;
    case WM_SIZE:
      if (d) Layout(*d, window);
      return TRUE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!d || !header || header->code != static_cast<UINT>(kSelectBarMenuNotify)) return FALSE;
      auto* request = reinterpret_cast<NMSELECTBARMENU*>(lParam);
      // Only the select button's menu is filled here; the sort button carries its own menu.
      if (request->button != 0) return FALSE;
      FillSelectMenu(*d, request->menu);
      // The result 1 goes back to the select bar through DWL_MSGRESULT, as a dialog procedure must
      // return notify results.
      SetWindowLongW(window, DWL_MSGRESULT, 1);
      return TRUE;
    }
    case WM_KEYDOWN:
      // The list's '*' and '#' press the bar's buttons.
      if (d && (wParam == VK_F8 || wParam == VK_F9)) d->bar->ClickButton(wParam == VK_F8 ? 0 : 1);
      return TRUE;
    case WM_COMMAND: {
      if (!d) return FALSE;
      const UINT id = LOWORD(wParam);
      // Any of these ends the dialog with the id as its result.
      if (id == IDOK || id == IDCANCEL || id == 1 || id == 2) {
        End(*d, window, id);
        return TRUE;
      }
      RunCommand(*d, window, id);
      return TRUE;
    }
    case WM_DESTROY:
      if (d) {
        // The bar is released before the sort menu it was given is destroyed.
        d->bar.reset();
        if (d->sortMenu) DestroyMenu(d->sortMenu);
        d->sortMenu = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR ShowPlaylistDialog(CPlayerCore* core, HWND parent) {
  // Without a core there is no playlist to show, so nothing opens and 0 is returned.
  if (!core) return 0;
  // The dialog's chrome first: the taskbar (with the dialog's OK) comes back over a full-screen skin.
  constexpr int kBubbleDialog = 130;
  ShowNotificationBubble(core->GetMainWindow(), kBubbleDialog);
  // A null parent falls back to the core's main window.
  return ShowPlaylistDialog(parent ? parent : core->GetMainWindow(), core->GetPlaylist());
}

INT_PTR ShowPlaylistDialog(HWND parent, CPlaylist* playlist) {
  if (!playlist) return 0;
  // The list view class is registered before the dialog creates the list window.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&init);
  PlaylistDialog dialog;
  dialog.playlist = playlist;
  // The template is empty; every control is made in Initialise, and the dialog state outlives the
  // modal call.
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), EmptyDialogTemplate(), parent, PlaylistDialogProc,
                                 reinterpret_cast<LPARAM>(&dialog));
}
