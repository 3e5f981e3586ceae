// Menus: building and changing them with the platform's answers (previous states, -1 for a
// missing item, searches by command that reach into submenus), menu resources, and popups:
// scripted answers that respect greying, WM_INITMENUPOPUP before the popup is read, the real
// popup taking taps and keys, where a submenu opens beside its parent, and a popup taller than the
// screen scrolling within it, and a turn of the screen dismissing the popup that shows.
#include <algorithm>
#include <memory>

#include "control_support.h"
#include "gwes/menus/menu_popup.h"
#include "resources/ids.h"
#include "testing/deadline.h"
#include "turn_support.h"

namespace {

using namespace ctest;

std::u16string TextOf(HMENU menu, UINT item, UINT flags) {
  char16_t text[64] = {};
  GetMenuStringW(menu, item, text, 64, flags);
  return text;
}

class MenuTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    zb::wm::ClearPopupMenuScript();
    zb::wm::ClearShownPopupMenus();
  }
  void TearDown() override {
    zb::wm::ClearPopupMenuScript();
    zb::wm::ClearShownPopupMenus();
    ControlTest::TearDown();
  }
};

TEST_F(MenuTest, ItemsAreFoundByPositionOrByCommandThroughSubmenus) {
  HMENU popup = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 11, u"Shuffle"));
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 1, u"Open"));
  ASSERT_TRUE(AppendMenuW(popup, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Play"));
  ASSERT_TRUE(InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 2, u"New"));
  ASSERT_TRUE(InsertMenuW(popup, 1, MF_BYCOMMAND | MF_STRING, 3, u"Before Open"));
  EXPECT_EQ(GetMenuItemCount(popup), 5);
  const UINT ids[] = {2, 3, 1, 0, 0xFFFFFFFF};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetMenuItemID(popup, i), ids[i]) << i;
  EXPECT_EQ(GetSubMenu(popup, 4), sub);
  EXPECT_EQ(GetSubMenu(popup, 0), nullptr);
  EXPECT_EQ(TextOf(popup, 1, MF_BYPOSITION), u"Before Open");
  EXPECT_EQ(TextOf(popup, 11, MF_BYCOMMAND), u"Shuffle") << "by command, inside the submenu";
  // Checks and greying answer the previous state, -1 for an item that is not there.
  EXPECT_EQ(CheckMenuItem(popup, 11, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(popup, 11, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(popup, 99, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFF);
  EXPECT_EQ(EnableMenuItem(popup, 0, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(popup, 1, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(popup, 98, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(GetMenuState(popup, 1, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(popup, 4, MF_BYPOSITION), static_cast<UINT>(MAKELONG(MF_POPUP, 1)));
  EXPECT_EQ(GetMenuState(popup, 3, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_TRUE(ModifyMenuW(popup, 3, MF_BYCOMMAND | MF_STRING, 4, u"Renamed"));
  EXPECT_EQ(TextOf(popup, 4, MF_BYCOMMAND), u"Renamed");
  EXPECT_TRUE(RemoveMenu(popup, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub)) << "removing leaves the submenu";
  EXPECT_TRUE(AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Play"));
  EXPECT_TRUE(DestroyMenu(popup));
  EXPECT_FALSE(IsMenu(sub)) << "destroying takes the submenus";
  EXPECT_EQ(GetMenuItemCount(popup), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(MenuTest, ItemInfoReadsAndWritesEachField) {
  HMENU popup = CreatePopupMenu();
  MENUITEMINFOW in{sizeof in, MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA, 0, MFS_CHECKED, 7, nullptr,
                   nullptr, nullptr, 0x1234, const_cast<LPWSTR>(u"Equalizer"), 0};
  ASSERT_TRUE(InsertMenuItemW(popup, 0, TRUE, &in));
  char16_t text[4];
  MENUITEMINFOW out{sizeof out, MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA, 0, 0, 0, nullptr, nullptr, nullptr, 0, text, 4};
  ASSERT_TRUE(GetMenuItemInfoW(popup, 7, FALSE, &out));
  EXPECT_EQ(out.wID, 7u);
  EXPECT_EQ(out.fState, static_cast<UINT>(MFS_CHECKED));
  EXPECT_EQ(out.dwItemData, 0x1234u);
  EXPECT_EQ(std::u16string(text), u"Equ") << "cut to the buffer";
  EXPECT_EQ(out.cch, 3u);
  out.dwTypeData = nullptr;
  ASSERT_TRUE(GetMenuItemInfoW(popup, 0, TRUE, &out));
  EXPECT_EQ(out.cch, 9u) << "without a buffer, the length";
  MENUITEMINFOW grey{sizeof grey, MIIM_STATE, 0, MFS_GRAYED, 0, nullptr, nullptr, nullptr, 0, nullptr, 0};
  ASSERT_TRUE(SetMenuItemInfoW(popup, 7, FALSE, &grey));
  EXPECT_EQ(GetMenuState(popup, 7, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_FALSE(GetMenuItemInfoW(popup, 8, FALSE, &out));
  DestroyMenu(popup);
}

TEST_F(MenuTest, MenuResourceBuildsTheSameTree) {
  HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_POPUP));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(TextOf(bar, 0, MF_BYPOSITION), u"Menu");
  ASSERT_EQ(GetMenuItemCount(popup), 5);
  EXPECT_EQ(TextOf(popup, IDM_OPEN, MF_BYCOMMAND), u"&Open...");
  EXPECT_EQ(GetMenuState(popup, IDM_SAVE, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuState(popup, IDM_SHUFFLE, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuItemID(popup, 4), static_cast<UINT>(IDM_EXIT));
  DestroyMenu(bar);
}

TEST_F(MenuTest, ScriptedPopupAnswersAfterTheOwnerPreparesIt) {
  HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_POPUP));
  HMENU popup = GetSubMenu(bar, 0);
  // The owner checks "Exit" when the popup is about to show, as the player does with its menus.
  WNDCLASSW wc{};
  wc.lpszClassName = u"MenuOwner";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_INITMENUPOPUP) CheckMenuItem(reinterpret_cast<HMENU>(w), IDM_EXIT, MF_BYCOMMAND | MF_CHECKED);
    if (m == WM_COMMAND) Notes().push_back({m, LOWORD(w), HIWORD(w), 0});
    return DefWindowProcW(h, m, w, l);
  };
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"MenuOwner", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    UINT scripted;
    UINT flags;
    BOOL answer;     // what TrackPopupMenuEx returns
    int commands;    // WM_COMMAND messages the owner gets
  };
  const Case cases[] = {
      {IDM_OPEN, TPM_RETURNCMD, IDM_OPEN, 0},
      {IDM_SAVE, TPM_RETURNCMD, 0, 0},      // greyed: cannot be chosen
      {IDM_SHUFFLE, TPM_RETURNCMD, IDM_SHUFFLE, 0},  // inside the submenu
      {0, TPM_RETURNCMD, 0, 0},             // dismissed
      {IDM_EXIT, 0, TRUE, 1},               // chosen without TPM_RETURNCMD: a WM_COMMAND
  };
  for (const Case& c : cases) {
    Notes().clear();
    zb::wm::ScriptPopupMenu(c.scripted);
    EXPECT_EQ(TrackPopupMenuEx(popup, c.flags | TPM_BOTTOMALIGN, 100, 200, owner, nullptr), c.answer) << c.scripted;
    wtest::Pump();
    EXPECT_EQ(static_cast<int>(Notes().size()), c.commands);
  }
  const auto shown = zb::wm::ShownPopupMenus();
  ASSERT_EQ(shown.size(), std::size(cases));
  EXPECT_EQ(shown[0].texts, (std::vector<std::u16string>{u"&Open...", u"Save", u"", u"Play", u"Exit"}));
  EXPECT_EQ(shown[0].states[4] & MF_CHECKED, static_cast<UINT>(MF_CHECKED)) << "read after WM_INITMENUPOPUP";
  EXPECT_EQ(shown[0].ids[3], 0xFFFFFFFF);
  EXPECT_EQ(shown[1].answer, 0u);
  EXPECT_EQ(shown[4].at.y, 200);
  DestroyWindow(owner);
  DestroyMenu(bar);
}

// The popup's own loop runs on this thread; what the test does while it shows is done by the
// owner, when the loop hands it a message posted before the popup opened.
// A step that sets Again() is run again a little later, by a timer of the owner's: the loop goes
// on meanwhile with what it has queued, timers included.
struct Driver {
  static constexpr UINT_PTR kAgainTimer = 1000;
  static std::vector<std::function<void()>>& Steps() {
    static std::vector<std::function<void()>> steps;
    return steps;
  }
  // A window over the whole screen that runs the steps and owns the popups.
  static HWND Owner() {
    WNDCLASSW wc{};
    wc.lpszClassName = u"MenuDriver";
    wc.lpfnWndProc = Proc;
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, u"MenuDriver", u"", WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
    wtest::Pump();
    return owner;
  }
  static bool& Again() {
    static bool again = false;
    return again;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER && w >= kAgainTimer) {
      KillTimer(h, w);
      m = WM_APP;
      w -= kAgainTimer;
    }
    if (m == WM_APP && w < Steps().size()) {
      Again() = false;
      Steps()[w]();
      if (Again()) {
        SetTimer(h, kAgainTimer + w, 30, nullptr);
      } else if (w + 1 < Steps().size()) {
        PostMessageW(h, WM_APP, w + 1, 0);
      }
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  }
};

void TapItem(int index) {
  POINT p;
  ASSERT_TRUE(zb::wm::PopupMenuItemPoint(zb::wm::ShowingPopupMenu(), index, &p));
  zb::input::Deliver({zb::input::Kind::StylusDown, p.x, p.y});
  zb::input::Deliver({zb::input::Kind::StylusUp, p.x, p.y});
}

TEST_F(MenuTest, ShownPopupTakesTapsAndKeys) {
  HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_POPUP));
  HMENU popup = GetSubMenu(bar, 0);
  WNDCLASSW wc{};
  wc.lpszClassName = u"MenuDriver";
  wc.lpfnWndProc = Driver::Proc;
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"MenuDriver", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  wtest::Pump();
  auto run = [&](std::vector<std::function<void()>> steps) {
    Driver::Steps() = std::move(steps);
    PostMessageW(owner, WM_APP, 0, 0);
    return TrackPopupMenuEx(popup, TPM_RETURNCMD, 20, 40, owner, nullptr);
  };
  EXPECT_EQ(run({[] {
              EXPECT_NE(zb::wm::ShowingPopupMenu(), nullptr);
              TapItem(4);
            }}),
            IDM_EXIT);
  EXPECT_EQ(run({[] { TapItem(1); }, [] { TapItem(0); }}), IDM_OPEN) << "a tap on a greyed item chooses nothing";
  // The submenu opens beside its item; a tap inside it chooses.
  EXPECT_EQ(run({[] { TapItem(3); },
                 [] {
                   HWND sub = zb::wm::ShowingPopupMenu();
                   RECT r;
                   GetWindowRect(sub, &r);
                   EXPECT_GT(r.left, 20) << "beside the first popup";
                   TapItem(1);
                 }}),
            IDM_REPEAT);
  EXPECT_EQ(run({[] {
              zb::input::Deliver({zb::input::Kind::StylusDown, 230, 310});
              zb::input::Deliver({zb::input::Kind::StylusUp, 230, 310});
            }}),
            0)
      << "a tap elsewhere dismisses";
  EXPECT_EQ(run({[] {
              for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) dtest::Key(vk);  // the separator is passed over
            }}),
            IDM_EXIT);
  EXPECT_EQ(run({[] { dtest::Key(VK_ESCAPE); }}), 0);
  EXPECT_EQ(zb::wm::ShowingPopupMenu(), nullptr);
  // At the screen's right edge, as the player's "..." menu: the submenu opens on the left of its
  // item, and the tap that opened it chooses nothing in it.
  HWND first = nullptr, second = nullptr;
  Driver::Steps() = {[&] {
                       first = zb::wm::ShowingPopupMenu();
                       POINT p;
                       ASSERT_TRUE(zb::wm::PopupMenuItemPoint(first, 3, &p));
                       zb::input::Deliver({zb::input::Kind::StylusDown, p.x, p.y});
                     },
                     [&] {
                       EXPECT_EQ(zb::wm::PopupMenuHotItem(first), 3) << "highlighted while the stylus is down";
                       second = zb::wm::ShowingPopupMenu();
                       EXPECT_NE(second, first) << "the submenu is open";
                       RECT a, b;
                       GetWindowRect(first, &a);
                       GetWindowRect(second, &b);
                       EXPECT_LE(b.right, a.left + 8) << "beside the first popup, not over it";
                       POINT p;
                       ASSERT_TRUE(zb::wm::PopupMenuItemPoint(first, 3, &p));
                       zb::input::Deliver({zb::input::Kind::StylusUp, p.x, p.y});
                     },
                     [&] {
                       EXPECT_EQ(zb::wm::ShowingPopupMenu(), second) << "still open: the tap ran no command";
                       TapItem(1);
                     }};
  PostMessageW(owner, WM_APP, 0, 0);
  EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_RIGHTALIGN, 239, 40, owner, nullptr), IDM_REPEAT)
      << "a tap in the open submenu chooses";
  EXPECT_EQ(FindWindowW(u"ZbPopupMenu", nullptr), nullptr) << "no popup window is left";
  DestroyWindow(owner);
  DestroyMenu(bar);
}

// A turn of the screen dismisses the popup that shows: it was placed for the old screen, low on
// the upright one where the turned one ends. The owner hears the turn, and a popup opened on the
// new screen takes a tap on its last item; each way, at both sizes.
using MenuTurnTest = wtest::OnTestScreen<MenuTest>;

TEST_P(MenuTurnTest, ATurnOfTheScreenDismissesTheShownPopup) {
  HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_POPUP));
  HMENU popup = GetSubMenu(bar, 0);
  const wtest::TestScreen& s = GetParam();
  HWND owner = Driver::Owner();
  for (DWORD orientation : {DMDO_90, DMDO_0}) {
    SCOPED_TRACE(orientation);
    const int low = GetSystemMetrics(SM_CYSCREEN) - 8;
    bool outlived = false;
    Driver::Steps() = {[&] { ASSERT_EQ(zb::testing::TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL); },
                       [&] {
                         if (!zb::wm::ShowingPopupMenu()) return;
                         outlived = true;
                         wtest::KeepScreen("menu-turn", std::string(s.name) + "-outlived-" + std::to_string(orientation));
                         dtest::Key(VK_ESCAPE);
                       }};
    PostMessageW(owner, WM_APP, 0, 0);
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_BOTTOMALIGN, 20, low, owner, nullptr), 0);
    EXPECT_FALSE(outlived) << "the popup placed for the old screen still showed after the turn";
    wtest::Pump();
    EXPECT_EQ(FindWindowW(u"ZbPopupMenu", nullptr), nullptr) << "no popup window is left";
    Driver::Steps() = {[&] {
      wtest::KeepScreen("menu-turn", std::string(s.name) + "-opened-after-" + std::to_string(orientation));
      TapItem(4);
    }};
    PostMessageW(owner, WM_APP, 0, 0);
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_BOTTOMALIGN, 20, GetSystemMetrics(SM_CYSCREEN) - 8, owner, nullptr),
              static_cast<BOOL>(IDM_EXIT))
        << "a tap on the last item of a popup opened on the turned screen";
  }
  DestroyWindow(owner);
  wtest::Pump();
  DestroyMenu(bar);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuTurnTest, ::testing::ValuesIn(wtest::kTurnScreens), wtest::TestScreenName);

