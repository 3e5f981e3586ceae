// The two process-wide lists and their updater windows, the library hooks the updaters call
// through the host, and the whole scan run at once for the command line. With automatic scanning
// off, Local Content is what the library found on the device when it was last scanned.
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/settings/settings.h"
#include "local_content.h"
#include "local_content_library.h"
#include "local_content_scan.h"
#include "local_content_updater.h"
#include "media_item.h"
#include "media_library.h"
#include "player_items.h"
#include "playlist.h"
#include "playlist_neighbours.h"
#include "playlist_list_window.h"
#include "string_tokenizer.h"
#include "worker_window.h"

namespace {

constexpr WCHAR kUpdaterClass[] = u"ZonbrelPlayListUpdater";
constexpr DWORD kDefaultMinimumSize = 307200;

ILocalContentHost* g_host = nullptr;
CPlaylist* g_playlistFiles = nullptr;
CPlaylist* g_localContent = nullptr;
LONG g_updaterHold = 0;

CMediaLibrary* Library() { return g_host ? g_host->Library() : nullptr; }

bool RegisterClasses() { return RegisterWorkerClass(kUpdaterClass, WorkerWindowProc<CLocalContentUpdater>); }

// The folders of a "|"-separated setting, each a pending search folder of the updater.
void AddIncludedFolders(HWND updater, CPlaylist& list, const CStringTokenizer* folders, LPCWSTR filter, DWORD minimum) {
  auto* state = updater ? reinterpret_cast<CLocalContentUpdater*>(GetWindowLongW(updater, GWL_USERDATA)) : nullptr;
  if (!state || !folders) return;
  for (int i = 1; i <= folders->GetCount(); ++i) {
    const std::u16string folder = folders->GetToken(i);
    if (!folder.empty()) state->Scan().AddSearchFolder(list, folder.c_str(), TRUE, TRUE, filter, FALSE, minimum);
  }
}

// A list whose updater runs with `options` (none: a list nothing fills).
CPlaylist* CreateList(const std::u16string& filter, DWORD minimum, const CStringTokenizer* included, DWORD options) {
  auto* list = new CPlaylist(nullptr);
  if (!options) return list;
  // A list the library fills walks no folders.
  const bool walks = !(options & LCUPDATE_LIBRARY);
  LocalContentWorker worker{LCWORKER_UPDATER | options, nullptr, filter.c_str(), nullptr, nullptr, walks, minimum};
  HWND updater = RegisterPlaylistWorkerClasses(&worker, list);
  if (walks) AddIncludedFolders(updater, *list, included, filter.c_str(), minimum);
  return list;
}

void DestroyList(CPlaylist*& list) {
  if (!list) return;
  // Its updaters, and the source sides of the copies made of it.
  for (DWORD kind : {LCWORKER_UPDATER, LCWORKER_DUPLICATOR}) {
    for (;;) {
      HWND worker = nullptr;
      list->Notify(PLM_FINDWORKER, kind, reinterpret_cast<LPARAM>(&worker));
      if (!worker) break;
      list->RemoveView(worker);
      DestroyWindow(worker);
    }
  }
  delete list;
  list = nullptr;
}

void RemoveAdobeFontLists(CPlaylist* list) {
  constexpr std::u16string_view kEnding = u"\\AdobeFnt.lst";
  for (int i = list->GetCount() - 1; i >= 0; --i) {
    const std::u16string path = list->GetItemPath(i);
    if (path.size() < kEnding.size() || _wcsicmp(path.c_str() + path.size() - kEnding.size(), kEnding.data()) != 0)
      continue;
    list->Notify(PLM_WORKERHOLD, LCWORKER_UPDATER, 1);
    list->RemoveItem(i);
    list->Notify(PLM_WORKERHOLD, LCWORKER_UPDATER, 0);
  }
}

}  // namespace

