// Organising the saved playlists through the name-list sheet (open, add, copy, rename, delete,
// new) and the Local Content chooser.
#include <windows.h>

#include <algorithm>

#include "playlist.h"
#include "playlist_dialogs.h"
#include "playlist_file_writer.h"
#include "settingsui/filedialogs/file_names.h"
#include "skin/ui/name_list_sheet.h"

namespace {

struct Organiser {
  CPlaylist* shown;
  SavedPlaylists saved;
};

std::u16string ExtensionOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  const size_t dot = path.rfind(u'.');
  return dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) ? u"" : path.substr(dot);
}

BOOL EnumerateSaved(void* context, int index, LPWSTR name) {
  auto* o = static_cast<Organiser*>(context);
  if (index < 0 || index >= static_cast<int>(o->saved.names.size())) return FALSE;
  // A name too long for the sheet is shown empty rather than cut into another's.
  if (!CopyWhole(nullptr, name, kNameListNameLength, o->saved.names[index], u"name")) name[0] = 0;
  return TRUE;
}

void Refresh(Organiser* o) { o->saved = ListSavedPlaylists(); }

BOOL DeleteEntry(void* context, HWND window, int index, LPCWSTR) {
  auto* o = static_cast<Organiser*>(context);
  const BOOL deleted = DeleteSavedPlaylist(window, o->shown, index);
  Refresh(o);
  return deleted;
}

// Add: the typed name becomes a new file in the documents folder, written from the shown list.
// The whole text is the file's name, as in the Save dialog: one with "/" or "\\" would land in
// another folder, or in none, and is refused with the reason.
BOOL SaveEntry(void* context, HWND window, LPCWSTR name) {
  auto* o = static_cast<Organiser*>(context);
  std::u16string file = name ? name : u"";
  if (!CleanTypedFileName(file)) {
    MessageBoxW(window, kBadFileName, u"File Information", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  const std::u16string path = GetDocumentsFolder() + u"\\" + file + u"." + DefaultPlaylistExtension();
  if (path.size() >= MAX_PATH) return FALSE;
  if (!SavePlaylistFileChecked(window, o->shown, path.c_str(), TRUE)) return FALSE;
  o->shown->SetFileName(WrittenPlaylistName(path.c_str()).c_str());
  WaitForPlaylistUpdates(1);
  Refresh(o);
  return TRUE;
}

BOOL CopyEntry(void* context, HWND window, int index, LPCWSTR) {
  auto* o = static_cast<Organiser*>(context);
  if (index < 0 || index >= static_cast<int>(o->saved.paths.size())) return FALSE;
  const std::u16string& source = o->saved.paths[index];
  std::u16string extension = ExtensionOf(source);
  if (!extension.empty()) extension.erase(0, 1);
  const std::u16string copy = NextFreePlaylistPath(GetPlaylistFolder(), extension);
  // Never over another file: the copy fails when the name was taken meanwhile. A copy that could
  // not be written (the store full) leaves nothing behind, and the user who asked is told why.
  if (!CopyFileW(source.c_str(), copy.c_str(), TRUE)) {
    SayPlaylistNotSaved(window, copy, GetLastError());
    return FALSE;
  }
  WaitForPlaylistUpdates(2);
  Refresh(o);
  return TRUE;
}

BOOL RenameEntry(void* context, HWND window, int index, LPCWSTR) {
  auto* o = static_cast<Organiser*>(context);
  if (index < 0 || index >= static_cast<int>(o->saved.paths.size())) return FALSE;
  const std::u16string old = o->saved.paths[index];
  WCHAR path[MAX_PATH] = {};
  if (!CopyWhole(window, path, MAX_PATH, old, u"playlist name")) return FALSE;
  if (!RenamePlaylistFile(window, o->shown, path)) return FALSE;
  Refresh(o);
  return TRUE;
}

BOOL NewEntry(void* context, HWND window) {
  auto* o = static_cast<Organiser*>(context);
  const BOOL made = NewPlaylist(o->shown, window, 2, TRUE);
  Refresh(o);
  return made;
}

}  // namespace

void AddPlaylistDialog(HWND owner, CPlaylist* playlist) {
  if (!playlist) return;
  Organiser organiser{playlist, ListSavedPlaylists()};
  WCHAR picked[kNameListNameLength] = {}, name[kNameListNameLength] = {};
  int selected = -1;
  SaveNameRequest request{};
  request.flags = kNameListOfferNew | kNameListOfferCopy | kNameListOfferRename;
  request.owner = owner;
  request.initialName = u"";
  request.listName = picked;
  request.name = name;
  request.selectedIndex = &selected;
  request.context = &organiser;
  request.enumerate = EnumerateSaved;
  request.remove = DeleteEntry;
  request.save = SaveEntry;
  request.copy = CopyEntry;
  request.create = NewEntry;
  request.rename = RenameEntry;
  request.twoPageTitle = u"Organize Playlists";
  request.onePageTitle = u"Add Playlist";
  ShowSaveNameDialog(&request);
  if (!picked[0]) return;
  Refresh(&organiser);
  for (size_t i = 0; i < organiser.saved.names.size(); ++i) {
    if (organiser.saved.names[i] != picked) continue;
    OpenSavedPlaylist(playlist, organiser.saved.paths[i].c_str());
    return;
  }
}

void ShowLocalContentChooser(HWND owner, CPlaylist* playlist) { NewPlaylist(playlist, owner, 1, FALSE); }