// Where a submenu opens, by the room the screen leaves beside its parent popup: to the right, to
// the left, or, with room on neither side, over the parent only by what the roomier side lacks and
// below (or, low on the screen, above) the item that opened it, which stays uncovered.
TEST_F(MenuTest, ASubmenuOpensBesideItsParentOrClearOfItsItem) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HWND owner = Driver::Owner();
  enum Side { kRight, kLeft, kBelow, kAbove };
  struct Case {
    const char* name;
    const char16_t* parentText;  // its length sets the parent's width
    const char16_t* subText;     // and the submenu's
    int x, y;                    // where the parent opens, as fractions of the screen in eighths
    UINT align;
    Side side;
  };
  const Case cases[] = {
      {"room on the right", u"Add", u"New Playlist", 0, 1, TPM_LEFTALIGN, kRight},
      {"room on the left only", u"Add", u"New Playlist", 8, 1, TPM_RIGHTALIGN, kLeft},
      {"room on neither side", u"Add To Playlist and more", u"A playlist with a long name", 4, 1, TPM_CENTERALIGN, kBelow},
      {"neither, low on the screen", u"Add To Playlist and more", u"A playlist with a long name", 4, 7,
       TPM_CENTERALIGN | TPM_BOTTOMALIGN, kAbove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HMENU sub = CreatePopupMenu();
    for (UINT id = 1; id <= 3; ++id) AppendMenuW(sub, MF_STRING, id, c.subText);
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 10, u"Play");
    AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), c.parentText);
    AppendMenuW(popup, MF_STRING, 11, u"Delete");
    RECT parent{}, item{}, opened{};
    Driver::Steps() = {[&] {
                         HWND first = zb::wm::ShowingPopupMenu();
                         GetWindowRect(first, &parent);
                         // The item's row: across the parent, half-way to the items above and below.
                         POINT above, at, below;
                         ASSERT_TRUE(zb::wm::PopupMenuItemPoint(first, 0, &above));
                         ASSERT_TRUE(zb::wm::PopupMenuItemPoint(first, 1, &at));
                         ASSERT_TRUE(zb::wm::PopupMenuItemPoint(first, 2, &below));
                         item = RECT{parent.left, (above.y + at.y) / 2, parent.right, (at.y + below.y) / 2};
                         zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
                         zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
                       },
                       [&] {
                         GetWindowRect(zb::wm::ShowingPopupMenu(), &opened);
                         dtest::Key(VK_ESCAPE);
                         dtest::Key(VK_ESCAPE);
                       }};
    PostMessageW(owner, WM_APP, 0, 0);
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD | c.align, c.x * width / 8, c.y * height / 8, owner, nullptr), 0);
    ASSERT_FALSE(IsRectEmpty(&opened)) << "the submenu opened";
    ASSERT_FALSE(EqualRect(&opened, &parent)) << "the submenu opened";
    const LONG w = opened.right - opened.left, roomier = std::max<LONG>(width - parent.right, parent.left);
    RECT common{};
    EXPECT_FALSE(IntersectRect(&common, &opened, &item)) << "the item stays uncovered";
    EXPECT_TRUE(opened.left >= 0 && opened.top >= 0 && opened.right <= width && opened.bottom <= height);
    const LONG over = std::max<LONG>(0, std::min(opened.right, parent.right) - std::max(opened.left, parent.left));
    EXPECT_EQ(over, std::max<LONG>(0, w - roomier)) << "over the parent by what the roomier side lacks";
    switch (c.side) {
      case kRight:
        EXPECT_EQ(opened.left, parent.right);
        EXPECT_EQ(opened.top, item.top) << "level with its item";
        break;
      case kLeft:
        EXPECT_EQ(opened.right, parent.left);
        EXPECT_EQ(opened.top, item.top) << "level with its item";
        break;
      case kBelow:
        ASSERT_GT(w, roomier) << "no side has room";
        EXPECT_EQ(opened.top, item.bottom) << "just below the item";
        break;
      case kAbove:
        ASSERT_GT(w, roomier) << "no side has room";
        EXPECT_EQ(opened.bottom, item.top) << "just above the item";
        break;
    }
    DestroyMenu(popup);
  }
  DestroyWindow(owner);
}

