// The soft-key menu bar and tap-and-hold: keys from a menu-bar resource and from a menu, taps
// that send commands or pop a key's menu up above the bar, the bar's messages, the Back key
// handed to the owner in front (not under a dialog or an open menu), and the hold that becomes
// the context-menu gesture, waited for in a modal loop as any box is.
#include "shell_support.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "testing/env_scope.h"
#include "testing/modal_report.h"
#include "testing/test_clock.h"

#include "gwes/menus/menu_popup.h"
#include "gwes/tests/dialog_support.h"
#include "resources/ids.h"
#include "testing/screen_turn.h"

namespace {

using namespace stest;

using MenuBarTest = ShellTest;

struct Key {
  int command;
  std::u16string text;
  bool dropDown;
};

std::vector<Key> Keys(HWND bar) {
  std::vector<Key> keys;
  const int count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
    char16_t text[64] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(b.idCommand), reinterpret_cast<LPARAM>(&info));
    keys.push_back({b.idCommand, text, (b.fsStyle & TBSTYLE_DROPDOWN) != 0});
  }
  return keys;
}

HWND MakeBar(HWND owner, UINT id, DWORD flags = 0, int bitmap = 0, int cells = 0) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  info.dwFlags = flags;
  info.nToolBarId = id;
  info.hInstRes = GetModuleHandleW(nullptr);
  info.nBmpId = bitmap;
  info.cBmpImages = cells;
  if (!SHCreateMenuBar(&info)) return nullptr;
  wtest::Pump();
  return info.hwndMB;
}

POINT KeyPoint(HWND bar, int command) {
  RECT r{};
  SendMessageW(bar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r));
  MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return Middle(r);
}

TEST_F(MenuBarTest, KeysFromAMenuBarResourceSendCommandsAndOpenTheirMenu) {
  HWND bar = MakeBar(sink_, IDR_OKMENU_BAR);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(SHFindMenuBar(sink_), bar);
  const std::vector<Key> keys = Keys(bar);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].command, IDOK);
  EXPECT_EQ(keys[0].text, u"OK");
  EXPECT_FALSE(keys[0].dropDown);
  EXPECT_EQ(keys[1].command, IDM_SORT);
  EXPECT_EQ(keys[1].text, u"Menu");
  EXPECT_TRUE(keys[1].dropDown);
  RECT r;
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.bottom, 320);
  EXPECT_EQ(r.top, 294);
  GetWindowRect(sink_, &r);
  EXPECT_EQ(r.bottom, 294) << "the owner ends where the bar begins";
  HMENU sub = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, IDM_SORT));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(GetMenuItemID(sub, 1), static_cast<UINT>(IDM_DELETE));
  EXPECT_EQ(GetSubMenu(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0)), 0), sub);

  TapScreen(KeyPoint(bar, IDOK));
  ASSERT_EQ(Only(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(Only(WM_COMMAND)[0].wParam), IDOK);
  // The menu key pops its menu up above the bar; the choice reaches the owner.
  Log().clear();
  zb::wm::ClearShownPopupMenus();
  zb::wm::ScriptPopupMenu(IDM_DELETE);
  TapScreen(KeyPoint(bar, IDM_SORT));
  const auto shown = zb::wm::ShownPopupMenus();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].texts, (std::vector<std::u16string>{u"Sort", u"Delete"}));
  EXPECT_EQ(shown[0].at.y, 294) << "above the bar";
  EXPECT_TRUE(shown[0].flags & TPM_BOTTOMALIGN);
  EXPECT_TRUE(shown[0].flags & TPM_RIGHTALIGN) << "the right key's menu keeps to the right edge";
  ASSERT_EQ(Only(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(Only(WM_COMMAND)[0].wParam), IDM_DELETE);
  DestroyWindow(bar);
  EXPECT_EQ(SHFindMenuBar(sink_), nullptr);
}

