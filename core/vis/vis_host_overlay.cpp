// The overlay window: a child of the main window over the module's area that stays on top of the
// skin, so that a module keeps its picture while the skin redraws beneath it. Its messages go to
// the module first; the stylus goes on to the main window, and its background is the skin's.
#include "core/player/player_core.h"
#include "core/vis/vis_host.h"
#include "core/vis/vis_refresh.h"

namespace {

constexpr UINT kNotifyOverlayMessage = 0x200C;

// What notify 0x200C receives for each of the overlay's messages.
struct VisOverlayMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD tickCount;
  int x, y;
};

}  // namespace

LRESULT CALLBACK VisOverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<CVisHost*>(GetWindowLongW(window, GWL_USERDATA));
  if (!host) return DefWindowProcW(window, message, wParam, lParam);
  VisOverlayMessage record{window, message, wParam, lParam, GetTickCount(), static_cast<SHORT>(LOWORD(lParam)),
                           static_cast<SHORT>(HIWORD(lParam))};
  LRESULT result = 0;
  const int answer = host->Notify(kNotifyOverlayMessage, &record, sizeof record, &result, sizeof result);
  if (answer > 0) return answer;
  HWND main = host->core_ ? host->core_->GetMainWindow() : nullptr;
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (!main) break;
      POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      MapWindowPoints(window, main, &at, 1);
      return SendMessageW(main, message, wParam, MAKELPARAM(at.x, at.y));
    }
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (!dc || !main) break;
      POINT at{0, 0};
      MapWindowPoints(window, main, &at, 1);
      POINT old = {};
      SetViewportOrgEx(dc, -at.x, -at.y, &old);
      SendMessageW(main, WM_PAINT, wParam, 0);
      SetViewportOrgEx(dc, old.x, old.y, nullptr);
      return 1;
    }
    case WM_PAINT: {
      // The overlay is only invalidated when what covered it went away (a menu, a sheet): the
      // screen there is theirs, and a module that is not drawing (stopped) would leave it so.
      // The skin shows there until the module draws its next picture.
      PAINTSTRUCT ps;
      if (BeginPaint(window, &ps)) EndPaint(window, &ps);
      MarkRefreshPainted();
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CVisHost::PlaceOverlay(const RECT& area) {
  HWND main = core_ ? core_->GetMainWindow() : nullptr;
  if (!main) return;
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (overlay_) {
    RECT now;
    GetWindowRect(overlay_, &now);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&now), 2);
    if (!EqualRect(&now, &area)) SetWindowPos(overlay_, nullptr, area.left, area.top, w, h, SWP_NOZORDER);
    // A panel of the skin shown over the area is in front: the overlay waits behind it, hidden.
    if (ModuleYieldsToSkin(area)) {
      HideOverlay();
    } else if (!IsWindowVisible(overlay_)) {
      ShowWindow(overlay_, SW_SHOWNA);
    }
    return;
  }
  overlay_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"STATIC", u"", WS_CHILD, area.left, area.top, w, h, main,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!overlay_) return;
  SetWindowLongW(overlay_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongW(overlay_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(VisOverlayProc));
  SetWindowPos(overlay_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!ModuleYieldsToSkin(area)) ShowWindow(overlay_, SW_SHOWNA);
}

void CVisHost::HideOverlay() {
  if (overlay_ && IsWindowVisible(overlay_)) ShowWindow(overlay_, SW_HIDE);
}

void CVisHost::DestroyOverlay() {
  if (!overlay_) return;
  HWND overlay = overlay_;
  overlay_ = nullptr;
  SetWindowLongW(overlay, GWL_USERDATA, 0);
  DestroyWindow(overlay);
}
