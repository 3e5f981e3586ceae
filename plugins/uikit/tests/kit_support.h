// Support for the kit's tests: a fresh device with the screen and system the test asks for, a
// parent window that records what its children tell it (WM_NOTIFY codes with the time on the
// device's clock, WM_COMMAND words) and answers what the test says, and message pumping.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "gwes/input/input.h"
#include "plugins/uikit/platform_probe.h"
#include "testing/test_clock.h"
#include "testing/test_device.h"

namespace zb::testing {

struct Told {
  UINT message;  // WM_NOTIFY or WM_COMMAND
  UINT code;     // the notification code, or the command word's high half
  UINT id;       // the sender's id (WM_COMMAND: the low half)
  HWND from;
  int item;
  POINT at;
  DWORD when;
};

// The stylus on a list whose thread was busy for the whole of it: the press and what ended it
// wait together when the thread gets round to them. A hold is the stylus's own second, so neither
// is the hold the user made lost nor one made of a tap or a drag.
struct BusyStylus {
  const char* what;
  uint64_t heldMs;  // from the press to what ended it
  int movedBy;      // the stylus moved down this far before it was lifted
  bool held;        // the hold recognised
  uint64_t movedMs = 0;  // when it moved, from the press; 0: just before it was lifted
};
inline constexpr BusyStylus kBusyStylus[] = {
    {"held a second and a half", 1500, 0, true},
    {"held for just the second", 1000, 0, true},
    {"held, then moved away", 1200, 40, true},
    {"tapped", 200, 0, false},
    {"dragged away at once", 300, 40, false},
    {"dragged away at once, lifted a second later", 1500, 40, false, 300},
};

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Profile("");
    WNDCLASSW cls{};
    cls.lpfnWndProc = ParentProc;
    cls.lpszClassName = u"KitTestParent";
    RegisterClassW(&cls);
    parent_ = CreateWindowExW(0, u"KitTestParent", u"Kit test", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                              nullptr, nullptr);
    Current() = this;
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    Pump();
    Current() = nullptr;
    ForgetSmartphonePlatform();
  }
  // Profile lines besides the screen's; the kit forgets what it knew of the device.
  void Profile(const std::string& lines) {
    device_.WriteProfile(lines);
    ForgetSmartphonePlatform();
    // The common controls as a program registers them at its start, on the device as it is now.
    INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&init);
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The stylus pressed at `at` (screen) and ended as `c` says, by the test's clock, while this
  // thread takes none of it; then the thread takes it all. The clock moves on a while after, so
  // that the next press is no second tap.
  static void StylusWhileBusy(POINT at, const BusyStylus& c) {
    ASSERT_TRUE(zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y}));
    const uint64_t moved = c.movedMs ? c.movedMs : c.heldMs;
    AdvanceClock(moved);
    if (c.movedBy) zb::input::Deliver({zb::input::Kind::StylusMove, at.x, at.y + c.movedBy});
    AdvanceClock(c.heldMs - moved);
    zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y + c.movedBy});
    Pump();
    AdvanceClock(2000);
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Told& t : told_)
      if (t.message == WM_NOTIFY) codes.push_back(t.code);
    return codes;
  }

  TestDevice device_;
  HWND parent_ = nullptr;
  std::vector<Told> told_;
  std::function<LRESULT(const Told&)> answer_;

 private:
  static KitTest*& Current() {
    static KitTest* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    KitTest* test = Current();
    if (test && message == WM_NOTIFY) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      Told t{message, header->code, static_cast<UINT>(header->idFrom), header->hwndFrom, -1, {}, GetTickCount()};
      const int code = static_cast<int>(header->code);
      if (code >= 1000 && code <= 1004) {
        auto* g = reinterpret_cast<NMRGINFO*>(lParam);
        t.item = static_cast<int>(g->dwItemSpec);
        t.at = g->ptAction;
      } else if (code == static_cast<int>(LVN_BEGINDRAG)) {
        t.item = reinterpret_cast<NMLISTVIEW*>(lParam)->iItem;
        t.at = reinterpret_cast<NMLISTVIEW*>(lParam)->ptAction;
      } else if (code == static_cast<int>(LVN_ITEMACTIVATE)) {
        t.item = reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem;
        t.at = reinterpret_cast<NMITEMACTIVATE*>(lParam)->ptAction;
      }
      test->told_.push_back(t);
      return test->answer_ ? test->answer_(t) : 0;
    }
    if (test && message == WM_COMMAND) {
      test->told_.push_back(Told{message, HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), -1, {}, GetTickCount()});
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

}  // namespace zb::testing
