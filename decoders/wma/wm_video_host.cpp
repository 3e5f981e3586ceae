// The video side of the control host: where the host window sits, whether the control shows the
// picture full screen and stretched, and the taps and repaints of the control's own window. A
// tap on the video toggles the player's full-screen mode; the control leaving full screen by
// itself is noticed a second after its window repaints (the repaint is all it tells us).
#include <objbase.h>

#include <utility>

#include "mp3_decoder.h"
#include "wm_decoder.h"

namespace {

// Timer ID for the delayed full-screen check; SetTimer with the same ID replaces the timer, so
// only one check is ever pending on the host.
constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kRepaintDelayMs = 1000;
constexpr WCHAR kVideoClassText[] = u"{DB9830BD-3AB3-4FAB-8A37-1A995F7FF74B}";
constexpr GUID kVideoClass = {0x35B405E5, 0x6DB6, 0x457E, {0xB7, 0x9F, 0xBB, 0x24, 0xEE, 0xC5, 0xC9, 0xF4}};

// Video state shared by the layout code, the host window's message handler and the subclassed
// control procedure.
struct VideoHost {
  bool visible = false;
  bool fullScreen = false;        // the last value handed to the control
  // Set when the window goes from hidden to shown while the player's full-screen mode is nonzero;
  // cleared when the WM_USER check finds the control has left full screen.
  bool fullScreenByHost = false;
  int stretchMode = 0, fullScreenMode = 0;
  WNDPROC previous = nullptr;     // the control window's own procedure
};
VideoHost g_video;

// Frees its BSTR at scope end, so the early returns in GetVideoInfo leave no string behind.
struct HeldString {
  BSTR p = nullptr;
  ~HeldString() { SysFreeString(p); }
};

// False when there is no control or the query fails; the holder then stays empty.
bool Player2(Held<IWMPPlayer2>& player) {
  IWMPPlayer* control = WmControl();
  return control && SUCCEEDED(control->QueryInterface(IID_IWMPPlayer2, player.raw())) && player;
}

DWORD Status(UINT code, void* in, UINT inSize, void* out, UINT outSize) {
  DecModule& host = WmHost();
  return host.HostDecoderStatus ? host.HostDecoderStatus(code, in, inSize, out, outSize) : 0;
}

// Whether the picture is stretched to an area of w x h.
bool Stretches(int mode, long w, long h, long vw, long vh) {
  // Mode 2 compares the area with the video size: an 800 x 600 area for a 640 x 480 video
  // stretches, a 320 x 240 one does not. Any mode outside 1 to 3 never stretches.
  switch (mode) {
    case 1: return true;
    case 2: return w > vw || h > vh;  // enlarge only
    case 3: return w < vw || h < vh;  // shrink only
    default: return false;
  }
}

}  // namespace

// Everything returns to defaults except the saved window procedure, which ControlWindowProc still
// needs while the control window stays subclassed.
void ResetVideoHost() {
  const WNDPROC previous = g_video.previous;
  g_video = VideoHost{};
  g_video.previous = previous;
}

void SetVideoModes(int stretchMode, int fullScreenMode) {
  g_video.stretchMode = stretchMode;
  g_video.fullScreenMode = fullScreenMode;
}

// Returns 1 for video and 0 otherwise. The checks run in this order: the media's primary class
// attribute when it is present and nonempty, then a nonzero picture size, then the registry
// content type for the player's URL. The size is written out even when the class attribute
// decides.
int GetVideoInfo(long* width, long* height) {
  long w = 0, h = 0;
  int decided = -1;
  Held<IWMPPlayer2> player;
  if (Player2(player)) {
    Held<IWMPSettings> settings;
    Held<IWMPSettings2> settings2;
    if (SUCCEEDED(player->get_settings(settings.out())) && settings &&
        SUCCEEDED(settings->QueryInterface(IID_IWMPSettings2, settings2.raw())) && settings2) {
      HeldString full{SysAllocString(u"full")};
      VARIANT_BOOL granted = VARIANT_FALSE;
      // The result of the rights request is not checked, so the reads below run either way.
      settings2->requestMediaAccessRights(full.p, &granted);
    }
    Held<IWMPMedia> media;
    if (SUCCEEDED(player->get_currentMedia(media.out())) && media) {
      HeldString name{SysAllocString(u"WM/MediaClassPrimaryID")}, value;
      if (SUCCEEDED(media->getItemInfo(name.p, &value.p)) && value.p && value.p[0])
        decided = _wcsicmp(value.p, kVideoClassText) == 0 ? 1 : 0;
      media->get_imageSourceWidth(&w);
      media->get_imageSourceHeight(&h);
    }
  }
  if (width) *width = w;
  if (height) *height = h;
  if (decided >= 0) return decided;
  if (w && h) return 1;
  HeldString url;
  // Without a URL, or without a control, the item counts as not video.
  if (!player || FAILED(player->get_URL(&url.p)) || !url.p) return 0;
  GUID type{};
  GetContentTypeFromRegistry(nullptr, url.p, &type, nullptr);
  return IsEqualGUID(type, kVideoClass) ? 1 : 0;
}

