// Stream devices behind CreateFileW ("BAG0:"), served by the layer's driver libraries.
#pragma once
#include <windows.h>

namespace zb {

// Three letters, a digit and a colon.
bool IsStreamDeviceName(LPCWSTR name);
// The driver's open device, or INVALID_HANDLE_VALUE (ERROR_FILE_NOT_FOUND when the device has
// no such driver).
HANDLE OpenStreamDevice(LPCWSTR name, DWORD access, DWORD share);

}  // namespace zb
