// The playlist dialog and the saved playlists: the full-screen editor of the player's playlist,
// and the new, save-as, rename, copy, delete and open operations on the playlist files the
// Local Content scan keeps. Every result lands in a file on the device; none is written over
// another file without the user's yes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CPlayerCore;
class CPlaylist;

// Folder choice: include-subfolders flag, folder.
struct PlaylistChoice {
  DWORD flags;
  WCHAR path[MAX_PATH];
  DWORD extra;
};

// The saved playlists as menus and the organise dialog list them: sorted by name, case-insensitive.
struct SavedPlaylists {
  std::vector<std::u16string> names;  // file name without extension
  std::vector<std::u16string> paths;
};
SavedPlaylists ListSavedPlaylists();

// The folder new playlists go to: the setting "playlistLocation" when it names an existing folder,
// else the documents folder; no trailing backslash.
std::u16string GetPlaylistFolder();
// The device's documents folder, without a trailing backslash.
std::u16string GetDocumentsFolder();
// The setting "playlistDefExt" without its dot ("m3u" when it is empty).
std::u16string DefaultPlaylistExtension();
// folder + "\Playlist." + ext, or "\Playlist #n." + ext with the first n from 2 that is free.
std::u16string NextFreePlaylistPath(const std::u16string& folder, const std::u16string& extension);

// Saves the playlist to `path`, asking before another file of the written name is replaced
// (ask = FALSE: refuses instead). 1 when written.
int SavePlaylistFileChecked(HWND owner, CPlaylist* playlist, LPCWSTR path, BOOL askToReplace);
// Tells the user in a box over `owner` that the list file `path` could not be saved, and why
// (the write's error); the error stays the last one.
void SayPlaylistNotSaved(HWND owner, const std::u16string& path, DWORD error);

// target 0: the shown playlist, 1: the Local Content list. mode 1 saves the shown playlist under
// a new name; 2 makes a new empty playlist file and shows it; 0 fills one from chosen folders.
int NewPlaylist(CPlaylist* shown, HWND parent, int mode, BOOL ask);
int SavePlaylistAs(HWND owner, CPlaylist* playlist);
void RenamePlaylist(HWND owner, CPlaylist* playlist);
// The rename dialog on the playlist file `path` (MAX_PATH characters; it receives the new path);
// the shown list follows when it is that file. TRUE when the file moved.
BOOL RenamePlaylistFile(HWND owner, CPlaylist* shown, LPWSTR path);
void AddPlaylistDialog(HWND owner, CPlaylist* playlist);
void ShowLocalContentChooser(HWND owner, CPlaylist* playlist);
// Clears the playlist, loads the file, makes the entry loading returned current and binds it.
void OpenSavedPlaylist(CPlaylist* playlist, LPCWSTR path);
// Deletes saved playlist i after asking; the shown playlist moves on when it was the deleted one.
BOOL DeleteSavedPlaylist(HWND owner, CPlaylist* shown, int index);
// The rows' entries (path, title, length) into a new playlist file the user names / saved list i;
// a file that cannot be written is said over `owner`, and stays as it was.
void CopyRowsToNewPlaylist(HWND owner, CPlaylist* playlist, const std::vector<int>& rows);
void AppendRowsToSavedPlaylist(HWND owner, int index, CPlaylist* playlist, const std::vector<int>& rows);
// Runs the messages of the Local Content updaters for up to `ms` so file changes reach the lists.
void WaitForPlaylistUpdates(int count);

// The saved playlists as menu items (ids base + index), as many as the screen holds; the rest in
// a "More Playlists..." submenu.
void AppendSavedPlaylistItems(HMENU menu, const SavedPlaylists& saved, UINT base, int fits);
// How many rows of saved playlists a menu of `otherRows` further rows (its separators counted)
// shows on the screen beside the task bar, with "More Playlists..." among them.
int MenuItemsThatFit(int otherRows);

// Dialogs.
// The playlist dialog over `parent` (null: the main window) on the core's playlist, after the
// notification bubble's dialog mode.
INT_PTR ShowPlaylistDialog(CPlayerCore* core, HWND parent);
INT_PTR ShowPlaylistDialog(HWND parent, CPlaylist* playlist);
BOOL ShowPlaylistEntryDialog(HWND parent, std::u16string& path);
// The URL dialog with the recent URLs of `recentId`; false when cancelled or refused.
BOOL ShowAddUrlDialog(HWND parent, LPWSTR buffer, int bufferChars, int recentId);
// The folder chooser: the chosen folders, sorted by path, each with its include-subfolders flag;
// false when cancelled or nothing was chosen.
BOOL ChoosePlaylistDialog(HWND owner, int unused, std::vector<PlaylistChoice>& choices);

// Copies `text` into a buffer of `size` characters when it fits; false (and a message to `owner`
// when given) when it would have to be cut.
BOOL CopyWhole(HWND owner, LPWSTR buffer, int size, const std::u16string& text, LPCWSTR what);
