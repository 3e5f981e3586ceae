// The list and tree views' tap-and-hold (see hold_gesture.h).
#include "commctrl/hold_gesture.h"

#include <cstdlib>

#include "gwes/controls/ctl_common.h"
#include "gwes/messages/taken_press.h"

namespace zb::cc {

void HoldGesture::Press(HWND hwnd, POINT client) {
  armed_ = true;
  fired_ = false;
  at_ = client;
  const DWORD now = GetTickCount();
  stamped_ = zb::wm::TakenStylusTime(hwnd, WM_LBUTTONDOWN, &pressTime_);
  if (!stamped_) pressTime_ = now;
  // The timer counts what is left of the delay since the press: at once when the thread took the
  // press that late.
  const DWORD held = now - pressTime_;
  SetTimer(hwnd, kTimer, held < kDelay ? kDelay - held : 1, nullptr);
}

bool HoldGesture::Move(HWND hwnd, POINT client) {
  if (!armed_) return false;
  // A finger is allowed to drift a little; more than that is a drag, not a hold.
  const int slop = GetSystemMetrics(SM_CXDOUBLECLK) * 2;
  if (std::abs(client.x - at_.x) <= slop && std::abs(client.y - at_.y) <= slop) return false;
  if (HeldThrough(hwnd, WM_MOUSEMOVE)) return Fire(hwnd);
  Cancel(hwnd);
  return false;
}

bool HoldGesture::Release(HWND hwnd) {
  if (armed_ && HeldThrough(hwnd, WM_LBUTTONUP)) return Fire(hwnd);
  Cancel(hwnd);
  return false;
}

void HoldGesture::Cancel(HWND hwnd) {
  if (armed_) KillTimer(hwnd, kTimer);
  armed_ = false;
}

bool HoldGesture::Timer(HWND hwnd, UINT_PTR id) {
  if (id != kTimer) return false;
  KillTimer(hwnd, kTimer);
  if (!armed_) return false;
  armed_ = false;
  fired_ = true;
  return true;
}

bool HoldGesture::HeldThrough(HWND hwnd, UINT message) const {
  DWORD time = 0;
  return stamped_ && zb::wm::TakenStylusTime(hwnd, message, &time) && time - pressTime_ >= kDelay;
}

bool HoldGesture::Fire(HWND hwnd) {
  KillTimer(hwnd, kTimer);
  armed_ = false;
  fired_ = true;
  return true;
}

bool HoldGesture::Notify(HWND hwnd, DWORD item) {
  POINT screen = at_;
  ClientToScreen(hwnd, &screen);
  NMRGINFO info{};
  info.ptAction = screen;
  info.dwItemSpec = item;
  if (zb::wm::NotifyParent(hwnd, NM_RECOGNIZEGESTURE, &info.hdr)) return false;
  zb::wm::NotifyParent(hwnd, GN_CONTEXTMENU, &info.hdr);
  return true;
}

}  // namespace zb::cc