void LayoutVideoWindow(BOOL onlyOnChange, BOOL show, const RECT* normal, BOOL fullScreen, const RECT* fullRect) {
  const HWND host = GetHostWindow();
  if (!host) return;
  RECT r{};
  GetWindowRect(host, &r);
  // Converts the screen rectangle to the parent's client coordinates, so it compares directly with
  // n.
  MapWindowPoints(nullptr, GetParent(host), reinterpret_cast<POINT*>(&r), 2);
  const RECT n = normal ? *normal : r;
  const RECT f = fullRect ? *fullRect : r;
  const bool showing = show != FALSE;
  if (showing && !g_video.visible && g_video.fullScreenMode != 0) g_video.fullScreenByHost = true;
  // With onlyOnChange, the window moves only when its visibility or place differs from n. A shown
  // window goes topmost at n. A hidden one keeps its size and place.
  if (!onlyOnChange || g_video.visible != showing || !EqualRect(&n, &r)) {
    g_video.visible = showing;
    if (showing)
      SetWindowPos(host, HWND_TOPMOST, n.left, n.top, n.right - n.left, n.bottom - n.top,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
      SetWindowPos(host, HWND_NOTOPMOST, n.left, n.top, n.right - n.left, n.bottom - n.top,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW);
  }
  Held<IWMPPlayer2> player;
  if (!Player2(player)) return;
  long vw = 0, vh = 0;
  GetVideoInfo(&vw, &vh);
  long w = n.right - n.left, h = n.bottom - n.top;
  VARIANT_BOOL full = VARIANT_FALSE;
  // In full screen the stretch test uses the full rectangle, turned to the video's orientation: a
  // 1080 x 1920 area for a 1920 x 1080 video becomes 1920 x 1080.
  if (SUCCEEDED(player->get_fullScreen(&full)) && full) {
    w = f.right - f.left, h = f.bottom - f.top;
    if ((vw > vh && h > w) || (vh > vw && w > h)) std::swap(w, h);
  }
  // With no known picture size, the stretch setting is left as it is.
  if (vw && vh) player->put_stretchToFit(Stretches(g_video.stretchMode, w, h, vw, vh) ? VARIANT_TRUE : VARIANT_FALSE);
  player->put_enabled(VARIANT_TRUE);
  // The control goes full screen only while the window is shown. The record keeps the request even
  // while hidden, and the WM_USER check compares against it.
  player->put_fullScreen(showing && fullScreen ? VARIANT_TRUE : VARIANT_FALSE);
  g_video.fullScreen = fullScreen != FALSE;
}

void LeaveFullScreenVideo() {
  DWORD off = 0;
  Status(5, &off, sizeof off, nullptr, 0);
}

// Reads the current value with status code 4 and sends its opposite with code 5.
// LeaveFullScreenVideo sends 0 with code 5.
void ToggleFullScreenVideo() {
  DWORD on = 0;
  Status(4, nullptr, 0, &on, sizeof on);
  DWORD flipped = on ? 0 : 1;
  Status(5, &flipped, sizeof flipped, nullptr, 0);
}

bool HostVideoMessage(HWND hwnd, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_TIMER:
      // The timer fires once: it is killed here, and the check itself runs on the posted WM_USER.
      KillTimer(hwnd, kRepaintTimer);
      PostMessageW(hwnd, WM_USER, 0, 0);
      return true;
    case WM_USER: {
      Held<IWMPPlayer2> player;
      VARIANT_BOOL full = VARIANT_TRUE;
      // full starts as VARIANT_TRUE, so a failed query counts as still full screen and nothing
      // changes. The player leaves full screen only when it was asked for and the control reports
      // it is off.
      if (g_video.fullScreen && Player2(player) && SUCCEEDED(player->get_fullScreen(&full)) && !full) {
        g_video.fullScreenByHost = false;
        LeaveFullScreenVideo();
      }
      return true;
    }
    case WM_LBUTTONDOWN:
      ToggleFullScreenVideo();
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Each erase restarts the one-second timer on the host, so a run of repaints gives one check a
  // second after the last. Clicks are posted to the host to toggle full screen. Both messages
  // still reach the control's own procedure.
  if (message == WM_ERASEBKGND || message == WM_LBUTTONDOWN) {
    // The control's window sits in the "AtlAxWin" window, which sits in the host.
    const HWND host = GetParent(GetParent(hwnd));
    if (host && message == WM_ERASEBKGND) SetTimer(host, kRepaintTimer, kRepaintDelayMs, nullptr);
    if (host && message == WM_LBUTTONDOWN) PostMessageW(host, message, wParam, lParam);
  }
  return g_video.previous ? CallWindowProcW(g_video.previous, hwnd, message, wParam, lParam)
                          : DefWindowProcW(hwnd, message, wParam, lParam);
}

bool SubclassControlWindow(HWND axWindow) {
  const HWND control = GetWindow(axWindow, GW_CHILD);
  if (!control) return false;
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongW(control, GWL_WNDPROC));
  // A repeat call finds this procedure installed and keeps the saved one, so previous never points
  // at ControlWindowProc itself.
  if (previous == &ControlWindowProc) return true;  // already ours
  if (!previous || !SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindowProc))) return false;
  g_video.previous = previous;
  return true;
}