TEST_F(MenuBarTest, KeysFromAPlainMenuAndTheKeysProgramsChange) {
  HWND bar = MakeBar(sink_, IDR_PLAIN_MENU);
  ASSERT_NE(bar, nullptr);
  const std::vector<Key> keys = Keys(bar);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].command, IDM_DONE);
  EXPECT_EQ(keys[0].text, u"Done");
  EXPECT_EQ(keys[1].text, u"Tools") << "without its ampersand";
  EXPECT_TRUE(keys[1].dropDown);
  // A program renames a key and gives it another command, as the kits do.
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT | TBIF_COMMAND;
  info.idCommand = IDCANCEL;
  info.pszText = const_cast<LPWSTR>(u"Cancel");
  EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, IDM_DONE, reinterpret_cast<LPARAM>(&info)));
  TapScreen(KeyPoint(bar, IDCANCEL));
  ASSERT_EQ(Only(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(Only(WM_COMMAND)[0].wParam), IDCANCEL);
  // A greyed key takes no tap.
  SendMessageW(bar, TB_ENABLEBUTTON, IDCANCEL, FALSE);
  Log().clear();
  TapScreen(KeyPoint(bar, IDCANCEL));
  EXPECT_TRUE(Only(WM_COMMAND).empty());
  DestroyWindow(bar);
  EXPECT_EQ(MakeBar(sink_, 999), nullptr) << "no resource by that id";
}

// Whether the screen's pixel is the colour, give or take the screen's 16-bit rounding.
bool ScreenShows(POINT at, COLORREF colour) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 8) return false;
  return true;
}

TEST_F(MenuBarTest, PictureKeysShowTheirCellKeepTheirWidthAndSendTheirCommand) {
  HWND bar = MakeBar(sink_, IDR_PICTURE_BAR, 0, IDB_KEYS, 3);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(Keys(bar).size(), 4u);
  RECT bounds;
  GetWindowRect(bar, &bounds);
  // Each picture key is its 16-pixel cell and a margin; the menu key takes the rest of the bar.
  RECT menu{}, red{}, blue{};
  SendMessageW(bar, TB_GETRECT, IDM_SORT, reinterpret_cast<LPARAM>(&menu));
  SendMessageW(bar, TB_GETRECT, IDM_RED, reinterpret_cast<LPARAM>(&red));
  SendMessageW(bar, TB_GETRECT, IDM_BLUE, reinterpret_cast<LPARAM>(&blue));
  EXPECT_EQ(red.right - red.left, 28);
  EXPECT_EQ(blue.right, bounds.right - bounds.left);
  EXPECT_EQ(menu.left, 0);
  EXPECT_EQ(menu.right, red.left);
  UpdateWindow(bar);
  const struct {
    int command;
    COLORREF colour;
  } kPictures[] = {{IDM_RED, RGB(200, 0, 0)}, {IDM_GREEN, RGB(0, 150, 0)}, {IDM_BLUE, RGB(0, 0, 200)}};
  for (const auto& p : kPictures) {
    const POINT middle = KeyPoint(bar, p.command);
    EXPECT_TRUE(ScreenShows(middle, p.colour)) << p.command;
    // The cell's light grey around the square is not drawn: the bar shows through.
    EXPECT_TRUE(ScreenShows(POINT{middle.x - 6, middle.y}, GetSysColor(COLOR_MENU))) << p.command;
  }
  TapScreen(KeyPoint(bar, IDM_GREEN));
  ASSERT_EQ(Only(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(Only(WM_COMMAND)[0].wParam), IDM_GREEN);
  DestroyWindow(bar);
  EXPECT_EQ(MakeBar(sink_, IDR_PICTURE_BAR, 0, 999, 3), nullptr) << "no bitmap by that id";
  EXPECT_EQ(SHFindMenuBar(sink_), nullptr);
}

// An empty bar shows as the bar in the face colour, not as a white strip of the page above it;
// once it has a key it is drawn as a bar with keys.
TEST_F(MenuBarTest, EmptyBarAndHiddenBar) {
  HWND empty = MakeBar(sink_, 0, SHCMBF_EMPTYBAR);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SendMessageW(empty, TB_BUTTONCOUNT, 0, 0), 0);
  EXPECT_TRUE(IsWindowVisible(empty));
  RECT r{};
  GetWindowRect(empty, &r);
  const POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  UpdateWindow(empty);
  EXPECT_TRUE(ScreenShows(inside, GetSysColor(COLOR_BTNFACE))) << "the empty bar in the face colour";
  EXPECT_TRUE(ScreenShows(POINT{inside.x, r.top}, GetSysColor(COLOR_WINDOWFRAME))) << "under its top line";
  TBBUTTON key{};
  key.iBitmap = I_IMAGENONE;
  key.idCommand = IDM_GREEN;
  key.fsState = TBSTATE_ENABLED;
  key.fsStyle = TBSTYLE_BUTTON;
  key.iString = reinterpret_cast<INT_PTR>(u"");
  SendMessageW(empty, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&key));
  InvalidateRect(empty, nullptr, TRUE);
  UpdateWindow(empty);
  EXPECT_TRUE(ScreenShows(inside, GetSysColor(COLOR_MENU))) << "a bar with a key is drawn as the toolbar draws it";
  DestroyWindow(empty);
  HWND hidden = MakeBar(sink_, IDR_OKMENU_BAR, SHCMBF_HIDDEN);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(IsWindowVisible(hidden));
  DestroyWindow(hidden);
  SHMENUBARINFO bad{};
  bad.cbSize = 4;
  EXPECT_FALSE(SHCreateMenuBar(&bad));
}