// Without scanning nothing walks the device: the list holds the media files the library found
// present when it was last scanned ("Perform Media Scan", or a scan before scanning was turned
// off), as the scan would list them, where their folders are still there. They are the library's
// entries already, so none waits to be read.
void FillFromLibrary(CPlaylist& list, const std::u16string& filter, DWORD minimum) {
  CMediaLibrary* library = Library();
  std::vector<std::pair<std::u16string, DWORD>> files;
  if (!library || FAILED(library->PresentDeviceFiles(&files)) || files.empty()) return;
  CSettings* settings = GetSettings();
  std::unordered_map<std::u16string, bool> folders;  // folder -> there and not left out
  list.Notify(PLM_BATCH, 0, 0);
  for (const auto& [path, size] : files) {
    if (!MatchesExtensionFilter(filter.c_str(), path.c_str()) || (minimum != 0 && size < minimum)) continue;
    const std::u16string folder = path.substr(0, path.rfind(u'\\'));
    auto [known, fresh] = folders.try_emplace(folder, false);
    if (fresh) {
      const DWORD attributes = GetFileAttributesW(folder.empty() ? u"\\" : folder.c_str());
      known->second = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                      !(settings && IsIgnoredFolder(*settings, folder.c_str()));
    }
    if (!known->second) continue;
    const int index = list.InsertItem(path.c_str(), -1, nullptr, -2);
    if (index >= 0) list.MarkItemResult(index, TRUE);
  }
  if (list.GetCount() > 1) list.Reorder(3, 0, list.GetCount() - 1);
  list.Notify(PLM_BATCH, 1, 0);
}

void SetLocalContentHost(ILocalContentHost* host) { g_host = host; }
ILocalContentHost* GetLocalContentHost() { return g_host; }

