// Whether the message a window procedure serves came from this process. Only then can a number in
// it be one of this process's pointers, handles or buffers: another program's sends and posts
// cross as plain numbers, and a number that stands for memory here is refused from them instead
// of followed.
#pragma once
#include <windows.h>
#include <kfuncs.h>

inline bool IsMessageFromThisProcess() { return GetCallerVMProcessId() == GetCurrentProcessId(); }

// The same, writing a refusal to the debug output with the window's `who` and the message.
inline bool RefuseFromOtherProcess(LPCWSTR who, UINT message) {
  if (IsMessageFromThisProcess()) return false;
  WCHAR line[160];
  wsprintfW(line, u"%s: message %u from another process refused\r\n", who, message);
  OutputDebugStringW(line);
  return true;
}
