// The album-art view's Render: the first frame after Init fetches the entry's image on a worker
// while the frames go on (the clock keeps moving), later frames fetch the next entry's image
// ahead once the item is well under way, and every frame draws what is due.
#include <algorithm>
#include <cstring>

#include "core/interface/player_messages.h"
#include "mediaitem.h"
#include "plugins/vis/albumart/album_art_layout.h"
#include "plugins/vis/albumart/album_art_view.h"
#include "plugins/vis/albumart/art_lookup.h"

namespace {

constexpr DWORD kWaitStepMs = 100;

struct FetchJob {
  VisModule* module;
  AlbumArtView* view;
  RECT area;
};

DWORD WINAPI FetchCurrent(void* argument) {
  auto* job = static_cast<FetchJob*>(argument);
  AlbumArtView& view = *job->view;
  view.fetched = FetchAlbumArt(job->module, view, job->module->artwork, job->area, false, &view.watched, &view.leftLookup);
  return 0;
}

// The next entry's image, with its path and reflection, for when the host opens that entry.
DWORD WINAPI FetchNext(void* argument) {
  auto* job = static_cast<FetchJob*>(argument);
  VisModule* module = job->module;
  AlbumArtView& view = *job->view;
  WCHAR path[259] = {};
  module->playerCallback(PLAYER_MSG_PEEK_PLAYLIST_PATH, nullptr, 0, path, sizeof path);
  path[258] = 0;
  // The library's item for the path: the player's message for objects takes items, not texts.
  IMediaItem* item = nullptr;
  if (path[0])
    module->playerCallback(PLAYER_MSG_GET_ITEM_BY_PATH, path, static_cast<UINT>((wcslen(path) + 1) * sizeof(WCHAR)),
                           &item, sizeof item);
  HBITMAP image = FetchAlbumArt(module, view, item, job->area, true, nullptr, nullptr);
  if (item) item->Release();
  if (!image) return 0;
  BITMAP current = {};
  const bool sized = view.current && GetObjectW(view.current, sizeof current, &current);
  HDC screen = GetDC(nullptr);
  const AlbumArtLayout layout = LayOutAlbumArt(AlbumArtDrawArea(module, view), sized ? current.bmWidth : 0,
                                               sized ? std::abs(current.bmHeight) : 0, AlbumArtPanelOn(module, view),
                                               AlbumArtLineHeight(screen));
  ReleaseDC(nullptr, screen);
  if (!RectEmpty(layout.strip)) view.prefetchedReflection = MakeReflection(module, view, image, layout.image, layout.strip);
  std::memcpy(view.prefetchedPath, path, sizeof path);
  view.prefetchedPath[258] = 0;
  view.prefetched = image;
  return 0;
}

// Runs `work` on a worker at this thread's priority and draws frames while it lasts, the
// position moved on by the time waited so that the clock keeps going.
void RunWhileDrawing(VisModule* module, LPTHREAD_START_ROUTINE work, FetchJob* job) {
  HANDLE thread = CreateThread(nullptr, 0, work, job, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    work(job);
    return;
  }
  SetThreadPriority(thread, GetThreadPriority(GetCurrentThread()));
  ResumeThread(thread);
  const DWORD start = GetTickCount();
  const int position = module->position;
  while (WaitForSingleObject(thread, kWaitStepMs) == WAIT_TIMEOUT) {
    if (position != 0) module->position = position + static_cast<int>(GetTickCount() - start);
    DrawAlbumArtFrame(module);
  }
  CloseHandle(thread);
}

RECT ImageAreaOf(VisModule* module, const AlbumArtView& view) {
  return LayOutAlbumArt(AlbumArtDrawArea(module, view), 0, 0, AlbumArtPanelOn(module, view), 0).imageArea;
}

}  // namespace

int AlbumArtRender(VisModule* module) {
  AlbumArtView& view = TheAlbumArtView();
  if (!view.started) {
    FetchJob job{module, &view, ImageAreaOf(module, view)};
    if (!view.current) view.current = MakeTextBitmap(module, u"Loading...", job.area);
    if (view.current) {
      RunWhileDrawing(module, FetchCurrent, &job);
    } else {
      FetchCurrent(&job);
    }
    DropBitmap(view.current);
    DropBitmap(view.reflection);
    view.current = view.fetched;
    view.fetched = nullptr;
    ResetAlbumArtTrackers();
    if (view.leftLookup) {
      delete view.lookup;
      view.lookup = view.leftLookup;
      view.leftLookup = nullptr;
    }
    view.result = view.current ? 0 : -1;
    view.started = 1;
  }
  const DWORD position = static_cast<DWORD>(module->position), length = static_cast<DWORD>(module->length);
  if (!view.prefetched && !view.prefetchTried && AlbumArtPrefetchDue(position, length)) view.prefetchWanted = true;
  if (view.prefetchWanted && TheAlbumArtTrackers().frames > 0 && !view.prefetched && module->playerCallback) {
    view.prefetchWanted = false;
    view.prefetchTried = true;
    FetchJob job{module, &view, ImageAreaOf(module, view)};
    RunWhileDrawing(module, FetchNext, &job);
  }
  DrawAlbumArtFrame(module);
  return view.result;
}