// A page of a sheet asks for its bar: the sheet ends where the bar begins, so that the sheet's
// tabs along its bottom show above the bar instead of under it.
TEST_F(MenuBarTest, APagesBarMakesItsSheetEndWhereTheBarBegins) {
  HWND page = wtest::Make(WS_CHILD | WS_VISIBLE, sink_, {0, 0, 240, 200});
  ASSERT_NE(page, nullptr);
  RECT before{};
  GetWindowRect(sink_, &before);
  ASSERT_EQ(before.bottom, 320) << "the sheet reaches the screen's bottom";
  HWND bar = MakeBar(page, 0, SHCMBF_EMPTYBAR);
  ASSERT_NE(bar, nullptr);
  RECT sheet{}, keys{};
  GetWindowRect(sink_, &sheet);
  GetWindowRect(bar, &keys);
  EXPECT_EQ(sheet.bottom, keys.top);
  EXPECT_EQ(sheet.top, before.top);
  DestroyWindow(bar);
  DestroyWindow(page);
}

// The sheet that covered the work area keeps ending where its bar begins when the screen turns,
// and when it turns back: the bar along the new screen's foot, the sheet across the new width.
TEST_F(MenuBarTest, ASheetItsBarEndsKeepsEndingWhereTheBarBeginsAcrossATurn) {
  HWND page = wtest::Make(WS_CHILD | WS_VISIBLE, sink_, {0, 0, 240, 200});
  ASSERT_NE(page, nullptr);
  HWND bar = MakeBar(page, 0, SHCMBF_EMPTYBAR);
  ASSERT_NE(bar, nullptr);
  for (const DWORD orientation : {DWORD{DMDO_90}, DWORD{DMDO_0}}) {
    SCOPED_TRACE(orientation);
    ASSERT_EQ(zb::testing::TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    RECT sheet{}, keys{};
    EXPECT_TRUE(PumpUntil([&] {
      GetWindowRect(sink_, &sheet);
      GetWindowRect(bar, &keys);
      return sheet.right == width && keys.right == width;
    })) << "the sheet and its bar span the new screen";
    EXPECT_EQ(keys.bottom, height) << "the bar along the screen's foot";
    EXPECT_EQ(sheet.top, 26);
    EXPECT_EQ(sheet.bottom, keys.top) << "the sheet ends where the bar begins";
  }
  DestroyWindow(bar);
  DestroyWindow(page);
}

TEST_F(MenuBarTest, OverriddenBackKeyReachesTheOwnerAsAHotKey) {
  HWND bar = MakeBar(sink_, IDR_OKMENU_BAR);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                           MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY)));
  dtest::Key(VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([] { return Only(WM_HOTKEY).size() >= 2; }));
  const auto keys = Only(WM_HOTKEY);
  EXPECT_EQ(HIWORD(keys[0].lParam), VK_TBACK);
  EXPECT_FALSE(LOWORD(keys[0].lParam) & MOD_KEYUP);
  EXPECT_TRUE(LOWORD(keys[1].lParam) & MOD_KEYUP) << "the release as well";
  DestroyWindow(bar);
  // With the bar gone the key is an ordinary key again.
  Log().clear();
  dtest::Key(VK_ESCAPE);
  wtest::Pump();
  EXPECT_TRUE(Only(WM_HOTKEY).empty());
}

