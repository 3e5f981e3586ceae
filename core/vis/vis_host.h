// The visualisation host as the core reaches it: it loads one visualisation module at a time,
// fills its record by the module's flags, keeps the ring of sample snapshots the decoder
// threads feed, renders the module and the built-in spectrum and oscilloscope view on the
// refresh thread, and steps the view modes. Loading and unloading happen on the interface
// thread only; a decoder thread that needs one hands it over through the host's own window.
#pragma once
#include <windows.h>

#include <atomic>

#include "core/common/critical_section.h"
#include "core/interface/vis_module.h"
#include "core/vis/vis_draw.h"
#include "core/vis/vis_host_album_art.h"
#include "core/vis/vis_sample_ring.h"
#include "settingsui/spin_lock.h"

class CPlayerCore;
struct IArtworkService;
struct IMediaItem;

class CVisHost {
 public:
  explicit CVisHost(CPlayerCore* core);
  ~CVisHost();
  CVisHost(const CVisHost&) = delete;
  CVisHost& operator=(const CVisHost&) = delete;

  // Bit 0 the ring section, bit 1 the module section; taken in that order, left in reverse.
  void Lock(int mask);
  void Unlock(int mask);

  // ---- Decoder threads (host callbacks) ----
  void Init(int maxLatencyMs, int sampleRate);
  void Deinit();
  void AddPCM(const void* samples, int bytes, int channels, int bitsPerSample, int timeStampMs);
  void SetInfo(int sampleRate, int channels);
  // Decoder status 0 to 3: a video-playing decoder's requests (see VideoRequest).
  DWORD OnDecoderStatus(UINT code, void* in, UINT inSize, void* out, UINT outSize);
  // 0 video starts (in: its window), 1 it ends, 2 the large area, 3 the full-screen area (both
  // into a RECT). 1 for those codes, 0 for any other. Starting and ending load and unload modules,
  // so from a decoder thread they are handed to the interface thread.
  int VideoRequest(UINT code, void* window, UINT windowSize, void* rect, UINT rectSize);

  // ---- Interface thread ----
  // on 1 loads the module the settings name (or keeps none), 0 unloads it.
  void LoadModule(int on);
  BOOL IsOverlay();
  // Steps the view mode: request -1, 1 or any other value.
  void CycleMode(int request);
  void ToggleFullscreen();
  void ToggleMode() { ToggleFullscreen(); }
  // The user leaves the full-screen view (a tap on it, Back): the view steps on as the skin's
  // visualisation button steps it from there, so the settings and the run's view agree again.
  void LeaveFullscreen();
  // After a stop: the view starts over (Reset), with the overlay window gone when `mode` is set.
  void RecreateWindow(int mode) { Reset(mode != 0); }
  // Drops the overlay window (with destroyOverlay) and either repaints the empty areas or, while a
  // ring or a module is left, ends the run as Deinit does.
  void Reset(BOOL destroyOverlay);
  // Paints the skin behind a module's area into `dc`, the area's top-left at (0, 0).
  void PaintBackground(HDC dc);
  // The skin hides (or shows again) the view: a hidden view drops its module and surface while a
  // run lasts and takes them back when shown.
  void VisHostApplySkin(BOOL hidden);
  // One step of the colours' slow turn while a module is shown; RestoreColors puts the skin's back.
  void CycleColors();
  void RestoreColors();
  // The settings name another library: the module is dropped and the view opened again.
  void SwitchPlugin();
  // 0 the built-in mode, 1 the module-view flag, 2 whether a module is loaded.
  int GetValue(int which);
  // Whether a module is shown over the whole screen with the shell's bars hidden for it ("force
  // full screen"): nothing may show the bars again while it is.
  BOOL CoversTheBars() const;
  void ClearRing();
  // The open item jumps: the snapshots no longer follow it.
  void OnSeek() { ClearRing(); }
  // The item now open, whose artwork the album-art view shows and modules that ask for it get.
  void SetArtwork(IMediaItem* item);
  // The paint step: on the refresh thread it renders a frame; from any other thread it only
  // marks the next frame as one that must draw again.
  void Paint(int value, BOOL flag);
  // One frame: the module's and the built-in view's. Runs on the refresh thread.
  void Render(int redraw);
  int Notify(UINT message, void* in, UINT inSize, void* out, UINT outSize);
  // Where the skin puts the small and the large view, and its 24 colours. The next frame draws
  // with them; a changed small area makes the surface again.
  void VisHostSetRect1(const RECT& rect);
  void SetLargeRect(const RECT& rect);
  // The main window has been placed anew (a new skin moved it below the task bar or up to the
  // top): a module that fills the screen is made again in the area worked out from there.
  void FollowMainWindow();
  void VisHostSetColors(const DWORD* table);

