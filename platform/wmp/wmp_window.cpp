// The control's window: a child of its host, owned by the host's thread. The engine posts the
// events here so that the sinks hear them on that thread.
#include "wmp_player.h"

namespace wmpocx {
namespace {

constexpr UINT kEventMessage = WM_APP + 1;
constexpr WCHAR kClassName[] = u"WMPlayerControl";

// wParam: the item's generation and the dispid; lParam: the event's value.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kEventMessage) {
    if (auto* player = reinterpret_cast<CMediaPlayer*>(GetWindowLongW(hwnd, GWL_USERDATA)))
      player->FireEvent(static_cast<unsigned>(wParam >> 16), static_cast<DISPID>(wParam & 0xFFFF),
                        static_cast<long>(lParam));
    return 0;
  }
  if (message == WM_DESTROY) {
    if (auto* player = reinterpret_cast<CMediaPlayer*>(GetWindowLongW(hwnd, GWL_USERDATA))) player->DetachWindow();
    SetWindowLongW(hwnd, GWL_USERDATA, 0);
  }
  if (message == WM_ERASEBKGND) {
    // No picture is decoded: the video area is a plain black.
    RECT r{};
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wParam), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 1;
  }
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    if (auto* player = reinterpret_cast<CMediaPlayer*>(GetWindowLongW(hwnd, GWL_USERDATA))) player->LeaveFullScreen();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Looked for each time: the class belongs to the device's window system, which a device
// started afresh has lost.
bool RegisterControlClass() {
  WNDCLASSW wc{};
  if (GetClassInfoW(nullptr, kClassName, &wc)) return true;
  wc.lpfnWndProc = ControlProc;
  wc.lpszClassName = kClassName;
  return RegisterClassW(&wc) != 0;
}

}  // namespace

STDMETHODIMP CMediaPlayer::CreateControlWindow(HWND parent, HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  if (window_) return E_UNEXPECTED;  // one host at a time
  if (!RegisterControlClass()) return E_FAIL;
  RECT r{};
  GetClientRect(parent, &r);
  window_ = CreateWindowExW(0, kClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, parent, nullptr,
                            nullptr, nullptr);
  if (!window_) return E_FAIL;
  SetWindowLongW(window_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  *window = window_;
  return S_OK;
}

void CMediaPlayer::PostEvent(unsigned generation, DISPID dispid, long value) {
  if (window_)
    PostMessageW(window_, kEventMessage, (static_cast<WPARAM>(generation & 0xFFFF) << 16) | (dispid & 0xFFFF),
                 static_cast<LPARAM>(value));
}

}  // namespace wmpocx
