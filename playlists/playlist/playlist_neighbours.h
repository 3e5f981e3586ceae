// Entry points of the Local Content scan (library/local_content_lists.cpp) that the playlist
// calls.
#pragma once
#include <windows.h>

#include "playlist_core.h"

// The binding workers (library/local_content/local_content_workers.cpp): a saver writing the
// playlist back to `path` after changes; the duplicator pair copying `source` into `target`;
// closing every worker of a kind (LCWORKER_*) that serves `playlist`.
HWND CreatePlaylistSaver(CPlaylist* playlist, LPCWSTR path, DWORD options);
BOOL CreatePlaylistDuplicator(CPlaylist* source, CPlaylist* target);
void CloseBindingWorkers(CPlaylist* playlist, DWORD kind);
// The Local Content list and the playlist-files list made (CreateLocalContentLists) and looked up.
void CreateLocalContentLists();
CPlaylist* GetLocalContentPlaylist();

// Destroys the playlist-files list and the Local Content list with their updater windows.
void DestroyLocalContentLists();
// TRUE when the file exists and the library's entry for it has its size and write time.
BOOL IsLibraryEntryCurrent(IPlaylistCore* core, LPCWSTR path);
