// The device's navigation bars, as the window table has them: a test of the bar's keeping counts
// them and learns whose the bar is.
#pragma once
#include <windows.h>

#include <string_view>

namespace zb::testing {

struct NavigationBars {
  int all = 0, shown = 0;
  DWORD program = 0;  // of the last one found
};

inline NavigationBars CountNavigationBars() {
  NavigationBars bars;
  HWND any = FindWindowW(nullptr, nullptr);
  for (HWND w = any ? GetWindow(any, GW_HWNDFIRST) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT)) {
    WCHAR name[32] = {};
    if (!GetClassNameW(w, name, 32) || std::u16string_view(name) != u"HHTaskBar") continue;
    ++bars.all;
    if (IsWindowVisible(w)) ++bars.shown;
    GetWindowThreadProcessId(w, &bars.program);
  }
  return bars;
}

}  // namespace zb::testing
