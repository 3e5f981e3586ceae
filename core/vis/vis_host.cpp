// The host's life, its two sections, the decoder threads' calls (the sample ring), the events
// it passes to the module, and the hand-over of module work to the interface thread.
#include "core/vis/vis_host.h"

#include <cstring>

#include "core/interface/artwork_service.h"
#include "core/interface/player_messages.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "core/vis/vis_refresh.h"
#include "core/window/main_window_protocol.h"
#include "mediaitem.h"

namespace {

constexpr WCHAR kMailboxClass[] = u"ZonbrelVisHost";
constexpr UINT kHandOverMessage = WM_USER + 1;

// The core's one host; a window word is too narrow for a pointer on every platform.
CVisHost* volatile g_mailboxHost = nullptr;

}  // namespace

LRESULT CALLBACK VisHostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The mailbox is the host's own: its class takes nothing from another program.
  if (message == kHandOverMessage) {
    if (CVisHost* host = g_mailboxHost) host->RunHandOver(static_cast<UINT>(wParam), lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

CVisHost::CVisHost(CPlayerCore* core) : core_(core) {
  spinLock_.Init(u"CSpinLock");
  if (CSettings* settings = GetSettings()) {
    visSpeed_ = settings->visSpeed ? static_cast<int>(settings->visSpeed) : 10;
    mode_ = savedMode_ = static_cast<int>(settings->visMode & ~0x10u);
    moduleView_ = (settings->visMode & 0x10) != 0;
    visCycle_ = static_cast<int>(settings->visCycle);
  }
  interfaceThread_ = GetCurrentThreadId();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = VisHostWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kMailboxClass;
  RegisterClassW(&wc);  // fails harmlessly when a host made it before
  mailbox_ = CreateWindowExW(0, kMailboxClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  if (mailbox_) g_mailboxHost = this;
}

CVisHost::~CVisHost() {
  StopRefresh();
  if (mailbox_) {
    if (g_mailboxHost == this) g_mailboxHost = nullptr;
    DestroyWindow(mailbox_);
  }
  DestroyOverlay();
  Lock(3);
  UnloadLocked();
  ring_.Free();
  DropSurface();
  if (artwork_) artwork_->Release();
  artwork_ = nullptr;
  if (artworkService_) artworkService_->Release();
  artworkService_ = nullptr;
  albumArt_.Drop();
  Unlock(3);
  spinLock_.Destroy();
}

void CVisHost::Lock(int mask) {
  if (mask & 1) ringSection_.Enter();
  if (mask & 2) moduleSection_.Enter();
}

void CVisHost::Unlock(int mask) {
  if (mask & 2) moduleSection_.Leave();
  if (mask & 1) ringSection_.Leave();
}

// Work with windows and module libraries belongs to the interface thread: from any other
// thread it is posted to the host's window there.
void CVisHost::HandOver(UINT what, LPARAM value) {
  if (GetCurrentThreadId() == interfaceThread_ || !mailbox_) {
    RunHandOver(what, value);
    return;
  }
  PostMessageW(mailbox_, kHandOverMessage, what, value);
}

void CVisHost::RunHandOver(UINT what, LPARAM value) {
  if (what == kHandOverUnload) {
    LoadModule(0);
  } else if (what == kHandOverReload) {
    const BOOL wasLoaded = module_ != nullptr;
    LoadModule(0);
    if (wasLoaded) LoadModule(1);
  } else if (what == kHandOverFollowCover) {
    coverFollowAsked_ = false;
    FollowSkinCover();
  } else if (what == kHandOverRestore) {
    if (moduleView_ && !module_ && !hidden_) LoadModule(1);
  } else if (what == kHandOverVideoStart) {
    StartVideo(reinterpret_cast<HWND>(value));
  } else if (what == kHandOverVideoEnd) {
    EndVideo();
  }
}

void CVisHost::Init(int maxLatencyMs, int sampleRate) {
  Lock(3);
  maxLatency_ = maxLatencyMs;
  sampleRate_ = sampleRate;
  bool made = false;
  if (PrepareSurface()) {
    if (CSettings* settings = GetSettings()) {
      visSpeed_ = settings->visSpeed ? static_cast<int>(settings->visSpeed) : 10;
      visCycle_ = static_cast<int>(settings->visCycle);
    }
    made = ring_.Allocate(visSpeed_, maxLatencyMs);
  }
  // The end of the last run unloaded the module: while its view is on, the new run brings it
  // back, or the view would stay empty from the first song's end on.
  const bool restore = made && moduleView_ && !module_ && !hidden_;
  Unlock(3);
  HWND window = core_ ? core_->GetMainWindow() : nullptr;
  if (made && window) PostMessageW(window, WM_ZB_PRIORITY_BOOST, 1, 1000 / visSpeed_);
  if (restore) HandOver(kHandOverRestore);
}

void CVisHost::Deinit() {
  Lock(3);
  ring_.Free();
  DropSurface();
  Unlock(3);
  if (HWND window = core_ ? core_->GetMainWindow() : nullptr) PostMessageW(window, WM_ZB_PRIORITY_BOOST, 0, 0);
  HandOver(kHandOverUnload);
}

void CVisHost::AddPCM(const void* samples, int bytes, int channels, int bitsPerSample, int timeStampMs) {
  CSectionLock hold(ringSection_);
  ring_.Feed(static_cast<const BYTE*>(samples), bytes, channels, bitsPerSample, sampleRate_, timeStampMs);
}

void CVisHost::SetInfo(int sampleRate, int channels) {
  Lock(3);
  channels_ = channels;
  const bool differs = module_ && module_ != nullptr &&
                       (module_->sampleRate != sampleRate || module_->channels != channels);
  sampleRate_ = sampleRate;
  Unlock(3);
  // The next load fills the new format in.
  if (differs) HandOver(kHandOverReload);
}

void CVisHost::ClearRing() {
  CSectionLock hold(ringSection_);
  ring_.Clear();
}

void CVisHost::SetArtwork(IMediaItem* item) {
  Lock(3);
  if (item) item->AddRef();
  if (artwork_) artwork_->Release();
  artwork_ = item;
  artInstance_ = -1;
  const bool albumArt = mode_ == 3;
  const RECT area = smallRect_;
  Unlock(3);
  HWND window = core_ ? core_->GetMainWindow() : nullptr;
  if (albumArt && window) InvalidateRect(window, &area, FALSE);
}

// The album-art view's pictures come from the artwork service a plug-in publishes; the hooks are
// asked outside the module section, since a hook may call back into the player.
void CVisHost::AskForArtworkService() {
  IArtworkService* service = nullptr;
  if (!core_ || core_->HandleMessage(PLAYER_MSG_QUERY_SERVICE, const_cast<GUID*>(&SERVICE_ARTWORK), sizeof(GUID),
                                     &service, sizeof service) < 0)
    service = nullptr;
  Lock(3);
  if (artworkService_) artworkService_->Release();
  artworkService_ = service;
  artInstance_ = -1;
  Unlock(3);
}

int CVisHost::Notify(UINT message, void* in, UINT inSize, void* out, UINT outSize) {
  int answer = 0;
  {
    CSectionLock hold(moduleSection_);
    if (module_ && (module_->flags & ZB_VIS_FLAG_HOST_CALLBACK) && module_->notify)
      answer = module_->notify(message, in, inSize, out, outSize);
    if (message == kNotifyArtworkChanged) artInstance_ = -1;
  }
  if (message == kNotifyStarted) AskForArtworkService();
  return answer;
}

void CVisHost::VisHostSetRect1(const RECT& rect) {
  Lock(3);
  const bool resized = rect.right - rect.left != smallRect_.right - smallRect_.left ||
                       rect.bottom - rect.top != smallRect_.bottom - smallRect_.top;
  smallRect_ = rect;
  // A surface of the old size would be stretched: make it anew for the area while a run lasts.
  if (resized && bitmap_) PrepareSurface();
  Unlock(3);
  MarkRefreshPainted();
}

// A module keeps its area only as its Init saw it: moved, it is made again there (true), while a
// video's record only takes the new place. Both sections are held.
bool CVisHost::ModuleAreaMoves(const RECT& area) {
  if (!module_ || EqualRect(&module_->drawRect, &area)) return false;
  if (!video_) return true;
  module_->drawRect = area;
  return false;
}

void CVisHost::SetLargeRect(const RECT& rect) {
  Lock(3);
  largeRect_ = rect;
  CSettings* settings = GetSettings();
  // Full screen does not follow the large area.
  const bool follow = !(settings && settings->visFullscreen) && ModuleAreaMoves(rect);
  Unlock(3);
  if (follow) HandOver(kHandOverReload);
  MarkRefreshPainted();
}

void CVisHost::FollowMainWindow() {
  Lock(3);
  CSettings* settings = GetSettings();
  const bool follow = module_ && settings && settings->visFullscreen && ModuleAreaMoves(FullScreenArea());
  Unlock(3);
  if (follow) HandOver(kHandOverReload);
}

void CVisHost::VisHostSetColors(const DWORD* table) {
  if (!table) return;
  Lock(3);
  std::memcpy(savedColours_, table, sizeof savedColours_);
  RestoreColors();
  Unlock(3);
  MarkRefreshPainted();
}

void CVisHost::Paint(int value, BOOL) {
  if (RefreshThreadId() == GetCurrentThreadId()) {
    Render(value);
  } else {
    MarkRefreshPainted();
  }
}
