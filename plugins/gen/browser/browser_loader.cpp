// The thumbnail loader of album rows: a thread that asks the artwork service for each requested
// row's album art and hands the icon to the browse window, which adds it to the thumbnail list.
// Thumbnails already made are kept by album key, so an album without art is asked for once.
#include <commctrl.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>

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

struct Loader {
  HANDLE thread = nullptr;
  HANDLE wake = nullptr;
  HANDLE started = nullptr;  // set once the window has filled the list the loader serves
  HWND dialog = nullptr;
  volatile LONG running = 0;
  CRITICAL_SECTION lock{};
  std::deque<ThumbnailRequest> queue;
  std::map<std::u16string, int> made;  // album key to image index; guarded by the lock
  std::map<int, bool> asked;           // rows asked for in this list
};

Loader g_loader;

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

DWORD WINAPI LoaderThread(void*) {
  WaitForSingleObject(g_loader.started, kStartUpWaitMs);
  if (g_loader.running) PostMessageW(g_loader.dialog, kThumbnailsWanted, 0, 0);
  while (g_loader.running) {
    WaitForSingleObject(g_loader.wake, INFINITE);
    std::deque<ThumbnailRequest> batch;
    EnterCriticalSection(&g_loader.lock);
    batch.swap(g_loader.queue);
    LeaveCriticalSection(&g_loader.lock);
    int last = -1;
    for (ThumbnailRequest& r : batch) {
      if (!g_loader.running) break;
      EnterCriticalSection(&g_loader.lock);
      auto known = g_loader.made.find(r.key);
      const int index = known == g_loader.made.end() ? -2 : known->second;
      LeaveCriticalSection(&g_loader.lock);
      if (index != -2) {
        PostMessageW(g_loader.dialog, kThumbnailReady, static_cast<WPARAM>(r.row), index);
        continue;
      }
      HICON icon = nullptr;
      IArtworkService* artwork = Browser().artwork;
      if (artwork) {
        const WCHAR* values[3] = {r.texts[0].c_str(), r.texts[1].c_str(), r.texts[2].c_str()};
        SIZE size = r.size;
        if (FAILED(artwork->GetThumbnailIcon(kMusicType, r.count, r.tags, values, &size, &icon))) icon = nullptr;
      }
      // The window adds the icon to its list and answers with the index through the map.
      const int added = icon ? static_cast<int>(SendMessageW(g_loader.dialog, kThumbnailIcon,
                                                             reinterpret_cast<WPARAM>(icon), 0))
                             : Browser().defaultAlbumIcon;
      if (icon) DestroyIcon(icon);
      EnterCriticalSection(&g_loader.lock);
      g_loader.made[r.key] = added;
      LeaveCriticalSection(&g_loader.lock);
      PostMessageW(g_loader.dialog, kThumbnailReady, static_cast<WPARAM>(r.row), added);
    }
    for (const ThumbnailRequest& r : batch) last = r.row;
    // With nothing more asked for, the window finds the rows off the page still without one.
    EnterCriticalSection(&g_loader.lock);
    const bool waiting = !g_loader.queue.empty();
    LeaveCriticalSection(&g_loader.lock);
    if (g_loader.running && !batch.empty() && !waiting)
      PostMessageW(g_loader.dialog, kThumbnailBatchDone, static_cast<WPARAM>(last), 0);
  }
  return 0;
}

}  // namespace

void StartThumbnailLoader(HWND dialog) {
  if (g_loader.thread || !Browser().artwork) return;
  InitializeCriticalSection(&g_loader.lock);
  g_loader.dialog = dialog;
  g_loader.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_loader.started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_loader.running = 1;
  g_loader.asked.clear();
  g_loader.thread = CreateThread(nullptr, 0, LoaderThread, nullptr, 0, nullptr);
}

void StopThumbnailLoader() {
  if (!g_loader.thread) return;
  InterlockedExchange(&g_loader.running, 0);
  SetEvent(g_loader.started);
  SetEvent(g_loader.wake);
  // The thread may be waiting for the window to take an icon: served while it ends, with a bound
  // (thread_end.h). A loader stuck beyond reach keeps its lock and events, and no other starts.
  if (!EndThreadWithin(g_loader.thread, kLoaderStopWaitMs, u"Browser thumbnails", ThreadEndWait::kServingSends))
    return;
  CloseHandle(g_loader.thread);
  CloseHandle(g_loader.wake);
  CloseHandle(g_loader.started);
  g_loader.thread = g_loader.wake = g_loader.started = nullptr;
  DeleteCriticalSection(&g_loader.lock);
  g_loader.queue.clear();
  g_loader.asked.clear();
  MSG msg;
  if (g_loader.dialog)
    while (PeekMessageW(&msg, g_loader.dialog, WM_APP + 1, WM_APP + 9, PM_REMOVE)) {
    }
}

int RequestThumbnail(int row) {
  const BrowserModule& b = Browser();
  const int fallback = b.defaultAlbumIcon >= 0 ? b.defaultAlbumIcon : 2;
  if (!g_loader.thread || g_loader.asked[row]) return fallback;
  ThumbnailRequest r;
  r.row = row;
  const int width = BrowserNumber(u"AlbumArtWidth", GetSystemMetrics(SM_CXICON));
  r.size = {width, std::max(width, BrowserNumber(u"AlbumArtHeight", GetSystemMetrics(SM_CYICON)))};
  if (!DescribeRow(row, &r)) return fallback;
  r.key = KeyOf(r);
  g_loader.asked[row] = true;
  EnterCriticalSection(&g_loader.lock);
  g_loader.queue.push_back(std::move(r));
  LeaveCriticalSection(&g_loader.lock);
  SetEvent(g_loader.wake);
  return fallback;
}

void ThumbnailListReady() {
  if (g_loader.started) SetEvent(g_loader.started);
}

void QueueMissingThumbnails(HWND list, bool visiblePage, int after) {
  const int count = RowCount();
  if (!g_loader.thread || count <= 0) return;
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
