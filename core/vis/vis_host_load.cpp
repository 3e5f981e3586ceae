// Loading the module the settings name: finding it in its already loaded library, filling its
// record by its flags, Init with a device context, and telling the core and the main window
// whether the view is on. Also the player state bits and the values the control message reads.
#include <zbproc.h>

#include <cstring>

#include "core/modules/bound_system_functions.h"
#include "core/modules/plugin_scan.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "core/vis/vis_host.h"
#include "core/window/main_window_protocol.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_state.h"
#include "mediaitem.h"

extern VisModule g_visVideoRecord;

namespace {

BOOL IsOverlayFlags(WORD flags) { return (flags & ZB_VIS_FLAG_OVERLAY) == ZB_VIS_FLAG_OVERLAY; }

}  // namespace

// With the overlay window the module draws into it, its origin moved so that the module keeps
// the main window's coordinates; otherwise, or while it yields to a panel of the skin (the
// overlay waits hidden then), into the main window itself, where the panel shows left out.
int CVisHost::CallWithDc(HWND window, VisModule* module, int (*call)(VisModule*)) {
  const bool yields = ModuleYieldsToSkin(module->drawRect);
  HWND target = overlay_ && !yields ? overlay_ : window;
  HDC dc = target ? GetDC(target) : nullptr;
  if (dc && target == overlay_) SetViewportOrgEx(dc, -module->drawRect.left, -module->drawRect.top, nullptr);
  if (yields) ClipOutSkinCover(dc, module->drawRect);
  module->hdc = dc;
  const int answer = call ? call(module) : 0;
  if (dc) ReleaseDC(target, dc);
  module->hdc = nullptr;
  return answer;
}

VisModule* CVisHost::FindModule(HINSTANCE* library) {
  *library = nullptr;
  if (video_) {
    *library = core_ ? core_->GetInstance() : GetModuleHandleW(nullptr);
    return &g_visVideoRecord;
  }
  CSettings* settings = GetSettings();
  if (!settings || !core_) return nullptr;
  std::u16string path = ProgramFolderOf(core_->GetInstance()) + u"\\" + settings->PluginFile;
  if (path.back() == u'\\' || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  // Only a library the core's scan kept: the host loads nothing new.
  HINSTANCE handle = GetModuleHandleW(path.c_str());
  if (!handle) return nullptr;
  auto get = ProcAs<ZonbrelGetLibraryFn>(GetProcAddressW(handle, u"ZonbrelGetLibrary"));
  VisLibrary* header = get ? get() : nullptr;
  if (!header || (header->version != VIS_LIBRARY_VERSION_2 && header->version != VIS_LIBRARY_VERSION_3) ||
      !header->getModule)
    return nullptr;
  VisModule* module = header->getModule(static_cast<int>(settings->PluginIndex));
  if (module && header->version == VIS_LIBRARY_VERSION_2) module->flags = 0;
  if (module) *library = handle;
  return module;
}

DWORD CVisHost::PlayerState(BOOL fresh, DWORD previous) {
  CSettings* settings = GetSettings();
  DWORD bits = 0;
  if (core_) {
    if (core_->GetRepeat()) bits |= VIS_STATE_REPEAT;
    if (core_->GetShuffle()) bits |= VIS_STATE_SHUFFLE;
    if (core_->IsPlaying() && core_->IsPaused()) bits |= VIS_STATE_PAUSED;
    if (core_->IsEqOn()) bits |= VIS_STATE_EQ_ON;
    if (core_->IsMuted()) bits |= VIS_STATE_MUTED;
    if (core_->IsPlaying()) bits |= VIS_STATE_OPEN;
    int volume = core_->GetVolume();
    volume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
    bits |= static_cast<DWORD>(volume) << VIS_STATE_VOLUME_SHIFT;
  }
  if (settings && settings->autoResume) bits |= VIS_STATE_AUTO_RESUME;
  if (fresh ? settings && settings->visFullscreen : (previous & VIS_STATE_FULLSCREEN)) bits |= VIS_STATE_FULLSCREEN;
  return bits;
}

// The fields a module asked for that change while it plays.
void CVisHost::RefreshFrameFields(VisModule* module) {
  if (!core_) return;
  if (module->flags & ZB_VIS_FLAG_POSITION) {
    module->position = core_->IsPlaying() ? core_->GetOutputTime() : 0;
    module->length = core_->IsPlaying() ? core_->GetLength() : 0;
  }
  if (module->flags & ZB_VIS_FLAG_PLAYLIST) {
    module->playlistIndex = core_->GetCurrentIndex();
    module->playlistCount = core_->GetItemCount();
  }
  if (module->flags & ZB_VIS_FLAG_PLAYER_STATE) module->playerState = PlayerState(FALSE, module->playerState);
}

void CVisHost::FillModule(VisModule* module) {
  const WORD flags = module->flags;
  if (flags & ZB_VIS_FLAG_HOST_CALLBACK) module->playerCallback = ::PlayerCallback;
  if (flags & ZB_VIS_FLAG_SHARED_TEXT) module->sharedText = MainWindow().title;
  if (flags & ZB_VIS_FLAG_CURRENT_PATH) {
    const std::u16string current = core_ ? core_->GetCurrentPath() : std::u16string();
    const size_t n = current.size() < 4095 ? current.size() : 4095;
    std::memcpy(path_, current.data(), n * sizeof(WCHAR));
    path_[n] = 0;
    module->currentPath = path_;
  }
  RefreshFrameFields(module);
  if (flags & ZB_VIS_FLAG_PLAYER_STATE) module->playerState = PlayerState(TRUE, 0);
  if (flags & ZB_VIS_FLAG_RESTART_BITS) module->restartBits = 0;
  if (flags & ZB_VIS_FLAG_ARTWORK) {
    if (artwork_) artwork_->AddRef();
    module->artwork = artwork_;
  }
  HWND window = core_ ? core_->GetMainWindow() : nullptr;
  module->hwndParent = window;
  module->hDllInstance = library_;
  module->hdc = nullptr;
  module->sampleRate = sampleRate_;
  module->channels = static_cast<WORD>(channels_);
  module->colours = colours_;
  CSettings* settings = GetSettings();
  module->drawRect = settings && settings->visFullscreen ? FullScreenArea() : largeRect_;
  if (flags & ZB_VIS_FLAG_SCREEN_RECT) {
    module->screenRect = module->drawRect;
    if (window) MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&module->screenRect), 2);
  }
}

