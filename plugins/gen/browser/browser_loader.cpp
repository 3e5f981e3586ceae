// The thumbnail loader of album rows: a thread that asks the artwork service for each requested
// row's album art and hands the icon to the browse window, which adds it to the thumbnail list.
// Thumbnails already made are kept by album key, so an album without art is asked for once.
#include <commctrl.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>

#include "core/common/critical_section.h"
#include "core/common/thread_end.h"
#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_module.h"
#include "plugins/gen/browser/browser_navigation.h"
#include "plugins/gen/browser/browser_state.h"
#include "plugins/uikit/uberlist/uberlist.h"

namespace {


constexpr size_t kPairText = 256;
constexpr DWORD kStartUpWaitMs = 5000;
// How long a stop waits for the loader: it looks at its flag between thumbnails, and one picture
// read from a slow card takes a moment; past this it is stuck in the artwork service.
constexpr DWORD kLoaderStopWaitMs = 2000;

struct ThumbnailRequest {
  int row = -1;
  SIZE size{};
  int count = 0;
  DWORD tags[3]{};
  std::u16string texts[3];
  std::u16string key;
};

// One a start: a loader stuck beyond reach at its stop keeps its own, and the next start makes
// another beside it.
struct Loader {
  HANDLE thread = nullptr;
  HANDLE wake = nullptr;
  HANDLE started = nullptr;  // set once the window has filled the list the loader serves
  HWND dialog = nullptr;
  IArtworkService* artwork = nullptr;  // the loader's own reference, let go by its thread
  volatile LONG running = 0;
  volatile LONG over = 0;  // set by the first of the thread's end and a stop that leaves it
  CRITICAL_SECTION lock{};
  std::deque<ThumbnailRequest> queue;
  std::map<int, bool> asked;  // rows asked for in this list
};

Loader* g_loader = nullptr;

// Album key to image index, kept across loaders.
std::map<std::u16string, int> g_made;
CCriticalSection& MadeLock() {
  static CCriticalSection lock;
  return lock;
}

// The service's reference the loader's thread holds, let go however the thread ends.
struct ServiceHold {
  IArtworkService* service;
  ~ServiceHold() {
    if (service) service->Release();
  }
};

void FreeLoader(Loader* loader) {
  CloseHandle(loader->thread);
  CloseHandle(loader->wake);
  CloseHandle(loader->started);
  DeleteCriticalSection(&loader->lock);
  delete loader;
}

// At the thread's end, however it ends: a loader its stop left to it is the thread's to free.
struct LoaderEnd {
  Loader* loader;
  ~LoaderEnd() {
    if (InterlockedExchange(&loader->over, 1) == 1) FreeLoader(loader);
  }
};

std::u16string KeyOf(const ThumbnailRequest& r) {
  std::u16string key;
  WCHAR number[16];
  for (int i = 0; i < 3; ++i) {
    if (i < r.count) {
      wsprintfW(number, u"%d", static_cast<int>(r.tags[i]));
      key += number + r.texts[i];
    } else {
      key += u"0";
    }
  }
  return key;
}

void AddPair(ThumbnailRequest& r, DWORD tag, const std::u16string& text) {
  if (r.count < 3) {
    r.tags[r.count] = tag;
    r.texts[r.count] = text.substr(0, kPairText - 1);
    ++r.count;
  }
}

// The album a row names, as the pairs its level gives.
bool DescribeRow(int row, ThumbnailRequest* r) {
  const BrowserNavigation& n = Navigation();
  const std::u16string text = RowText(row), artist = RowColumn1(row);
  if (n.depth == 1 && n.levels[0].tag == kTagAlbum) {
    std::u16string album = text;
    if (!artist.empty() && album.size() >= artist.size() + 3) album.resize(album.size() - artist.size() - 3);
    AddPair(*r, kTagAlbumArtist, artist);
    AddPair(*r, kTagAlbum, album);
  } else if (n.depth == 2) {
    const BrowserLevel& above = n.levels[0];
    if (above.value != kAllValue && above.value.size() < kPairText) AddPair(*r, above.tag, above.value);
    AddPair(*r, kTagAlbum, text);
    if (above.value == kAllValue && !artist.empty()) AddPair(*r, kTagAlbumArtist, artist);
  } else {
    return false;
  }
  return true;
}

DWORD WINAPI LoaderThread(void* parameter) {
  Loader& loader = *static_cast<Loader*>(parameter);
  const LoaderEnd end{&loader};
  const ServiceHold artwork{loader.artwork};
  WaitForSingleObject(loader.started, kStartUpWaitMs);
  if (loader.running) PostMessageW(loader.dialog, kThumbnailsWanted, 0, 0);
  while (loader.running) {
    WaitForSingleObject(loader.wake, INFINITE);
    std::deque<ThumbnailRequest> batch;
    EnterCriticalSection(&loader.lock);
    batch.swap(loader.queue);
    LeaveCriticalSection(&loader.lock);
    int last = -1;
    for (ThumbnailRequest& r : batch) {
      if (!loader.running) break;
      int index = -2;
      {
        CSectionLock hold(MadeLock());
        if (auto known = g_made.find(r.key); known != g_made.end()) index = known->second;
      }
      if (index != -2) {
        PostMessageW(loader.dialog, kThumbnailReady, static_cast<WPARAM>(r.row), index);
        continue;
      }
      HICON icon = nullptr;
      if (artwork.service) {
        const WCHAR* values[3] = {r.texts[0].c_str(), r.texts[1].c_str(), r.texts[2].c_str()};
        SIZE size = r.size;
        if (FAILED(artwork.service->GetThumbnailIcon(kMusicType, r.count, r.tags, values, &size, &icon))) icon = nullptr;
      }
      // Stopped meanwhile: its window, and the list the icon would go to, may be gone.
      if (!loader.running) {
        if (icon) DestroyIcon(icon);
        break;
      }
      // The window adds the icon to its list and answers with the index through the map.
      const int added = icon ? static_cast<int>(SendMessageW(loader.dialog, kThumbnailIcon,
                                                             reinterpret_cast<WPARAM>(icon), 0))
                             : Browser().defaultAlbumIcon;
      if (icon) DestroyIcon(icon);
      {
        CSectionLock hold(MadeLock());
        g_made[r.key] = added;
      }
      PostMessageW(loader.dialog, kThumbnailReady, static_cast<WPARAM>(r.row), added);
    }
    for (const ThumbnailRequest& r : batch) last = r.row;
    // With nothing more asked for, the window finds the rows off the page still without one.
    EnterCriticalSection(&loader.lock);
    const bool waiting = !loader.queue.empty();
    LeaveCriticalSection(&loader.lock);
    if (loader.running && !batch.empty() && !waiting)
      PostMessageW(loader.dialog, kThumbnailBatchDone, static_cast<WPARAM>(last), 0);
  }
  return 0;
}

}  // namespace

