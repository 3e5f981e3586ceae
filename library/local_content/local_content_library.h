// What the Local Content scan asks of the media library and the player through the host: the
// library hooks of the updater, and the check and refresh of one entry.
#pragma once
#include <windows.h>

#include <string>
#include <unordered_set>
#include <vector>

class CMediaItem;
class CPlaylist;
class IPlayerItemHost;

// The library marks the path's entry as still present.
void LibraryRefresh(LPCWSTR path);
// Playback leaves the path first; then the library marks the entry (or everything under the
// folder) missing.
void OnPathRemoved(BOOL folder, LPCWSTR path);
// The scan came to its end: unless Local Content is off, the library's unforced invalidation.
void LibraryInvalidateAll();
// Modes 1-5: the scan's batch begun and ended, temporary tags, a bulk transaction (see .cpp).
void SetLibraryState(int mode);
bool IsLibraryIdle();
// The library's count of commits to its file (0 without a library), and whether what was written
// while it stood at `mark` is in the file now.
LONG LibraryFileCommits();
bool LibraryStoredWritesOf(LONG mark);
bool IsFolderIgnored(LPCWSTR path);
bool IsLocalContentPlaying();
// Whether the library stopped writing (a full store) until it is reopened.
bool LibraryStoppedWriting();
// Brings entry `index` of the list up to date in the library and settles it: a file the library
// holds as it is now stays; a new or changed file is read and stored; a file that cannot be read
// (or vanished) is given up for this run, and one the library could not store because it stopped
// writing stays to do. True when the library was written.
bool ValidateLocalEntry(CPlaylist& playlist, int index);
// The files a scan step just put into the list from `first` on, checked against the library at
// once: each one it holds is marked seen, those it holds as they are are settled, and the paths of
// the others go to `unread`, to be read without asking the library again.
void SettleListedFiles(CPlaylist& playlist, int first, const std::vector<WIN32_FIND_DATAW>& files,
                       std::unordered_set<std::u16string>* unread);
// Settles entry `index` as ValidateLocalEntry does, from its tags read elsewhere (`read`: the
// read's result); the item stays the caller's. True when the library was written.
bool StoreLocalEntry(CPlaylist& playlist, int index, CMediaItem* item, HRESULT read);
// The scan has to wait for tags: the values the library has staged go to its main tables
// meanwhile, once there are enough of them to be worth it, so the batch's end has less to do.
void FlushStagedWhileWaiting();
// A scan of `folder` (null: the device root) has listed its files of the `filter`'s types into
// `listed`: each entry of those types under the folder whose file it did not list and which is
// not there any more is marked missing, unless the folder at the root it lies in is a storage
// card that is out.
void MarkGoneFiles(const CPlaylist& listed, LPCWSTR folder, LPCWSTR filter);
// Without scanning, Local Content is what the library found present at its last scan: its media
// files of the `filter`'s types and at least `minimum` bytes, where their folders are still there,
// appended to `list` sorted by path and settled.
void FillFromLibrary(CPlaylist& list, const std::u16string& filter, DWORD minimum);
// Who reads tags for the scan (null without a host).
IPlayerItemHost* LocalContentItemHost();
