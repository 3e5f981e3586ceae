// The Bluetooth audio gateway driver behind "BAG0:": control code 1 sends the sound to the
// connected hands-free headset, code 2 back to the device. Sound goes to a headset only while
// one is connected; a request for it without one fails and the sound stays on the device.
#include <windows.h>

#include "bluetooth/audio_gateway.h"

namespace {

constexpr DWORD kToHeadset = 1;
constexpr DWORD kToDevice = 2;
constexpr DWORD_PTR kOpenContext = 0xBA60;

}  // namespace

extern "C" __attribute__((visibility("default"))) DWORD_PTR BAG_Open(DWORD_PTR index, DWORD, DWORD) {
  return index == 0 ? kOpenContext : 0;
}

extern "C" __attribute__((visibility("default"))) BOOL BAG_Close(DWORD_PTR open) { return open == kOpenContext; }

extern "C" __attribute__((visibility("default"))) BOOL BAG_IOControl(DWORD_PTR open, DWORD code, PBYTE, DWORD, PBYTE, DWORD,
                                                                    PDWORD actual) {
  if (actual) *actual = 0;
  if (open != kOpenContext || (code != kToHeadset && code != kToDevice)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  zb::bluetooth::AppendControl(code);
  if (code == kToHeadset && !zb::bluetooth::HeadsetConnected()) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  zb::bluetooth::SetRoute(code == kToHeadset ? zb::bluetooth::Route::kHeadset : zb::bluetooth::Route::kDevice);
  return TRUE;
}
