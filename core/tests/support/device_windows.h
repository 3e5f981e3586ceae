// The device's windows as its window table lists them, looked up by class from the test's own
// process: a test that waits for a menu looks many times, and a process per look cost the most.
#pragma once
#include <windows.h>

#include <string_view>
#include <vector>

#include "gwes/windows/wm_window_list.h"

namespace zb::testing {

// The shown top-level windows of a class, topmost first.
inline std::vector<HWND> ShownTopLevel(std::u16string_view className) {
  std::vector<HWND> found;
  for (const zb::wm::ListedWindow& w : zb::wm::ListWindows())
    if (w.depth == 0 && w.shown && w.className == className) found.push_back(w.hwnd);
  return found;
}

// The windows of a class anywhere in the tree, shown or not.
inline int CountOfClass(std::u16string_view className) {
  int n = 0;
  for (const zb::wm::ListedWindow& w : zb::wm::ListWindows()) n += w.className == className;
  return n;
}

// The page a property sheet shows, read from the window table as another program sees it: the
// sheet's one shown child dialog. The sheet answers no other program's page queries.
inline HWND ShownPage(HWND sheet) {
  for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child) && GetWindowLongW(child, DWL_DLGPROC)) return child;
  return nullptr;
}

}  // namespace zb::testing
