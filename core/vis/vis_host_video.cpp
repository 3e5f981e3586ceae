// What a video-playing decoder asks of the host (the "Video" record keeps the large area for its
// picture), the view starting over after a stop, the skin hiding the view, and the skin painted
// behind a module that asks for it.
#include <cstring>

#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "core/vis/vis_host.h"
#include "core/window/main_window_neighbours.h"

namespace {

void NoConfig(VisModule*) {}
int VideoInit(VisModule* module) {
  module->userData = nullptr;
  return 0;
}
int NoRender(VisModule*) { return 0; }
void NoQuit(VisModule*) {}

// The record a video decoder plays under: the overlay flag gives it the overlay window over the
// large area, while Init only clears userData and Render and Quit do nothing.
VisModule MakeVideoRecord() {
  VisModule record = {};
  record.description = u"Video";
  record.flags = ZB_VIS_FLAG_OVERLAY;
  record.latencyMs = record.delayMs = 25;
  record.sampleRate = 0;
  record.channels = 2;
  record.Config = NoConfig;
  record.Init = VideoInit;
  record.Render = NoRender;
  record.Quit = NoQuit;
  return record;
}

}  // namespace

// FindModule hands out this one record while video_ is set, and LoadModule keeps it loaded across
// reloads.
VisModule g_visVideoRecord = MakeVideoRecord();

DWORD CVisHost::OnDecoderStatus(UINT code, void* in, UINT inSize, void* out, UINT outSize) {
  return static_cast<DWORD>(VideoRequest(code, in, inSize, out, outSize));
}

// Codes 0 and 1 go through HandOver rather than running here; 2 gives the large area and 3 the
// full-screen area. A buffer of the wrong size is left untouched but still answers 1, and any
// other code answers 0.
int CVisHost::VideoRequest(UINT code, void* window, UINT windowSize, void* rect, UINT rectSize) {
  switch (code) {
    case 0: {
      // A window argument of the wrong size starts the video with a null window, so StartVideo
      // skips the z-order step.
      HWND video = window && windowSize == sizeof(HWND) ? *static_cast<HWND*>(window) : nullptr;
      HandOver(kHandOverVideoStart, reinterpret_cast<LPARAM>(video));
      return 1;
    }
    case 1:
      HandOver(kHandOverVideoEnd);
      return 1;
    case 2:
    case 3:
      if (rect && rectSize == sizeof(RECT)) {
        Lock(3);
        *static_cast<RECT*>(rect) = code == 2 ? largeRect_ : FullScreenArea();
        Unlock(3);
      }
      return 1;
    default:
      return 0;
  }
}

void CVisHost::StartVideo(HWND video) {
  if (!video_) {
    // Remembers whether a module view was showing, so that EndVideo can bring it back.
    viewWasOn_ = moduleView_ && module_ != nullptr;
    if (module_) LoadModule(0);
    moduleView_ = TRUE;
    video_ = TRUE;
    LoadModule(1);
  }
  // The video's own window goes behind the overlay, which keeps the module's input.
  if (video) SetWindowPos(video, overlay_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CVisHost::EndVideo() {
  if (!video_) return;
  // The video record is unloaded while video_ is still set. video_ is cleared before
  // LoadModule(1), since FindModule returns the video record for as long as it is set.
  LoadModule(0);
  InvalidateAreas();
  video_ = FALSE;
  moduleView_ = FALSE;
  if (viewWasOn_) {
    moduleView_ = TRUE;
    LoadModule(1);
    // If the named module fails to load, the view is turned off rather than left on with nothing
    // in it.
    if (!module_) moduleView_ = FALSE;
  }
  viewWasOn_ = FALSE;
}

void CVisHost::InvalidateAreas() {
  HWND window = core_ ? core_->GetMainWindow() : nullptr;
  if (!window) return;
  CSettings* settings = GetSettings();
  if (settings && settings->visFullscreen) {
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  InvalidateRect(window, &smallRect_, FALSE);
  InvalidateRect(window, &largeRect_, FALSE);
}

void CVisHost::Reset(BOOL destroyOverlay) {
  if (destroyOverlay) {
    ShowNotificationBubble(1);
    DestroyOverlay();
    Lock(3);
    // With this cleared, the next load of the same library does not get restart bit 1.
    lastLibrary_ = nullptr;
    Unlock(3);
  }
  Lock(3);
  const bool idle = !ring_.Exists() && !module_;
  if (idle && mode_ == 3) artInstance_ = -1;
  Unlock(3);
  if (idle) {
    InvalidateAreas();
  } else {
    Deinit();
  }
}

// The skin is painted shifted by the area's corner: with the area at (10,40), the viewport origin
// becomes (-10,-40), so the skin's point (10,40) lands at the dc's (0,0). The overlay's real place
// wins over drawRect.
void CVisHost::PaintBackground(HDC dc) {
  if (!dc) return;
  CSectionLock hold(moduleSection_);
  RECT area = module_ ? module_->drawRect : largeRect_;
  HWND window = core_ ? core_->GetMainWindow() : nullptr;
  if (overlay_ && window) {
    GetWindowRect(overlay_, &area);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
  }
  POINT old = {};
  SetViewportOrgEx(dc, -area.left, -area.top, &old);
  if (core_) core_->SendUiCommand(kUiCommandPaintSkin, dc);
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
  artInstance_ = -1;
}

void CVisHost::VisHostApplySkin(BOOL hidden) {
  // Normalised so that any nonzero value compares equal to TRUE against hidden_.
  hidden = hidden ? TRUE : FALSE;
  Lock(3);
  const BOOL was = hidden_;
  const bool running = ring_.Exists();
  hidden_ = hidden;
  Unlock(3);
  if (hidden == was) return;
  if (hidden) {
    if (!running) return;
    loadedBeforeHide_ = module_ != nullptr;
    LoadModule(0);
    Lock(3);
    DropSurface();
    Unlock(3);
    return;
  }
  Lock(3);
  if (ring_.Exists() && !bitmap_) PrepareSurface();
  Unlock(3);
  if (loadedBeforeHide_) LoadModule(1);
  loadedBeforeHide_ = FALSE;
}