void StartThumbnailLoader(HWND dialog) {
  if (g_loader || !Browser().artwork) return;
  auto* loader = new Loader;
  InitializeCriticalSection(&loader->lock);
  loader->dialog = dialog;
  loader->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  loader->started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  loader->running = 1;
  loader->artwork = Browser().artwork;
  loader->artwork->AddRef();
  loader->thread = CreateThread(nullptr, 0, LoaderThread, loader, 0, nullptr);
  if (loader->thread) {
    g_loader = loader;
    return;
  }
  loader->artwork->Release();
  FreeLoader(loader);
}

void StopThumbnailLoader() {
  Loader* loader = g_loader;
  if (!loader) return;
  g_loader = nullptr;
  InterlockedExchange(&loader->running, 0);
  SetEvent(loader->started);
  SetEvent(loader->wake);
  // The thread may be waiting for the window to take an icon: served while it ends, with a bound
  // (thread_end.h). A loader stuck beyond reach keeps its state and its reference on the
  // service, which its thread lets go whenever it ends; the next start makes a loader of its own.
  const bool gone =
      EndThreadWithin(loader->thread, kLoaderStopWaitMs, u"Browser thumbnails", ThreadEndWait::kServingSends);
  MSG msg;
  if (loader->dialog)
    while (PeekMessageW(&msg, loader->dialog, WM_APP + 1, WM_APP + 9, PM_REMOVE)) {
    }
  // Left to a stuck thread, it frees the loader at its end; one that came to its end meanwhile
  // is waited for a moment more.
  if (!gone && InterlockedExchange(&loader->over, 1) == 0) return;
  if (gone || WaitForSingleObject(loader->thread, kEndedThreadWaitMs) == WAIT_OBJECT_0) FreeLoader(loader);
}

void ForgetThumbnails() {
  CSectionLock hold(MadeLock());
  g_made.clear();
}

int RequestThumbnail(int row) {
  const BrowserModule& b = Browser();
  const int fallback = b.defaultAlbumIcon >= 0 ? b.defaultAlbumIcon : 2;
  if (!g_loader || g_loader->asked[row]) return fallback;
  ThumbnailRequest r;
  r.row = row;
  const int width = BrowserNumber(u"AlbumArtWidth", GetSystemMetrics(SM_CXICON));
  r.size = {width, std::max(width, BrowserNumber(u"AlbumArtHeight", GetSystemMetrics(SM_CYICON)))};
  if (!DescribeRow(row, &r)) return fallback;
  r.key = KeyOf(r);
  g_loader->asked[row] = true;
  EnterCriticalSection(&g_loader->lock);
  g_loader->queue.push_back(std::move(r));
  LeaveCriticalSection(&g_loader->lock);
  SetEvent(g_loader->wake);
  return fallback;
}

void ThumbnailListReady() {
  if (g_loader) SetEvent(g_loader->started);
}

void QueueMissingThumbnails(HWND list, bool visiblePage, int after) {
  const int count = RowCount();
  if (!g_loader || count <= 0) return;
  const int top = UberListGetTopIndex(list);
  const int bottom = top + UberListGetCountPerPage(list);  // a part-shown row counts as on the page
  for (int i = 1; i <= count; ++i) {
    const int row = visiblePage ? top + i - 1 : ((after + i) % count + count) % count;
    if (visiblePage && row > std::min(bottom, count - 1)) break;
    if (!visiblePage && row >= top && row <= bottom) continue;
    if (RowIcon(row) == I_IMAGECALLBACK) RequestThumbnail(row);
  }
}

// The window's side: the icon added to the thumbnail list (WM_APP+13) and a row's new image (WM_APP+3).
int AddThumbnailIcon(HICON icon) {
  return AddCentredIcon(Browser().thumbIcons, icon,
                        {Browser().thumbOffset.right - Browser().thumbOffset.left,
                         Browser().thumbOffset.bottom - Browser().thumbOffset.top});
}
