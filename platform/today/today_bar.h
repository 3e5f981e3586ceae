// The bar along the foot of the Today screen, as high as a menu bar: the device's tray icons
// from the right, each a tap away from its owner's callback message.
#pragma once
#include <windows.h>

#include <vector>

#include "aygshell/tray_store.h"

namespace zb::today {

class TrayBar {
 public:
  // Where the bar lies in the screen's client area.
  RECT Rect(const RECT& client) const;
  void Paint(HDC dc, const RECT& bar);
  // A tap at `at` (client coordinates) on the icon there, if any.
  void Tap(const RECT& bar, POINT at);
  // Where the icon of (owner, id) is drawn, as last painted; empty when it is not.
  RECT IconRect(const RECT& bar, HWND owner, UINT id) const;
  // Whether the tray now holds other icons than the bar last painted.
  bool Changed() const;

 private:
  RECT IconAt(const RECT& bar, size_t index) const;
  std::vector<zb::shell::tray::Entry> shown_;
};

}  // namespace zb::today
