// Every window of the device as the shared window table holds it, top-level windows in z-order
// with their children after each, read in one pass under the table's lock. zbdev prints it; tests
// on a running player look up windows with it (device_windows.h) without starting a process per look.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zb::wm {

struct ListedWindow {
  HWND hwnd;
  int depth;  // 0 for a top-level window
  int32_t pid, tid;
  std::u16string className, title;
  bool shown;  // WS_VISIBLE on it and on every window above it
  uint32_t style;
  std::vector<uint32_t> words;  // the extra bytes, four at a time
};

std::vector<ListedWindow> ListWindows();

}  // namespace zb::wm