// A popup taller than the screen is cut to it, and its arrow strips bring every item within the
// stylus's reach: a tap on the bottom strip moves the items up by one, the stylus held there moves
// them on to the last, the top strip moves them back; the keys scroll the item they light into
// sight.
TEST_F(MenuTest, APopupTallerThanTheScreenScrollsWithinIt) {
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HWND owner = Driver::Owner();
  constexpr int kItems = 40;
  constexpr UINT kFirstId = 100, kLastId = kFirstId + kItems - 1;
  HMENU popup = CreatePopupMenu();
  for (int i = 0; i < kItems; ++i)
    AppendMenuW(popup, MF_STRING, kFirstId + i, (u"List " + std::u16string(1, u'0' + i / 10) + char16_t(u'0' + i % 10)).c_str());
  auto shows = [](int item) {
    POINT p;
    return zb::wm::PopupMenuItemPoint(zb::wm::ShowingPopupMenu(), item, &p);
  };
  auto tap = [](POINT p) {
    zb::input::Deliver({zb::input::Kind::StylusDown, p.x, p.y});
    zb::input::Deliver({zb::input::Kind::StylusUp, p.x, p.y});
  };
  // The middle of the bottom and the top strip, a few pixels in from the popup's edge.
  RECT r{};
  auto bottomStrip = [&] { return POINT{(r.left + r.right) / 2, r.bottom - 5}; };
  auto topStrip = [&] { return POINT{(r.left + r.right) / 2, r.top + 5}; };
  POINT lastAt{};
  std::unique_ptr<zb::testing::Deadline> deadline;
  Driver::Steps() = {[&] {
                       GetWindowRect(zb::wm::ShowingPopupMenu(), &r);
                       EXPECT_GE(r.top, 0);
                       EXPECT_LE(r.bottom, height) << "the popup is cut to the screen";
                       EXPECT_TRUE(shows(0));
                       EXPECT_FALSE(shows(kItems - 1)) << "the last item waits below the bottom strip";
                       tap(bottomStrip());
                     },
                     [&] {
                       EXPECT_FALSE(shows(0)) << "a tap on the bottom strip moves the items up by one";
                       EXPECT_TRUE(shows(1));
                       zb::input::Deliver({zb::input::Kind::StylusDown, bottomStrip().x, bottomStrip().y});
                       deadline = std::make_unique<zb::testing::Deadline>();
                     },
                     [&] {
                       // Held there, the strip moves them on by itself.
                       if (!shows(kItems - 1) && !deadline->Passed()) {
                         Driver::Again() = true;
                         return;
                       }
                       zb::input::Deliver({zb::input::Kind::StylusUp, bottomStrip().x, bottomStrip().y});
                       ASSERT_TRUE(shows(kItems - 1)) << "held on the bottom strip, the items move on to the last";
                       ASSERT_TRUE(zb::wm::PopupMenuItemPoint(zb::wm::ShowingPopupMenu(), kItems - 1, &lastAt));
                       EXPECT_LT(lastAt.y, r.bottom - 10) << "above the strip";
                       tap(bottomStrip());
                     },
                     [&] {
                       POINT now{};
                       ASSERT_TRUE(zb::wm::PopupMenuItemPoint(zb::wm::ShowingPopupMenu(), kItems - 1, &now));
                       EXPECT_EQ(now.y, lastAt.y) << "at the end the strip moves nothing";
                       ASSERT_TRUE(zb::wm::PopupMenuItemPoint(zb::wm::ShowingPopupMenu(), kItems - 2, &lastAt));
                       tap(topStrip());
                     },
                     [&] {
                       EXPECT_FALSE(shows(kItems - 1)) << "a tap on the top strip moves the items down";
                       POINT now{};
                       ASSERT_TRUE(zb::wm::PopupMenuItemPoint(zb::wm::ShowingPopupMenu(), kItems - 2, &now));
                       EXPECT_GT(now.y, lastAt.y) << "by a row";
                       tap(bottomStrip());
                     },
                     [&] {
                       ASSERT_TRUE(zb::wm::PopupMenuItemPoint(zb::wm::ShowingPopupMenu(), kItems - 1, &lastAt));
                       tap(lastAt);
                     }};
  PostMessageW(owner, WM_APP, 0, 0);
  EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD, 20, 40, owner, nullptr), static_cast<BOOL>(kLastId))
      << "the last item, tapped once in reach";

  // The keys: Up from nothing lit wraps to the last item and scrolls it into sight, Down from
  // there wraps to the first.
  Driver::Steps() = {[&] {
    dtest::Key(VK_UP);
    dtest::Key(VK_RETURN);
  }};
  PostMessageW(owner, WM_APP, 0, 0);
  EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD, 20, 40, owner, nullptr), static_cast<BOOL>(kLastId));
  Driver::Steps() = {[&] {
                       dtest::Key(VK_UP);
                       dtest::Key(VK_DOWN);
                     },
                     [&] {
                       EXPECT_TRUE(shows(0)) << "the first item scrolled back into sight";
                       EXPECT_EQ(zb::wm::PopupMenuHotItem(zb::wm::ShowingPopupMenu()), 0);
                       dtest::Key(VK_RETURN);
                     }};
  PostMessageW(owner, WM_APP, 0, 0);
  EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD, 20, 40, owner, nullptr), static_cast<BOOL>(kFirstId));
  EXPECT_EQ(FindWindowW(u"ZbPopupMenu", nullptr), nullptr) << "no popup window is left";
  DestroyMenu(popup);
  DestroyWindow(owner);
}

}  // namespace
