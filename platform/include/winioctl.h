// Control requests to stream devices ("BAG0:" and the other devices CreateFileW opens).
#pragma once
#include "windows.h"

extern "C" {

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize, LPVOID lpOutBuffer,
                     DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped);

}  // extern "C"