  // What a module and the view see, for the core's player state and the tests.
  VisModule* CurrentModule() const { return module_; }
  int BuiltInMode() const { return mode_; }
  BOOL ModuleView() const { return moduleView_; }
  CVisSampleRing& Ring() { return ring_; }
  const signed char* SampleBuffer() const { return buffer_; }
  HBITMAP Surface() const { return bitmap_; }
  BOOL VideoFlag() const { return video_; }
  BOOL Hidden() const { return hidden_; }
  HWND Overlay() const { return overlay_; }
  const COLORREF* Colours() const { return colours_; }
  IArtworkService* ArtworkService() const { return artworkService_; }
  HGDIOBJ AlbumArtPicture() const { return albumArt_.Picture(); }
  DWORD PlayerState(BOOL fresh, DWORD previous);

 private:
  enum : UINT {
    kHandOverUnload = 1,
    kHandOverReload,
    kHandOverVideoStart,
    kHandOverVideoEnd,
    kHandOverRestore,
    kHandOverFollowCover
  };
  static constexpr int kUiCommandPaintSkin = 9;
  static constexpr UINT kNotifyArtworkChanged = 0x200A;
  static constexpr UINT kNotifyStarted = 0x2005;  // the player's start-up is done: services exist
  void AskForArtworkService();
  friend LRESULT CALLBACK VisHostWindowProc(HWND, UINT, WPARAM, LPARAM);
  void UnloadLocked();
  // A module function called with a device context of `window` that lives only for the call.
  int CallWithDc(HWND window, VisModule* module, int (*call)(VisModule*));
  VisModule* FindModule(HINSTANCE* library);
  void FillModule(VisModule* module);
  void RefreshFrameFields(VisModule* module);
  RECT FullScreenArea();
  bool ModuleAreaMoves(const RECT& area);
  bool PrepareSurface();
  void DropSurface();
  void DrawBuiltInView(HWND window, int byteCount, const signed char* samples, int redraw);
  void FillModuleData(VisModule* module, const VisSlot& slot);
  void HandOver(UINT what, LPARAM value = 0);
  void StartVideo(HWND video);
  void EndVideo();
  // Places the overlay over `area`, shown unless a panel of the skin covers part of it.
  void PlaceOverlay(const RECT& area);
  // Whether a shown panel of the skin covers part of `area` (a rectangle of the main window), and
  // the panel's rectangle then; whether a module drawing there yields to it (any but the full
  // view); ClipOutSkinCover keeps a DC of the main window's coordinates out of it; FollowSkinCover
  // hides or shows the overlay as the panel shows or goes (interface thread).
  bool SkinCovers(const RECT& area, RECT* covered);
  bool ModuleYieldsToSkin(const RECT& area);
  void ClipOutSkinCover(HDC dc, const RECT& area);
  void FollowSkinCover();
  void HideOverlay();
  void DestroyOverlay();
  void InvalidateAreas();
  void RunHandOver(UINT what, LPARAM value);
  friend LRESULT CALLBACK VisOverlayProc(HWND, UINT, WPARAM, LPARAM);

  CPlayerCore* core_;
  unsigned frame_ = 0;
  bool rendering_ = false;  // a frame is under way on the refresh thread
  int idle_ = 0;
  int maxLatency_ = 0;
  int sampleRate_ = 0;
  int channels_ = 1;
  CVisSampleRing ring_;
  signed char buffer_[kVisBufferBytes] = {};
  HBITMAP bitmap_ = nullptr;
  VisSurface surface_;
  RECT smallRect_ = {-1, -1, 0, 0};
  RECT largeRect_ = {-1, -1, 0, 0};
  int visSpeed_ = 10;
  int mode_ = 0;
  int savedMode_ = 0;
  BOOL moduleView_ = FALSE;
  BOOL video_ = FALSE;
  BOOL hidden_ = FALSE;
  BOOL viewWasOn_ = FALSE;      // the module view before a video took the area
  BOOL loadedBeforeHide_ = FALSE;
  int visCycle_ = 0;
  int cycleClock_ = 0;          // ms
  int cyclePhase_ = 0;          // 0..3
  int artInstance_ = -1;
  COLORREF colours_[VIS_COLOURS] = {};
  COLORREF savedColours_[VIS_COLOURS] = {};
  WCHAR path_[4096] = {};
  HINSTANCE library_ = nullptr;
  HINSTANCE lastLibrary_ = nullptr;
  VisModule* module_ = nullptr;
  HWND overlay_ = nullptr;
  std::atomic<bool> coverFollowAsked_{false};  // the refresh thread asked the overlay to follow a panel
  IMediaItem* artwork_ = nullptr;
  IArtworkService* artworkService_ = nullptr;
  CVisAlbumArt albumArt_;
  HWND mailbox_ = nullptr;  // the interface thread's window for work handed over
  DWORD interfaceThread_ = 0;
  // The host's own light lock, alive as long as the host; the ring and the module with its record
  // are guarded by the two sections, which decoder threads and the refresh thread wait on.
  CSpinLock spinLock_;
  CCriticalSection ringSection_;
  CCriticalSection moduleSection_;
};
