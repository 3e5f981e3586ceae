// The two workers of playlist bindings: the saver, which writes a playlist bound to a file back
// to it a little after each change (and once more when it goes), and the duplicator pair, which
// keeps a playlist bound to the Local Content key equal to the Local Content list until someone
// else edits the copy.
#include "local_content.h"
#include "playlist.h"
#include "playlist_list_window.h"
#include "playlist_neighbours.h"
#include "worker_window.h"

namespace {

constexpr WCHAR kSaverClass[] = u"ZonbrelPlayListSaver";
constexpr WCHAR kDuplicatorClass[] = u"ZonbrelPlayListDuplicator";
constexpr UINT_PTR kSaveSoon = 1, kSaveLater = 2;
constexpr UINT kSoonMs = 1000, kLaterMs = 5000;

LONG g_duplicatorHold = 0;

// One saver per bound playlist.
struct Saver {
  HWND window;
  CPlaylist* playlist;
  DWORD options;
  std::u16string path;
  bool dirty = false;
  bool pending = false;  // a timer is set: a change not yet written

  void Arm(UINT_PTR timer, UINT ms, bool changed) {
    SetTimer(window, timer, ms, nullptr);
    pending = true;
    dirty = changed;
  }
  void Close() { PostMessageW(window, PLM_WORKERCLOSE, 0, 0); }
  // Writes the list now; false when the file could not be written.
  bool Save() {
    pending = false;
    return path.empty() || playlist->SaveFile(path.c_str()) != 0;
  }
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case PLM_RESET:
      case PLM_REMOVED:
      case PLM_ITEMCHANGED:
      case PLM_MOVED:
        if ((options & 0x10) || (message == PLM_RESET && (options & 0x8))) {
          Close();
        } else {
          Arm(kSaveSoon, kSoonMs, true);
        }
        return 0;
      case PLM_ITEMREPLACED:
        Arm(kSaveLater, kLaterMs, true);
        return 0;
      case PLM_ITEMINFO:
        // A title or length learnt: worth writing, not worth closing over when it cannot be.
        Arm(kSaveLater, kLaterMs, false);
        return 0;
      case WM_TIMER: {
        if (wParam != kSaveSoon && wParam != kSaveLater) return 0;
        KillTimer(window, wParam);
        const bool wasDirty = dirty;
        dirty = false;
        if (!Save() && wasDirty) Close();
        return 0;
      }
      case PLM_FILENAME: {
        if (dirty || pending) Save();
        dirty = false;
        KillTimer(window, kSaveSoon);
        KillTimer(window, kSaveLater);
        const std::u16string& bound = playlist->GetFileName();
        if (!bound.empty() && !IsLocalContentKey(bound.c_str())) path = bound;
        return 0;
      }
      case PLM_FINDWORKER:
        if (wParam == LCWORKER_SAVER && lParam) *reinterpret_cast<HWND*>(lParam) = window;
        return wParam == LCWORKER_SAVER ? 1 : 0;
      case PLM_WORKERCLOSE:
        playlist->RemoveView(window);
        if (_wcsicmp(playlist->GetFileName().c_str(), path.c_str()) == 0) playlist->SetFileName(nullptr);
        DestroyWindow(window);
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  ~Saver() {
    if (dirty || pending) Save();
  }
};

// One side of the duplicator pair: the source side copies, the target side watches for edits.
struct Duplicator {
  HWND window;
  CPlaylist* own;
  CPlaylist* source;
  CPlaylist* target;
  bool isSource;

  struct Hold {
    Hold() { ++g_duplicatorHold; }
    ~Hold() { --g_duplicatorHold; }
  };

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return isSource ? OnSource(message, wParam, lParam) : OnTarget(message, wParam, lParam);
  }

  LRESULT OnSource(UINT message, WPARAM wParam, LPARAM lParam) {
    Hold hold;
    switch (message) {
      case PLM_START:
        target->Notify(PLM_BATCH, 0, 0);
        for (int i = 0; i < source->GetCount(); ++i) target->InsertItem(source->GetItemPath(i).c_str(), -1, nullptr, -2);
        target->Notify(PLM_BATCH, 1, 0);
        return 0;
      case PLM_RESET:
        target->Clear();
        return 0;
      case PLM_REMOVED:
        target->RemoveItem(static_cast<int>(wParam));
        return 0;
      case PLM_ITEMCHANGED:
        target->InsertItem(source->GetItemPath(static_cast<int>(lParam)).c_str(), static_cast<int>(wParam), nullptr, -2);
        return 0;
      case PLM_MOVED: {
        LONG from, to;
        BOOL shift;
        CrackPlaylistMove(wParam, lParam, &from, &to, &shift);
        target->MoveItems(from, to, shift);
        return 0;
      }
      case PLM_BATCH:
        target->Notify(PLM_BATCH, wParam, lParam);
        return 0;
      default:
        return Common(message, wParam, lParam);
    }
  }

