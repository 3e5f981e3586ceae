// The list window's commands: moving, removing, inverting and playing the selection, the entry
// dialog, deleting the selected files after asking for each, the hold menu, and the player's
// key commands that drive the list from the hardware buttons.
#include <windows.h>

#include <algorithm>

#include "core/common/name_as_title.h"
#include "playlist.h"
#include "playlist_list_state.h"

namespace {

// Ids 1 to 11 and 999 are fixed list commands. Saved playlists take 1000 plus their index, and
// IsListCommand relies on these ranges.
enum MenuId : UINT {
  kMenuPlay = 1,
  kMenuRemove = 2,
  kMenuInvert = 3,
  kMenuMultiple = 4,
  kMenuLocalContent = 5,
  kMenuSaveAsNew = 6,
  kMenuEntry = 7,
  kMenuDeleteFiles = 8,
  kMenuMoveUp = 9,
  kMenuMoveDown = 10,
  kMenuFavorites = 11,
  kMenuNewPlaylist = 999,
  kMenuSavedBase = 1000,
};

// Indexed by command minus 22, so 22 is up, 23 down, 24 left and 25 right. Command 26 is handled
// separately.
constexpr UINT kKeyOf[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};  // key commands 22-25

bool Selected(const PlaylistListState& s, int row) { return lv::State(s.listView, row, LVIS_SELECTED) & LVIS_SELECTED; }

void Select(const PlaylistListState& s, int row, bool on) {
  lv::SetState(s.listView, row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

// Moves each selected entry one step, the selection going with it; false when one is at the end.
void MoveSelection(PlaylistListState& s, int step) {
  const std::vector<int> rows = SelectedRows(s);
  if (rows.empty()) return;
  const int count = ListRowCount(s);
  // Treats rows.front() as the topmost and rows.back() as the bottommost selected row. If either
  // is already at the edge, nothing moves, so the selected block keeps its spacing.
  if ((step < 0 && rows.front() == 0) || (step > 0 && rows.back() == count - 1)) return;
  auto move = [&](int row) {
    s.playlist->MoveItems(row, row + step, FALSE);
    Select(s, row, false);
    Select(s, row + step, true);
  };
  // Moving up is done top first and moving down bottom first, so each entry moves into a row that
  // is unselected or already vacated. Rows 2 and 3 moving up go 2→1 and then 3→2. The reverse
  // order would move 3 onto the still-selected 2 and swap their selection marks.
  if (step < 0)
    std::for_each(rows.begin(), rows.end(), move);
  else
    std::for_each(rows.rbegin(), rows.rend(), move);
  // Focus goes to the new row of the topmost selected entry.
  lv::SetState(s.listView, rows.front() + step, LVIS_FOCUSED, LVIS_FOCUSED);
}

// With crop FALSE the selected rows are removed; with crop TRUE the unselected ones are. Rows are
// removed from the highest index down, so the collected indexes stay valid.
void RemoveRows(PlaylistListState& s, BOOL crop) {
  std::vector<int> doomed;
  for (int row = 0; row < ListRowCount(s); ++row)
    if (Selected(s, row) != static_cast<bool>(crop)) doomed.push_back(row);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) s.playlist->RemoveItem(*it);
}

void KeepFirst(PlaylistListState& s) {
  const std::vector<int> rows = SelectedRows(s);
  for (size_t i = 1; i < rows.size(); ++i) Select(s, rows[i], false);
}

void EditEntry(PlaylistListState& s, HWND window) {
  const std::vector<int> rows = SelectedRows(s);
  IPlaylistWindowHost* host = GetPlaylistWindowHost();
  if (rows.empty() || !host) return;
  std::u16string path = s.playlist->GetItemPath(rows.front());
  // The host may change the path in place. A refusal or an emptied path leaves the entry as it
  // was.
  if (!host->EditEntry(window, path) || path.empty()) return;
  s.playlist->SetItemInfo(rows.front(), path.c_str(), nullptr, -2);
}

bool IsPlainFile(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Each selected plain file is asked about in turn. No skips just that file, while Cancel returns
// before anything is deleted, even files already answered Yes.
void DeleteFiles(PlaylistListState& s, HWND window) {
  std::vector<std::u16string> chosen;
  for (int row : SelectedRows(s)) {
    const std::u16string path = s.playlist->GetItemPath(row);
    if (!IsPlainFile(path)) continue;
    WCHAR question[MAX_PATH + 64];
    // The path is cut to MAX_PATH characters, the size the buffer allows for beside the fixed
    // question text.
    wsprintfW(question, u"Are you sure you want to delete '%s'?", PathAsTitle(path.substr(0, MAX_PATH)).c_str());
    const int answer = MessageBoxW(window, question, u"Confirm File Delete", MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return;  // nothing that was collected is deleted
    if (answer == IDYES) chosen.push_back(path);
  }
  if (chosen.empty()) return;
  IPlaylistWindowHost* host = GetPlaylistWindowHost();
  // The hold is released after the loop. No return lies between the two calls, so they stay
  // paired.
  s.playlist->Notify(PLM_WORKERHOLD, 0x20000, 1);
  for (const std::u16string& path : chosen) {
    BOOL gone = DeleteFileW(path.c_str());
    // If the first delete fails, the host is asked to release the file, and the delete is tried
    // once more.
    if (!gone && host && host->ReleaseFile(path.c_str())) gone = DeleteFileW(path.c_str());
    if (!gone) continue;
    // Every entry with the deleted path is removed, counting down so the remaining indexes stay
    // valid.
    for (int i = s.playlist->GetCount() - 1; i >= 0; --i)
      if (s.playlist->GetItemPath(i) == path) s.playlist->RemoveItem(i);
  }
  s.playlist->Notify(PLM_WORKERHOLD, 0x20000, 0);
}

HMENU BuildAddToMenu(IPlaylistWindowHost* host, UINT* savedCount) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kMenuNewPlaylist, u"New Playlist");
  AppendMenuW(menu, MF_STRING, kMenuFavorites, u"Favorites");
  if (!host) return menu;
  const std::vector<std::u16string> names = host->SavedPlaylistNames();
  for (size_t i = 0; i < names.size(); ++i) AppendMenuW(menu, MF_STRING, kMenuSavedBase + i, names[i].c_str());
  *savedCount = static_cast<UINT>(names.size());
  return menu;
}

// The ids the list runs itself; any other came from a plug-in's items.
bool IsListCommand(UINT id, UINT savedCount) {
  // The subtraction runs only once id is at least kMenuSavedBase, so it cannot wrap. With three
  // saved playlists, 1002 is a list command and 1003 goes to the plug-ins.
  return (id >= kMenuPlay && id <= kMenuFavorites) || id == kMenuNewPlaylist ||
         (id >= kMenuSavedBase && id - kMenuSavedBase < savedCount);
}

// row is -1 when the menu was not opened on a row.
void RunMenuChoice(PlaylistListState& s, HWND window, UINT id, int row) {
  IPlaylistWindowHost* host = GetPlaylistWindowHost();
  switch (id) {
    case kMenuPlay: return RunListCommand(s, window, PLC_PLAY, FALSE);
    case kMenuRemove: return RunListCommand(s, window, PLC_REMOVE, FALSE);
    case kMenuInvert: return RunListCommand(s, window, PLC_INVERT, FALSE);
    case kMenuMultiple: SendMessageW(window, PLW_MULTISELECT, !s.multiSelect, 0); return;
    case kMenuLocalContent: {
      std::u16string key;
      GetLocalContentKey(key);
      s.playlist->SetFileName(key.c_str());
      return;
    }
    case kMenuSaveAsNew:
      if (host) host->SaveAsNew(window, s.playlist);
      return;
    case kMenuEntry: return RunListCommand(s, window, PLC_ENTRY, FALSE);
    case kMenuDeleteFiles: return RunListCommand(s, window, PLC_DELETE_FILES, FALSE);
    case kMenuMoveUp: return RunListCommand(s, window, PLC_MOVE_UP, FALSE);
    case kMenuMoveDown: return RunListCommand(s, window, PLC_MOVE_DOWN, FALSE);
    case kMenuFavorites:
      // Favorites needs a row; it is skipped when the menu was opened off the rows.
      if (host && row >= 0) host->AddToFavorites(s.playlist->GetItemPath(row).c_str());
      return;
    case kMenuNewPlaylist:
      if (host) host->CopyToNew(window, s.playlist, SelectedRows(s));
      return;
    default:
      // Saved-playlist ids map back to their index, so 1002 appends to saved playlist 2.
      if (id >= kMenuSavedBase && host)
        host->AppendToSaved(window, static_cast<int>(id - kMenuSavedBase), s.playlist, SelectedRows(s));
      return;
  }
}

}  // namespace

std::vector<int> SelectedRows(const PlaylistListState& s) {
  std::vector<int> rows;
  if (!s.listView) return rows;
  for (int row = lv::Next(s.listView, -1, LVNI_SELECTED); row >= 0; row = lv::Next(s.listView, row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

// Every command, known or not, is bracketed by PLM_BATCH 0 and 1 with no return in between. crop
// is used only by PLC_REMOVE.
void RunListCommand(PlaylistListState& s, HWND window, int command, BOOL crop) {
  if (!s.listView) return;
  SendMessageW(window, PLM_BATCH, 0, 0);
  switch (command) {
    case PLC_MOVE_UP: MoveSelection(s, -1); break;
    case PLC_MOVE_DOWN: MoveSelection(s, 1); break;
    case PLC_REMOVE: RemoveRows(s, crop); break;
    case PLC_KEEP_FIRST: KeepFirst(s); break;
    case PLC_PLAY: {
      const std::vector<int> rows = SelectedRows(s);
      if (!rows.empty() && GetPlaylistWindowHost()) GetPlaylistWindowHost()->PlayIndex(s.playlist, rows.front());
      break;
    }
    case PLC_ENTRY: EditEntry(s, window); break;
    case PLC_DELETE_FILES: DeleteFiles(s, window); break;
    case PLC_INVERT:
      for (int row = 0; row < ListRowCount(s); ++row) Select(s, row, !Selected(s, row));
      break;
    default: break;
  }
  SendMessageW(window, PLM_BATCH, 1, 0);
}

void ShowListContextMenu(PlaylistListState& s, HWND window, int row, POINT tap) {
  IPlaylistWindowHost* host = GetPlaylistWindowHost();
  HMENU menu = CreatePopupMenu();
  UINT savedCount = 0;
  const bool hit = row >= 0 && row < ListRowCount(s);
  if (hit) {
    // Tapping an unselected row selects it, after clearing the others unless multiple selection is
    // on.
    if (!Selected(s, row)) {
      if (!s.multiSelect)
        for (int other : SelectedRows(s)) Select(s, other, false);
      Select(s, row, true);
    }
    AppendMenuW(menu, MF_STRING, kMenuPlay, u"Play");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kMenuRemove, u"Remove from list");
    AppendMenuW(menu, MF_STRING, kMenuInvert, u"Invert selection");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kMenuEntry, u"Playlist Entry");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(BuildAddToMenu(host, &savedCount)), u"Add To Playlist");
    AppendMenuW(menu, MF_STRING, kMenuDeleteFiles, u"Delete file(s)");
  }
  // "Create New Playlist" is offered only when the list is not the local-content list.
  if (!IsLocalContentKey(s.playlist->GetFileName().c_str()))
    AppendMenuW(menu, MF_STRING, kMenuSaveAsNew, u"Create New Playlist");
  // The plug-ins add their items, or choose for the user.
  int chosen = host ? host->RunMenuHooks(menu, 0, hit ? row : -1) : -1;
  if (chosen == -1) {
    POINT screen = tap;
    ClientToScreen(window, &screen);
    chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, window, nullptr);
  }
  // Zero, from a dismissed menu, and negative values mean nothing was chosen.
  const UINT id = chosen > 0 ? static_cast<UINT>(chosen) : 0;
  // Ids that are not the list's own go back to the hooks with stage 1 while the menu still exists.
  if (id && !IsListCommand(id, savedCount) && host) host->RunMenuHooks(menu, 1, static_cast<int>(id));
  DestroyMenu(menu);
  // The list's own commands run only after the menu is destroyed.
  if (id && IsListCommand(id, savedCount)) RunMenuChoice(s, window, id, hit ? row : -1);
}