// Only the front window's own bar takes the Back key over: a dialog over the window whose bar
// overrides it (a list opened from Browse, a message box) gets the key itself, and the window
// beneath hears nothing, or it would close under the dialog the user sees.
TEST_F(MenuBarTest, BackKeyReachesTheDialogInFrontNotTheOverridingWindowBeneath) {
  HWND bar = MakeBar(sink_, IDR_OKMENU_BAR);
  ASSERT_NE(bar, nullptr);
  SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
  HWND dialog = wtest::Make(WS_POPUP | WS_VISIBLE, sink_, {0, 26, 240, 294});
  SetForegroundWindow(dialog);
  wtest::Pump();
  wtest::TheTrace().Take();
  dtest::Key(VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([] {
    for (const wtest::Entry& e : wtest::TheTrace().Take())
      if (e.message == WM_KEYDOWN && e.wParam == VK_ESCAPE) return true;
    return false;
  })) << "the dialog in front got the key";
  wtest::Pump();
  EXPECT_TRUE(Only(WM_HOTKEY).empty()) << "the window beneath heard nothing";
  DestroyWindow(dialog);
  DestroyWindow(bar);
}

// A menu open over the window takes the Back key first and closes; the window's override does
// not see it.
TEST_F(MenuBarTest, BackKeyClosesAMenuOpenOverTheOverridingWindow) {
  HWND bar = MakeBar(sink_, IDR_OKMENU_BAR);
  ASSERT_NE(bar, nullptr);
  SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 7, u"Seven");
  std::atomic<bool> closedByKey{false};
  std::thread user([&] {
    auto menuShown = [] {
      HWND popup = FindWindowW(u"ZbPopupMenu", nullptr);
      return popup && IsWindowVisible(popup);
    };
    for (int i = 0; i < 2000 && !menuShown(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    dtest::Key(VK_ESCAPE);
    for (int i = 0; i < 2000 && menuShown(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    closedByKey = !menuShown();
    // A menu the key left open is closed by a tap beside it, so that the test ends.
    if (!closedByKey) {
      Stylus(zb::input::Kind::StylusDown, POINT{230, 60});
      Stylus(zb::input::Kind::StylusUp, POINT{230, 60});
    }
  });
  const UINT chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 100, sink_, nullptr);
  user.join();
  DestroyMenu(menu);
  EXPECT_EQ(chosen, 0u);
  EXPECT_TRUE(closedByKey) << "the key closed the menu";
  wtest::Pump();
  EXPECT_TRUE(Only(WM_HOTKEY).empty()) << "the window heard nothing";
  DestroyWindow(bar);
}

// A list that asks the shell about a hold at every press, as the name lists do.
WNDPROC gListProc = nullptr;
DWORD gGesture = 0xFFFF;

LRESULT CALLBACK HoldingList(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  const LRESULT r = CallWindowProcW(gListProc, hwnd, m, w, l);
  if (m == WM_LBUTTONDOWN) {
    SHRGINFO info{sizeof info, hwnd, {static_cast<SHORT>(LOWORD(l)), static_cast<SHORT>(HIWORD(l))}, SHRG_NOTIFYPARENT};
    gGesture = SHRecognizeGesture(&info);
  }
  return r;
}

// A one-row list of `parent` that asks the shell about a hold at every press.
HWND MakeHoldingList(HWND parent) {
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 40, 200, 100, parent,
                              reinterpret_cast<HMENU>(1023), nullptr, nullptr);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Rock"));
  gListProc = reinterpret_cast<WNDPROC>(SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(HoldingList)));
  return list;
}

TEST_F(MenuBarTest, HoldBecomesTheContextMenuGestureAndAReleaseDoesNot) {
  HWND list = MakeHoldingList(sink_);
  RECT r;
  GetWindowRect(list, &r);
  const POINT at{r.left + 20, r.top + 5};
  // Pressed and released before the shell looks: no gesture, and the list still gets its release.
  gGesture = 0xFFFF;
  Stylus(zb::input::Kind::StylusDown, at);
  Stylus(zb::input::Kind::StylusUp, at);
  wtest::Pump();
  EXPECT_EQ(gGesture, 0u);
  EXPECT_EQ(GetCapture(), nullptr) << "the release reached the list";
  EXPECT_TRUE(Only(WM_NOTIFY).empty());
  // Held: the gesture, told to the parent with the screen point. Away from the first tap, so the
  // press is not the second half of a double tap.
  const POINT held{at.x, at.y + 40};
  gGesture = 0xFFFF;
  Stylus(zb::input::Kind::StylusDown, held);
  ASSERT_TRUE(PumpUntil([] { return gGesture != 0xFFFF; }));
  EXPECT_EQ(gGesture, static_cast<DWORD>(GN_CONTEXTMENU));
  ASSERT_EQ(Only(WM_NOTIFY).size(), 1u);
  EXPECT_EQ(Only(WM_NOTIFY)[0].code, static_cast<UINT>(GN_CONTEXTMENU));
  EXPECT_EQ(Only(WM_NOTIFY)[0].from, list);
  EXPECT_EQ(Only(WM_NOTIFY)[0].at.x, held.x);
  EXPECT_EQ(Only(WM_NOTIFY)[0].at.y, held.y);
  Stylus(zb::input::Kind::StylusUp, held);
  wtest::Pump();
  SHRGINFO bad{4, list, {0, 0}, 0};
  EXPECT_EQ(SHRecognizeGesture(&bad), 0u);
}