  LRESULT OnTarget(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case PLM_RESET:
      case PLM_REMOVED:
      case PLM_ITEMCHANGED:
      case PLM_MOVED:
        // An edit by someone else: the copy is the user's own list from now on.
        if (g_duplicatorHold == 0) PostMessageW(window, PLM_WORKERCLOSE, 0, 0);
        return 0;
      default:
        return Common(message, wParam, lParam);
    }
  }

  LRESULT Common(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case PLM_FINDWORKER:
        if (wParam == LCWORKER_DUPLICATOR && lParam) *reinterpret_cast<HWND*>(lParam) = window;
        return wParam == LCWORKER_DUPLICATOR ? 1 : 0;
      case PLM_FINDDUPLICATOR: {
        auto* partner = reinterpret_cast<CPlaylist*>(wParam);
        if (partner != (isSource ? target : source) || !lParam) return 0;
        *reinterpret_cast<HWND*>(lParam) = window;
        return 1;
      }
      case PLM_WORKERCLOSE: {
        // Both sides go; then the copy's binding to the Local Content key ends.
        CPlaylist* copy = target;
        HWND partner = nullptr;
        CPlaylist* partnerList = isSource ? target : source;
        partnerList->Notify(PLM_FINDDUPLICATOR, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&partner));
        if (partner) {
          partnerList->RemoveView(partner);
          DestroyWindow(partner);
        }
        own->RemoveView(window);
        DestroyWindow(window);  // frees this state
        if (IsLocalContentKey(copy->GetFileName().c_str())) copy->SetFileName(nullptr);
        return 0;
      }
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }
};

HWND MakeWorker(LPCWSTR className, void* state) {
  HWND window = CreateWindowW(className, u"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window) SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(state));
  return window;
}

}  // namespace

HWND CreatePlaylistSaver(CPlaylist* playlist, LPCWSTR path, DWORD options) {
  if (!playlist || !path || !*path || !RegisterWorkerClass(kSaverClass, WorkerWindowProc<Saver>)) return nullptr;
  UsePlaylistWindowViews();
  auto* saver = new Saver{nullptr, playlist, options, path};
  HWND window = MakeWorker(kSaverClass, saver);
  if (!window) {
    delete saver;
    return nullptr;
  }
  saver->window = window;
  playlist->AddView(window);
  SendMessageW(window, PLM_START, 0, 0);
  return window;
}

BOOL CreatePlaylistDuplicator(CPlaylist* source, CPlaylist* target) {
  if (!source || !target || !RegisterWorkerClass(kDuplicatorClass, WorkerWindowProc<Duplicator>)) return FALSE;
  UsePlaylistWindowViews();
  auto* targetSide = new Duplicator{nullptr, target, source, target, false};
  HWND targetWindow = MakeWorker(kDuplicatorClass, targetSide);
  if (!targetWindow) {
    delete targetSide;
    return FALSE;
  }
  targetSide->window = targetWindow;
  auto* sourceSide = new Duplicator{nullptr, source, source, target, true};
  HWND sourceWindow = MakeWorker(kDuplicatorClass, sourceSide);
  if (!sourceWindow) {
    delete sourceSide;
    DestroyWindow(targetWindow);
    return FALSE;
  }
  sourceSide->window = sourceWindow;
  target->AddView(targetWindow);
  source->AddView(sourceWindow);
  SendMessageW(targetWindow, PLM_START, 0, 0);
  SendMessageW(sourceWindow, PLM_START, 0, 0);
  return TRUE;
}

void CloseBindingWorkers(CPlaylist* playlist, DWORD kind) {
  if (!playlist) return;
  for (int guard = 0; guard < 64; ++guard) {
    HWND worker = nullptr, partner = nullptr;
    // Asked window by window: the workers are windows whatever carries the list's other notices.
    const std::vector<HWND> views = playlist->GetViews();
    for (HWND view : views)
      if (!worker && IsWindow(view)) SendMessageW(view, PLM_FINDWORKER, kind, reinterpret_cast<LPARAM>(&worker));
    if (kind == LCWORKER_DUPLICATOR) {
      if (CPlaylist* localContent = GetLocalContentPlaylist())
        localContent->Notify(PLM_FINDDUPLICATOR, reinterpret_cast<WPARAM>(playlist), reinterpret_cast<LPARAM>(&partner));
      if (partner) {
        if (CPlaylist* localContent = GetLocalContentPlaylist()) localContent->RemoveView(partner);
        DestroyWindow(partner);
      }
    }
    if (worker) {
      playlist->RemoveView(worker);
      DestroyWindow(worker);
    }
    if (!worker && !partner) return;
  }
}