void RunKeyCommand(PlaylistListState& s, HWND window, int command) {
  // Only key commands 22 to 26 are handled; others return before the flag is set.
  if (!s.listView || command < 22 || command > 26) return;
  s.flags |= PLW_KEYCOMMAND;
  // With nothing selected, the current entry is selected and focused first, so the key acts from
  // it.
  if (SelectedRows(s).empty() && s.currentIndex >= 0 && s.currentIndex < ListRowCount(s)) {
    Select(s, s.currentIndex, true);
    lv::SetState(s.listView, s.currentIndex, LVIS_FOCUSED, LVIS_FOCUSED);
  }
  if (command == 26) {
    const int focused = lv::Next(s.listView, -1, LVNI_FOCUSED);
    if (focused >= 0) {
      // PLW_ACTIVATING is set only for the duration of the play call.
      s.flags |= PLW_ACTIVATING;
      if (GetPlaylistWindowHost()) GetPlaylistWindowHost()->PlayIndex(s.playlist, focused);
      s.flags &= ~PLW_ACTIVATING;
    }
  } else {
    // The key is sent as a down/up pair so the list view moves its own focus and selection.
    // ReportScroll then passes on the new position.
    SendMessageW(s.listView, WM_KEYDOWN, kKeyOf[command - 22], 0);
    SendMessageW(s.listView, WM_KEYUP, kKeyOf[command - 22], 0);
    ReportScroll(s, window);
  }
  s.flags &= ~PLW_KEYCOMMAND;
}