// The hold is the stylus's own second: a list whose thread was busy for the whole hold, and finds
// the press and the release waiting together, still has the gesture; a tap made meanwhile is a
// tap, and so is a press that a key or a move away ended before the second, whatever came after
// it. The device's clock is the test's, moved on between the stylus's events.
struct BusyHold {
  const char* what;
  uint64_t heldMs;    // from the press to the release
  uint64_t endedMs;   // a key pressed, or the stylus moved away, this long after the press (0: none)
  bool byKey;         // what ended it first was a key
  DWORD gesture;
};
constexpr BusyHold kBusyHolds[] = {
    {"held a second and a half", 1500, 0, false, GN_CONTEXTMENU},
    {"tapped", 200, 0, false, 0},
    {"a key pressed at once, the stylus lifted a second later", 1500, 300, true, 0},
    {"moved away at once, lifted a second later", 1500, 300, false, 0},
};

TEST_F(MenuBarTest, AHoldIsTheStylussSecondWhateverKeptTheThreadBusy) {
  HWND list = MakeHoldingList(sink_);
  SetFocus(list);
  RECT r;
  GetWindowRect(list, &r);
  const POINT at{r.left + 20, r.top + 5};
  zb::testing::TakeOverClock(GetTickCount());
  for (const BusyHold& c : kBusyHolds) {
    SCOPED_TRACE(c.what);
    Log().clear();
    gGesture = 0xFFFF;
    Stylus(zb::input::Kind::StylusDown, at);
    const POINT end{at.x, c.endedMs && !c.byKey ? at.y + 60 : at.y};
    if (c.endedMs) {
      zb::testing::AdvanceClock(c.endedMs);
      if (c.byKey) {
        zb::input::Deliver({zb::input::Kind::KeyDown, 0, 0, VK_SPACE});
        zb::input::Deliver({zb::input::Kind::KeyUp, 0, 0, VK_SPACE});
      } else {
        Stylus(zb::input::Kind::StylusMove, end);
      }
    }
    zb::testing::AdvanceClock(c.heldMs - c.endedMs);
    Stylus(zb::input::Kind::StylusUp, end);
    wtest::Pump();
    EXPECT_EQ(gGesture, c.gesture);
    EXPECT_EQ(Only(WM_NOTIFY).size(), c.gesture ? 1u : 0u) << "the parent told of the gesture";
    EXPECT_EQ(GetCapture(), nullptr) << "the release reached the list";
    zb::testing::AdvanceClock(2000);  // the next press is no second tap
  }
  zb::testing::ReleaseClock();
  DestroyWindow(list);
}

// The wait for a hold runs the thread's messages as a box does: entered holding a critical
// section another thread takes, it is reported as every modal loop is.
TEST_F(MenuBarTest, AHoldWaitedForHoldingASharedLockIsReported) {
  zb::testing::EnvScope log("ZONBREL_MODAL_LOCKS", "log");
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE, 10, 40, 200, 100, sink_, nullptr, nullptr,
                              nullptr);
  RECT r;
  GetWindowRect(list, &r);
  const POINT at{r.left + 20, r.top + 5};
  Stylus(zb::input::Kind::StylusDown, at);
  Stylus(zb::input::Kind::StylusUp, at);
  {
    zb::testing::SharedSectionHeld held;
    SHRGINFO info{sizeof info, list, {20, 5}, 0};
    EXPECT_EQ(SHRecognizeGesture(&info), 0u) << "the press and release waiting end it";
  }
  wtest::Pump();
  EXPECT_NE(zb::testing::ModalReport("gesture"), "");
}

}  // namespace
