// Saved playlists: the playlist files the Local Content scan found, by name; where new ones go
// and what they are called; and the operations on them (new, save as, rename, open, delete,
// copy rows into one). Writes go through the playlist writer, which replaces a file whole; a
// file of the written name is only replaced after the user said yes.
#include <aygshell.h>
#include <windows.h>

#include <algorithm>
#include <numeric>

#include "core/common/name_as_title.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "local_content.h"
#include "playlist.h"
#include "playlist_dialogs.h"
#include "playlist_file_writer.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "settingsui/special_folders.h"

namespace {

constexpr WCHAR kCaption[] = u"Zonbrel";
constexpr UINT kWaitFirstMs = 500;
constexpr int kMostWaitRounds = 40;

bool FolderExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::u16string WithoutTrailingSlash(std::u16string path) {
  while (path.size() > 1 && path.back() == u'\\') path.pop_back();
  return path;
}

// The path's entries in a playlist without a core, the way the file reads back.
void CopyRows(CPlaylist* from, const std::vector<int>& rows, CPlaylist& into) {
  for (int row : rows) {
    if (row < 0 || row >= from->GetCount()) continue;
    const std::u16string title = from->GetItemDisplayName(row);
    const int at = into.InsertItem(from->GetItemPath(row).c_str(), -1, title.c_str(), from->GetItemLength(row));
    // A feed's episode copied is an episode still: it resumes from any list it is played from.
    into.SetItemEpisode(at, from->IsItemEpisode(row));
  }
}

// Why a write failed, in the user's words, to follow "could not be saved".
std::u16string WriteFailure(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return u": there is no room left on the storage.";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return u": its folder does not exist.";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
      return u": the file cannot be written there.";
    case ERROR_INVALID_NAME:
      return u": the name is not one a file can have.";
    default: {
      WCHAR code[32];
      wsprintfW(code, u" (error %u).", static_cast<unsigned>(error));
      return code;
    }
  }
}

// The save dialog on a proposed path; false when cancelled.
bool AskSavePath(HWND owner, LPCWSTR title, std::u16string& path) {
  WCHAR buffer[MAX_PATH] = {};
  if (!CopyWhole(owner, buffer, MAX_PATH, path, u"playlist name")) return false;
  if (!SaveFileDialog(owner, buffer, title, u"Playlists (*.m3u;*.m3u8;*.pls;*.asx)\0*.m3u;*.m3u8;*.pls;*.asx\0")) return false;
  path = buffer;
  return true;
}

}  // namespace

BOOL CopyWhole(HWND owner, LPWSTR buffer, int size, const std::u16string& text, LPCWSTR what) {
  if (!buffer || size <= 0) return FALSE;
  if (text.size() >= static_cast<size_t>(size)) {
    if (owner) {
      WCHAR message[160];
      wsprintfW(message, u"The %s is too long (at most %d characters).", what, size - 1);
      MessageBoxW(owner, message, kCaption, MB_OK | MB_ICONERROR);
    }
    return FALSE;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return TRUE;
}

std::u16string DefaultPlaylistExtension() {
  CSettings* settings = GetSettings();
  std::u16string extension = settings && settings->playlistDefExt[0] ? settings->playlistDefExt : u"m3u";
  while (!extension.empty() && extension.front() == u'.') extension.erase(0, 1);
  return extension.empty() ? u"m3u" : extension;
}

SavedPlaylists ListSavedPlaylists() {
  SavedPlaylists saved;
  CPlaylist* files = GetPlaylistFilesList();
  if (!files) return saved;
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  for (int i = 0; i < files->GetCount(); ++i) {
    const std::u16string path = files->GetItemPath(i);
    if (path.find(u'\\') != std::u16string::npos) entries.emplace_back(FileTitleOf(path), path);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return _wcsicmp(a.first.c_str(), b.first.c_str()) < 0; });
  for (auto& [name, path] : entries) {
    saved.names.push_back(std::move(name));
    saved.paths.push_back(std::move(path));
  }
  return saved;
}