// The main window's client area; unless the module is forced over the whole screen (the bars are
// hidden then), the shell's task bar above and the window's menu bar below stay in view.
RECT CVisHost::FullScreenArea() {
  RECT area = largeRect_;
  HWND window = core_ ? core_->GetMainWindow() : nullptr;
  if (!window) return area;
  GetClientRect(window, &area);
  CSettings* settings = GetSettings();
  if (settings && settings->visForceFullscreen) return area;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HWND taskBar = FindWindowW(u"HHTaskBar", nullptr);
  RECT bar{};
  if (taskBar && IsWindowVisible(taskBar) && GetWindowRect(taskBar, &bar) && origin.y + area.top < bar.bottom) {
    // Only a bar that shows: a window over it whole leaves its room to the module.
    HDC dc = GetDC(taskBar);
    RECT own{0, 0, bar.right - bar.left, bar.bottom - bar.top};
    const bool shown = dc && RectVisible(dc, &own);
    if (dc) ReleaseDC(taskBar, dc);
    if (shown) area.top += bar.bottom - (origin.y + area.top);
  }
  HWND menuBar = BoundSHFindMenuBar(window);
  if (menuBar && IsWindowVisible(menuBar) && GetWindowRect(menuBar, &bar) && origin.y + area.bottom > bar.top)
    area.bottom -= origin.y + area.bottom - bar.top;
  if (area.bottom < area.top) area.bottom = area.top;
  return area;
}

void CVisHost::UnloadLocked() {
  if (!module_) return;
  if (module_->Quit) module_->Quit(module_);
  if ((module_->flags & ZB_VIS_FLAG_ARTWORK) && module_->artwork) {
    module_->artwork->Release();
    module_->artwork = nullptr;
  }
  module_ = nullptr;
  library_ = nullptr;
}

void CVisHost::LoadModule(int on) {
  HWND window = core_ ? core_->GetMainWindow() : nullptr;
  Lock(3);
  RestoreColors();
  // A video keeps its own record across loads; anything else goes first.
  if (!on || !(video_ && module_ == &g_visVideoRecord)) UnloadLocked();
  if (on) {
    // A forced full-screen module hides the taskbar and the menu bar first.
    CSettings* settings = GetSettings();
    if (settings && settings->visForceFullscreen && settings->visFullscreen) ShowNotificationBubble(0x184);
    HINSTANCE library = nullptr;
    module_ = FindModule(&library);
    if (module_) {
      library_ = library;
      FillModule(module_);
      module_->hwndParent = nullptr;
      if (CallWithDc(window, module_, module_->Init) < 0) {
        if ((module_->flags & ZB_VIS_FLAG_ARTWORK) && module_->artwork) {
          module_->artwork->Release();
          module_->artwork = nullptr;
        }
        module_ = nullptr;
        library_ = nullptr;
      } else {
        module_->hwndParent = window;
        if (settings && settings->visPersistence) PlaceOverlay(module_->drawRect);
        if ((module_->flags & ZB_VIS_FLAG_RESTART_BITS) && library == lastLibrary_) module_->restartBits |= 1;
        lastLibrary_ = library;
      }
    }
  }
  const BOOL loaded = module_ != nullptr;
  Unlock(3);
  // Without a module the overlay holds only its last picture: it must not stay over the skin.
  if (!loaded) HideOverlay();
  if (core_) core_->ToggleVisualization(loaded, 0);
  if (window) PostMessageW(window, WM_ZB_VIS_FULLSCREEN, loaded ? 1 : 0, 0);
}

// The module is loaded and unloaded on the interface thread, where the bars are shown: it is read
// there without the lock that the refresh thread holds while it renders.
BOOL CVisHost::CoversTheBars() const {
  const CSettings* settings = GetSettings();
  return module_ && settings && settings->visForceFullscreen && settings->visFullscreen;
}

BOOL CVisHost::IsOverlay() {
  CSettings* settings = GetSettings();
  WORD flags = 0;
  if (module_) {
    flags = module_->flags;
  } else {
    HINSTANCE library = nullptr;
    if (VisModule* named = FindModule(&library)) flags = named->flags;
  }
  if (!IsOverlayFlags(flags) || (settings && settings->visFullscreen)) return FALSE;
  RECT overlap;
  return !IntersectRect(&overlap, &smallRect_, &largeRect_);
}

void CVisHost::SwitchPlugin() {
  const BOOL wasLoaded = module_ != nullptr;
  LoadModule(0);
  if (wasLoaded || moduleView_) LoadModule(1);
  if (module_) SetInfo(sampleRate_, channels_);
}

int CVisHost::GetValue(int which) {
  switch (which) {
    case 0: return mode_;
    case 1: return moduleView_ ? 1 : 0;
    case 2: return module_ ? 1 : 0;
    default: return 0;
  }
}

void CVisHost::ToggleFullscreen() {
  CSettings* settings = GetSettings();
  if (!settings) return;
  settings->visFullscreen = settings->visFullscreen ? 0 : 1;
  LoadModule(0);
  LoadModule(1);
}