HWND RegisterPlaylistWorkerClasses(const LocalContentWorker* worker, CPlaylist* playlist) {
  if (!RegisterClasses() || !worker || !playlist || !(worker->kindAndOptions & LCWORKER_UPDATER)) return nullptr;
  UsePlaylistWindowViews();
  HWND window = CreateWindowW(kUpdaterClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  SetWindowLongW(window, GWL_USERDATA,
                    reinterpret_cast<LONG_PTR>(new CLocalContentUpdater(window, playlist, *worker, &g_updaterHold)));
  playlist->AddView(window);
  SendMessageW(window, PLM_START, 0, 0);
  return window;
}

void CreateLocalContentLists() {
  if (g_localContent || !g_host) return;
  CSettings* settings = GetSettings();
  const bool disabled = settings && settings->disableLocalContent;
  // The saved playlists are the user's own lists, which the playlist chooser shows whether or not
  // the media are scanned: without scanning their files are only followed, the library left alone.
  constexpr DWORD kFollowOnly = LCUPDATE_FOLDER | LCUPDATE_VOLUMES | LCUPDATE_SKIP_IGNORED;
  g_playlistFiles = CreateList(g_host->PlaylistExtensions(), 0, settings ? settings->includePlaylistPath.get() : nullptr,
                               disabled ? kFollowOnly : LCUPDATE_GLOBAL);
  const DWORD minimum = settings ? settings->minimumSizeAudioFile : kDefaultMinimumSize;
  // Without scanning the library fills Local Content, and fills it again when it opens anew (a
  // library on a card that was out at the start opens when the card is back).
  constexpr DWORD kFromLibrary = LCUPDATE_LIBRARY | LCUPDATE_SINK;
  g_localContent = CreateList(g_host->MediaExtensions(), minimum, settings ? settings->includeMediaPath.get() : nullptr,
                              disabled ? kFromLibrary : LCUPDATE_GLOBAL);
}

void DestroyLocalContentLists() {
  DestroyList(g_playlistFiles);
  DestroyList(g_localContent);
}

CPlaylist* GetLocalContentPlaylist() { return g_localContent; }

CPlaylist* GetPlaylistFilesList() {
  if (g_playlistFiles) RemoveAdobeFontLists(g_playlistFiles);
  return g_playlistFiles;
}

BOOL IsLibraryEntryCurrent(IPlaylistCore*, LPCWSTR path) {
  CMediaLibrary* library = Library();
  if (!library || !path) return FALSE;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(path, &found);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(find);
  BOOL needed = TRUE;
  return SUCCEEDED(library->NeedsUpdate(path, nullptr, 1, &found, &needed)) && !needed;
}

void LibraryRefresh(LPCWSTR path) {
  if (CMediaLibrary* library = Library()) library->MarkValid(path, FALSE);
}

void OnPathRemoved(BOOL folder, LPCWSTR path) {
  if (g_host) g_host->LeavePath(path);
  if (CMediaLibrary* library = Library()) library->MarkInvalid(path, folder);
}

void LibraryInvalidateAll() {
  CSettings* settings = GetSettings();
  if (settings && settings->disableLocalContent) return;
  if (CMediaLibrary* library = Library()) library->InvalidateAll(FALSE);
}

void SetLibraryState(int mode) {
  CMediaLibrary* library = Library();
  if (!library) return;
  switch (mode) {
    case 1: library->ChangeMode(LIBMODE_SCAN, LIBMODE_SCAN); break;
    case 2: library->ChangeMode(0, LIBMODE_SCAN); break;
    case 3: library->ChangeMode(LIBMODE_TEMP_TAGS, LIBMODE_TEMP_TAGS); break;
    case 4:
      library->ChangeMode(LIBMODE_BULK, LIBMODE_BULK);
      library->ChangeMode(0, LIBMODE_SCAN | LIBMODE_TEMP_TAGS);
      library->ChangeMode(0, LIBMODE_BULK);
      break;
    case 5: library->ChangeMode(0, LIBMODE_TEMP_TAGS); break;
    default: break;
  }
}

bool IsLibraryIdle() {
  CMediaLibrary* library = Library();
  return !library || !library->IsBusy();
}

LONG LibraryFileCommits() {
  CMediaLibrary* library = Library();
  return library ? library->FileCommits() : 0;
}

bool LibraryStoredWritesOf(LONG mark) {
  CMediaLibrary* library = Library();
  if (!library) return false;
  CLibraryLock lock(library);
  return library->FileCommits() != mark && !library->BatchLost();
}

bool IsFolderIgnored(LPCWSTR path) {
  CSettings* settings = GetSettings();
  return settings && IsIgnoredFolder(*settings, path);
}

bool IsLocalContentPlaying() { return g_host && g_host->IsPlaying(); }

bool LibraryStoppedWriting() {
  CMediaLibrary* library = Library();
  return library && library->WriteSuspended();
}

bool ValidateLocalEntry(CPlaylist& playlist, int index) {
  const std::u16string path = playlist.GetItemPath(index);
  bool wrote = false;
  if (!IsLibraryEntryCurrent(nullptr, path.c_str()) && g_host) {
    wrote = SUCCEEDED(RefreshLibraryEntry(g_host->ItemHost(), g_host->Library(), path.c_str()));
    if (!wrote && LibraryStoppedWriting()) return false;  // stays to do: stored once writing resumes
  }
  playlist.MarkItemResult(index, TRUE);
  return wrote;
}

void SettleListedFiles(CPlaylist& playlist, int first, const std::vector<WIN32_FIND_DATAW>& files,
                       std::unordered_set<std::u16string>* unread) {
  CMediaLibrary* library = Library();
  if (!library || files.empty()) return;
  SetLibraryState(1);
  std::vector<std::u16string> sources;
  sources.reserve(files.size());
  for (size_t k = 0; k < files.size(); ++k) sources.push_back(playlist.GetItemPath(first + static_cast<int>(k)));
  std::vector<bool> current;
  // Without an answer each entry is checked on its own when it is validated.
  if (FAILED(library->MarkListedFiles(sources, files, &current))) return;
  for (size_t k = 0; k < files.size(); ++k) {
    if (current[k]) playlist.MarkItemResult(first + static_cast<int>(k), TRUE);
    else unread->insert(std::move(sources[k]));
  }
}

bool StoreLocalEntry(CPlaylist& playlist, int index, CMediaItem* item, HRESULT read) {
  HRESULT stored = E_FAIL;
  if (g_host) StoreReadEntry(g_host->ItemHost(), g_host->Library(), item, read, &stored);
  if (FAILED(stored) && LibraryStoppedWriting()) return false;  // as in ValidateLocalEntry
  playlist.MarkItemResult(index, TRUE);
  return SUCCEEDED(stored);
}

void FlushStagedWhileWaiting() {
  // Each flush also looks over every entry of the library: only a large share is worth one.
  constexpr int kWorthAFlush = 8192;
  if (CMediaLibrary* library = Library()) library->FlushStagedTags(kWorthAFlush);
}

IPlayerItemHost* LocalContentItemHost() { return g_host ? g_host->ItemHost() : nullptr; }

namespace {

// The program was asked to close while it scans: the close is taken here, since nobody else
// looks at this thread's queue until the scan is over.
bool CloseAsked() {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
}

}  // namespace

int RunLocalContentScan(LPCWSTR folder, void (*progress)(int percent, LPCWSTR folder, void* context), void* context,
                        bool* stopped) {
  if (stopped) *stopped = false;
  if (!g_host || !RegisterClasses()) return -1;
  CSettings* settings = GetSettings();
  const std::u16string filter = g_host->MediaExtensions();
  const DWORD minimum = settings ? settings->minimumSizeAudioFile : kDefaultMinimumSize;
  CPlaylist list(nullptr);
  // An updater that neither watches nor adds anything by itself: the folder is pushed here.
  LocalContentWorker worker{LCWORKER_UPDATER | LCUPDATE_REFRESH | LCUPDATE_SKIP_IGNORED, folder, filter.c_str(),
                            nullptr, nullptr, FALSE, minimum};
  HWND window = RegisterPlaylistWorkerClasses(&worker, &list);
  auto* updater = window ? reinterpret_cast<CLocalContentUpdater*>(GetWindowLongW(window, GWL_USERDATA)) : nullptr;
  if (!updater) return -1;
  const std::u16string root = folder && *folder ? folder : u"\\";
  updater->Scan().AddSearchFolder(list, root.c_str(), TRUE, TRUE, filter.c_str(), TRUE, minimum);
  bool closing = false;
  while (updater->Scan().HasPending() && !(closing = CloseAsked())) {
    // A batch ended by the stores below is committed first.
    while (!IsLibraryIdle()) Sleep(1);
    if (progress) progress(100 - updater->Scan().GetScanProgress(), updater->Scan().GetCurrentScanFolder().c_str(), context);
    ++g_updaterHold;
    updater->Scan().RescanSearchFolder(list);
    --g_updaterHold;
    updater->StoreReadEntries();
  }
  if (!closing) {
    updater->FinishScan();
    // Entries the library could not store wait for it to write again, which no one here makes
    // it do: the scan ends with what it stored.
    do {
      while (!IsLibraryIdle()) Sleep(1);
    } while (!(closing = CloseAsked()) && !LibraryStoppedWriting() && updater->ValidateStep(0));
  }
  if (progress && !closing) progress(100, root.c_str(), context);
  // The bulk batches end on the library's analysis thread; the scan is done when it is.
  while (!IsLibraryIdle()) Sleep(10);
  const int found = list.GetCount();
  list.RemoveView(window);
  DestroyWindow(window);
  if (stopped) *stopped = closing;
  return found;
}

namespace {

// The media files a whole walk of `root` lists at that smallest size, without the library.
int CountListedFiles(LPCWSTR root, LPCWSTR filter, DWORD minimum) {
  CPlaylist list(nullptr);
  CFolderScan scan;
  scan.AddSearchFolder(list, root, TRUE, FALSE, filter, TRUE, minimum);
  while (scan.HasPending()) scan.RescanSearchFolder(list);
  return list.GetCount();
}

}  // namespace

int CountSmallMediaFiles(LPCWSTR folder, DWORD* minimum) {
  CSettings* settings = GetSettings();
  const DWORD smallest = settings ? settings->minimumSizeAudioFile : kDefaultMinimumSize;
  if (minimum) *minimum = smallest;
  if (!g_host || smallest == 0) return 0;
  const std::u16string filter = g_host->MediaExtensions();
  const LPCWSTR root = folder && *folder ? folder : u"\\";
  return CountListedFiles(root, filter.c_str(), 0) - CountListedFiles(root, filter.c_str(), smallest);
}

namespace {
CLocalContentUpdater* UpdaterOf(CPlaylist* list) {
  if (!list) return nullptr;
  HWND worker = nullptr;
  list->Notify(PLM_FINDWORKER, LCWORKER_UPDATER, reinterpret_cast<LPARAM>(&worker));
  return worker ? reinterpret_cast<CLocalContentUpdater*>(GetWindowLongW(worker, GWL_USERDATA)) : nullptr;
}
}  // namespace

int GetListScanProgress(CPlaylist* list) {
  CLocalContentUpdater* updater = UpdaterOf(list);
  return updater ? updater->ScanProgress() : 0;
}

int GetListUnsaved(CPlaylist* list) {
  CLocalContentUpdater* updater = UpdaterOf(list);
  return updater ? updater->Unsaved() : 0;
}

std::u16string GetListScanFolder(CPlaylist* list) {
  CLocalContentUpdater* updater = UpdaterOf(list);
  return updater ? updater->Scan().GetCurrentScanFolder() : std::u16string();
}