std::u16string GetPlaylistFolder() {
  CSettings* settings = GetSettings();
  const std::u16string chosen = WithoutTrailingSlash(settings ? settings->playlistLocation : u"");
  if (!chosen.empty() && FolderExists(chosen)) return chosen;
  // The folder proposed for saving is one that exists: a device that lost its documents folder
  // gets it back.
  const std::u16string documents = GetDocumentsFolder();
  if (!FolderExists(documents)) CreateDirectoryW(documents.c_str(), nullptr);
  return documents;
}

std::u16string GetDocumentsFolder() {
  WCHAR documents[MAX_PATH] = {};
  GetSpecialFolderPath(CSIDL_PERSONAL, documents);
  return WithoutTrailingSlash(documents);
}

std::u16string NextFreePlaylistPath(const std::u16string& folder, const std::u16string& extension) {
  std::u16string path = folder + u"\\Playlist." + extension;
  for (int n = 2; FileExists(path) && n < 10000; ++n) {
    WCHAR name[48];
    wsprintfW(name, u"\\Playlist #%d.", n);
    path = folder + name + extension;
  }
  return path;
}

int SavePlaylistFileChecked(HWND owner, CPlaylist* playlist, LPCWSTR path, BOOL askToReplace) {
  if (!playlist || !path) return 0;
  const std::u16string written = WrittenPlaylistName(path);
  const bool bound = _wcsicmp(written.c_str(), playlist->GetFileName().c_str()) == 0;
  // A folder of that name is nothing a list can replace: said at once, not asked about.
  if (FolderExists(written)) {
    if (owner) {
      const std::u16string message = u"'" + PathAsTitle(written.substr(0, MAX_PATH)) + u"' could not be saved: a folder has that name.";
      MessageBoxW(owner, message.c_str(), kCaption, MB_OK | MB_ICONERROR);
    }
    return 0;
  }
  if (FileExists(written) && !bound) {
    if (!askToReplace) return 0;
    WCHAR question[MAX_PATH + 64];
    wsprintfW(question, u"'%s' already exists. Replace it?", PathAsTitle(written.substr(0, MAX_PATH)).c_str());
    if (MessageBoxW(owner, question, kCaption, MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
  }
  const int saved = playlist->SaveFile(path);
  // The file as it was stays (the writer replaces it whole or not at all); the person who asked
  // for the save learns that it did not happen, and why.
  if (!saved && owner) SayPlaylistNotSaved(owner, written, GetLastError());
  return saved;
}

void SayPlaylistNotSaved(HWND owner, const std::u16string& path, DWORD error) {
  const std::u16string message = u"'" + PathAsTitle(path.substr(0, MAX_PATH)) + u"' could not be saved" + WriteFailure(error);
  MessageBoxW(owner, message.c_str(), kCaption, MB_OK | MB_ICONERROR);
  SetLastError(error);
}

void WaitForPlaylistUpdates(int count) {
  // The updaters hear of the file change through the shell and their timers; their messages run
  // here for a while so the lists show the change when the dialog goes on. The windows repaint
  // meanwhile: a closed save dialog leaves nothing half drawn behind it while this waits. The
  // program's close and quit wait for the loop that runs the program: taken here, the close would
  // end the program in the middle of the save, and the quit would be lost.
  constexpr UINT kServed[][2] = {{0, WM_CLOSE - 1}, {WM_CLOSE + 1, WM_QUIT - 1}, {WM_QUIT + 1, 0xFFFFFFFF}};
  int handled = 0;
  auto dispatch = [&] {
    MSG message;
    for (bool more = true; more;) {
      more = false;
      for (const auto& range : kServed) {
        if (!PeekMessageW(&message, nullptr, range[0], range[1], PM_REMOVE)) continue;
        if (message.message == WM_FILECHANGEINFO) ++handled;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        more = true;
        break;
      }
    }
  };
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kWaitFirstMs && handled < count) {
    dispatch();
    Sleep(10);
  }
  for (int round = 0; round < kMostWaitRounds && handled < count; ++round) {
    dispatch();
    if (handled < count) Sleep(10);
  }
}

void OpenSavedPlaylist(CPlaylist* playlist, LPCWSTR path) {
  if (!playlist || !path) return;
  playlist->SetFileName(nullptr);
  playlist->Clear();
  const int first = playlist->LoadFile(path, nullptr);
  if (first >= 0) playlist->SetCurrentIndex(first);
  playlist->SetFileName(path);
}

int NewPlaylist(CPlaylist* shown, HWND parent, int mode, BOOL ask) {
  if (!shown) return 0;
  std::u16string path = NextFreePlaylistPath(GetPlaylistFolder(), DefaultPlaylistExtension());
  if (ask && !AskSavePath(parent, u"Save Playlist", path)) return 0;
  // The save dialog asked about the name it returned, not about the name the writer gives it
  // ("Mix" is written as "Mix.m3u"): a file of the written name is asked about, never passed
  // over in silence.
  if (mode == 1) {
    if (!SavePlaylistFileChecked(parent, shown, path.c_str(), TRUE)) return 0;
    shown->SetFileName(WrittenPlaylistName(path.c_str()).c_str());
  } else {
    CPlaylist fresh(nullptr);
    if (mode == 0) {
      std::vector<PlaylistChoice> folders;
      if (!ChoosePlaylistDialog(parent, 0, folders)) return 0;
      // The new list has no core to say what plays: the player's types are asked for here.
      CPlayerCore* core = PeekPlayerCore();
      const std::u16string playable = core ? core->GetPlayableExtensions() : std::u16string();
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      for (const PlaylistChoice& folder : folders)
        fresh.AddFolder(folder.path, folder.flags ? 1 : 0, -1, playable.c_str(), 0);
      SetCursor(nullptr);
    }
    if (!SavePlaylistFileChecked(parent, &fresh, path.c_str(), TRUE)) return 0;
  }
  WaitForPlaylistUpdates(2);
  if (mode != 1) OpenSavedPlaylist(shown, WrittenPlaylistName(path.c_str()).c_str());
  return 1;
}

int SavePlaylistAs(HWND owner, CPlaylist* playlist) {
  if (!playlist) return 0;
  const std::u16string& bound = playlist->GetFileName();
  std::u16string path =
      IsSavablePlaylistPath(bound.c_str()) ? bound : NextFreePlaylistPath(GetPlaylistFolder(), DefaultPlaylistExtension());
  if (!AskSavePath(owner, u"Save Playlist", path)) return 0;
  if (!SavePlaylistFileChecked(owner, playlist, path.c_str(), TRUE)) return 0;
  if (!IsLocalContentKey(bound.c_str())) playlist->SetFileName(WrittenPlaylistName(path.c_str()).c_str());
  return 1;
}

BOOL RenamePlaylistFile(HWND owner, CPlaylist* shown, LPWSTR path) {
  const std::u16string old = path;
  const bool isShown = shown && _wcsicmp(shown->GetFileName().c_str(), old.c_str()) == 0;
  // The shown list lets go of its file first: what it has not written yet goes there now, and
  // nothing writes the old name again once the file has moved.
  if (isShown) shown->SetFileName(nullptr);
  // The dialog moves the file itself, refusing a name that is taken.
  const BOOL moved = RenameMoveFileDialog(owner, path, u"Rename Playlist");
  if (isShown) shown->SetFileName(moved ? path : old.c_str());
  if (moved) WaitForPlaylistUpdates(2);
  return moved;
}

void RenamePlaylist(HWND owner, CPlaylist* playlist) {
  if (!playlist || !IsSavablePlaylistPath(playlist->GetFileName().c_str())) return;
  WCHAR path[MAX_PATH] = {};
  if (!CopyWhole(owner, path, MAX_PATH, playlist->GetFileName(), u"playlist name")) return;
  RenamePlaylistFile(owner, playlist, path);
}

BOOL DeleteSavedPlaylist(HWND owner, CPlaylist* shown, int index) {
  const SavedPlaylists saved = ListSavedPlaylists();
  if (index < 0 || index >= static_cast<int>(saved.paths.size())) return FALSE;
  if (MessageBoxW(owner, u"Playlist will be permanently deleted.  Continue?", kCaption, MB_YESNO) != IDYES) return FALSE;
  const std::u16string path = saved.paths[index];
  const bool wasShown = shown && _wcsicmp(shown->GetFileName().c_str(), path.c_str()) == 0;
  // The shown list lets go of the file before it goes, so nothing writes it back.
  if (wasShown) shown->SetFileName(nullptr);
  if (!DeleteFileW(path.c_str())) {
    if (wasShown) shown->SetFileName(path.c_str());
    return FALSE;
  }
  WaitForPlaylistUpdates(1);
  if (!wasShown) return TRUE;
  // The first saved playlist that is left, or else the Local Content list.
  for (const std::u16string& other : ListSavedPlaylists().paths) {
    if (_wcsicmp(other.c_str(), path.c_str()) == 0 || !FileExists(other)) continue;
    OpenSavedPlaylist(shown, other.c_str());
    return TRUE;
  }
  std::u16string key;
  GetLocalContentKey(key);
  shown->SetFileName(key.c_str());
  return TRUE;
}

void CopyRowsToNewPlaylist(HWND owner, CPlaylist* playlist, const std::vector<int>& rows) {
  if (!playlist) return;
  std::u16string path = NextFreePlaylistPath(GetPlaylistFolder(), DefaultPlaylistExtension());
  if (!AskSavePath(owner, u"Save Playlist", path)) return;
  CPlaylist fresh(nullptr);
  CopyRows(playlist, rows, fresh);
  if (SavePlaylistFileChecked(owner, &fresh, path.c_str(), TRUE)) WaitForPlaylistUpdates(2);
}

void AppendRowsToSavedPlaylist(HWND owner, int index, CPlaylist* playlist, const std::vector<int>& rows) {
  const SavedPlaylists saved = ListSavedPlaylists();
  if (!playlist || index < 0 || index >= static_cast<int>(saved.paths.size())) return;
  const std::u16string& path = saved.paths[index];
  int written = 0;
  if (_wcsicmp(path.c_str(), playlist->GetFileName().c_str()) == 0) {
    // The shown list is that file: the rows are appended to it and it is written now, so that a
    // write that finds no room is said while the user is there (its binding tries again later).
    CPlaylist rowsOnly(nullptr);
    CopyRows(playlist, rows, rowsOnly);
    std::vector<int> all(static_cast<size_t>(rowsOnly.GetCount()));
    std::iota(all.begin(), all.end(), 0);
    CopyRows(&rowsOnly, all, *playlist);
    written = playlist->SaveFile(path.c_str());
  } else {
    CPlaylist target(nullptr);
    if (target.LoadFile(path.c_str(), nullptr) < 0 && FileExists(path)) return;  // unreadable: left alone
    CopyRows(playlist, rows, target);
    written = target.SaveFile(path.c_str());
  }
  // The file keeps what it held (the writer replaces it whole or not at all); the user who chose
  // the list learns that the entries are not in it, and why.
  if (!written && owner) SayPlaylistNotSaved(owner, path, GetLastError());
}

int MenuItemsThatFit(int otherRows) {
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  int item = GetSystemMetrics(SM_CYMENU);
  if (item <= 0) item = 20;
  // The task bar as the shell lays it out: the work area begins under it.
  RECT work{};
  int taskbar = GetSystemMetrics(SM_CYCAPTION);
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) && work.top >= 0 && work.top < screen) taskbar = work.top;
  const int rows = (screen - 2 * GetSystemMetrics(SM_CYBORDER) - taskbar) / item;
  // The menu's own commands stay within reach: the lists take what they leave, at least the one
  // row that opens the rest.
  return std::max(1, rows - otherRows);
}

void AppendSavedPlaylistItems(HMENU menu, const SavedPlaylists& saved, UINT base, int fits) {
  const int count = static_cast<int>(saved.names.size());
  const int inMenu = count > fits ? std::max(0, fits - 1) : count;
  for (int i = 0; i < inMenu; ++i) AppendMenuW(menu, MF_STRING, base + i, saved.names[i].c_str());
  if (inMenu == count) return;
  HMENU more = CreatePopupMenu();
  for (int i = inMenu; i < count; ++i) AppendMenuW(more, MF_STRING, base + i, saved.names[i].c_str());
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"More Playlists...");
}
