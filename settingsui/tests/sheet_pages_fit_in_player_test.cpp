// Every page of the settings sheet in the running player, at 240x320 and 480x640, upright and
// turned while it is open: the page's last control (the lowest) lies on the screen above the sheet's tabs, where a
// tap reaches it, once a page taller than its room (the Vis page's "Cycle Colors" on a landscape
// screen) is scrolled by its scroll bar as a user scrolls it; and the tap is taken. The screens
// are kept for a person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "core/tests/support/screen_turn.h"
#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class SheetPagesFit : public SheetInPlayer, public ::testing::WithParamInterface<TurnedScreen> {
 protected:
  SheetPagesFit() : SheetInPlayer("sheet-pages") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    const NamedScreen& s = GetParam().screen;
    UseScreen(s.width, s.height, s.dpi);
    // The plug-in libraries beside the player, for the Vis page's chooser and the DSP and Plugins
    // pages.
    for (const char* library : {"vis_omnia.dll", "dsp_omnia.dll", "gen_omnia.dll"})
      fs::copy_file(fs::path(PLUGINS_FOLDER) / library, device.ProgramFile(library), fs::copy_options::overwrite_existing);
  }
  static RECT RectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  static bool Is(HWND w, const char16_t* className) {
    WCHAR name[64] = {};
    return GetClassNameW(w, name, 64) && _wcsicmp(name, className) == 0;
  }
  static bool IsCheckBox(HWND w) {
    const LONG type = GetWindowLongW(w, GWL_STYLE) & 0xF;
    return Is(w, u"BUTTON") && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
  }
  // The page's last control: of its shown, enabled controls (its scroll bar aside) the lowest, of
  // two as low the one further right.
  static HWND LastControl(HWND page) {
    HWND last = nullptr;
    for (HWND w = GetWindow(page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (!IsWindowVisible(w) || !IsWindowEnabled(w) || Is(w, u"SCROLLBAR")) continue;
      const RECT r = RectOf(w), l = last ? RectOf(last) : RECT{};
      if (!last || r.bottom > l.bottom || (r.bottom == l.bottom && r.right > l.right)) last = w;
    }
    return last;
  }
  static HWND ScrollBarOf(HWND page) {
    for (HWND w = GetWindow(page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (Is(w, u"SCROLLBAR") && IsWindowVisible(w)) return w;
    return nullptr;
  }
  // Whether `inner` lies wholly inside `outer`.
  static bool Within(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
  }
  // A rectangle's corners, as a failure names them.
  static std::string Corners(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," + std::to_string(r.bottom);
  }
  // What a user sees of the page: the page above the sheet's row of tabs, within the screen.
  static RECT Seen(HWND page, HWND tabs) {
    RECT r = RectOf(page), tab{};
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&tab), 2);
    r.bottom = std::min(r.bottom, tab.top);
    r.right = std::min<LONG>(r.right, GetSystemMetrics(SM_CXSCREEN));
    r.bottom = std::min<LONG>(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    return r;
  }
  // The control brought into what is seen of the page as a user brings it: taps on the down arrow
  // at the foot of the page's scroll bar, each waited for, while it lies below.
  void ScrollTo(HWND page, HWND tabs, HWND control) {
    for (int taps = 0; taps < 40 && !Within(RectOf(control), Seen(page, tabs)); ++taps) {
      HWND bar = ScrollBarOf(page);
      if (!bar) return;
      const RECT b = RectOf(bar);
      const LONG before = RectOf(control).top;
      Tap(POINT{(b.left + b.right) / 2, b.bottom - (b.right - b.left) / 2});
      ReadUntil([&] { return static_cast<LRESULT>(RectOf(control).top); }, [&](LRESULT top) { return top != before; });
    }
  }
  // A tap on the control, taken as its kind takes one: a slider moves toward the tap, a check box
  // turns over and a drop-down drops its list; a button shows pushed, and a list or a tree selects the row, while the stylus
  // is on it (which slides off before it lifts, so that nothing is chosen).
  void TapAndSeeItTaken(HWND control) {
    const RECT r = RectOf(control);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (Is(control, TRACKBAR_CLASSW)) {
      const LRESULT low = SendMessageW(control, TBM_GETRANGEMIN, 0, 0), high = SendMessageW(control, TBM_GETRANGEMAX, 0, 0);
      const LRESULT before = SendMessageW(control, TBM_GETPOS, 0, 0);
      const int x = before * 2 > low + high ? r.left + (r.right - r.left) / 10 : r.right - (r.right - r.left) / 10;
      Tap(POINT{x, middle.y});
      EXPECT_NE(ReadUntil([&] { return SendMessageW(control, TBM_GETPOS, 0, 0); }, [&](LRESULT v) { return v != before; }),
                before)
          << "the slider did not move";
      return;
    }
    if (IsCheckBox(control)) {
      const LRESULT before = SendMessageW(control, BM_GETCHECK, 0, 0);
      Tap(middle);
      EXPECT_NE(ReadUntil([&] { return SendMessageW(control, BM_GETCHECK, 0, 0); }, [&](LRESULT v) { return v != before; }),
                before)
          << "the check box did not turn over";
      return;
    }
    if (Is(control, u"COMBOBOX")) {
      Tap(middle);
      EXPECT_EQ(ReadUntil([&] { return SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0); }, [](LRESULT v) { return v != 0; }), 1)
          << "the drop-down did not drop its list";
      Tap(middle);  // and folds it again, the choice as it was
      EXPECT_EQ(ReadUntil([&] { return SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0); }, [](LRESULT v) { return v == 0; }), 0);
      return;
    }
    // What shows the stylus on the control, and where it is pressed.
    std::function<LRESULT()> pressed;
    POINT at = middle;
    if (Is(control, u"BUTTON")) {
      pressed = [control] { return LRESULT{(SendMessageW(control, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0}; };
    } else if (Is(control, WC_LISTVIEWW)) {
      const int row = static_cast<int>(SendMessageW(control, LVM_GETTOPINDEX, 0, 0)) + 1;
      RECT item{LVIR_BOUNDS, 0, 0, 0};
      ASSERT_TRUE(SendMessageW(control, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
      MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&item), 2);
      at = POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
      pressed = [control, row] { return LRESULT{SendMessageW(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == row}; };
    } else if (Is(control, WC_TREEVIEWW)) {
      const LRESULT before = SendMessageW(control, TVM_GETNEXTITEM, TVGN_CARET, 0);
      pressed = [control, before] { return LRESULT{SendMessageW(control, TVM_GETNEXTITEM, TVGN_CARET, 0) != before}; };
    } else {
      ADD_FAILURE() << "no way to see a tap taken by this control";
      return;
    }
    ASSERT_TRUE(StylusOnScreen(shownOn, at, "mousedown"));
    EXPECT_EQ(ReadUntil(pressed, [](LRESULT v) { return v != 0; }), 1) << "the control did not take the stylus";
    ASSERT_TRUE(StylusOnScreen(shownOn, POINT{at.x, RectOf(GetParent(control)).top - 1}, "mouseup"));
  }
};

TEST_P(SheetPagesFit, EveryPagesLastControlShowsAboveTheTabsAndTakesATap) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  if (GetParam().orientation != DMDO_0) {
    // Turned with the sheet open: the shell moves it to the new screen, and its pages are laid
    // out for it.
    ASSERT_EQ(TurnScreen(GetParam().orientation), DISP_CHANGE_SUCCESSFUL);
    const RECT want = FullScreenDialogPlace();
    RECT placed{};
    ReadUntil([&] { return (placed = RectOf(sheet), EqualRect(&placed, &want)) ? LRESULT{1} : LRESULT{0}; },
              [](LRESULT same) { return same != 0; });
    ASSERT_TRUE(EqualRect(&placed, &want)) << "the sheet lies over the turned screen";
  }
  HWND tabs = ChildOfClass(sheet, WC_TABCONTROLW);
  ASSERT_NE(tabs, nullptr);
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(count, 9) << "every page, the DSP and Plugins pages among them";
  for (int index = 0; index < count; ++index) {
    HWND page = ShowPage(sheet, index);
    ASSERT_NE(page, nullptr) << "page " << index;
    WCHAR title[64] = {};
    GetWindowTextW(page, title, 64);
    const std::string name(title, title + std::char_traits<char16_t>::length(title));
    SCOPED_TRACE(name);
    HWND last = LastControl(page);
    ASSERT_NE(last, nullptr);
    ScrollTo(page, tabs, last);
    const RECT r = RectOf(last), seen = Seen(page, tabs);
    EXPECT_TRUE(Within(r, seen)) << "the last control lies at " << Corners(r) << ", out of the page's " << Corners(seen);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    HWND hit = WindowFromPoint(middle);
    EXPECT_TRUE(hit == last || IsChild(last, hit)) << "a tap there reaches another window";
    ShotShowing(std::string(GetParam().name) + "-" + std::to_string(index) + "-" + name, [&](const zb::screen::Picture& p) {
      return ShownPage(sheet) == page && !NothingWrittenIn(p, RectOf(last));
    });
    ASSERT_NO_FATAL_FAILURE(TapAndSeeItTaken(last));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), index) << "the tap went to the tabs";
  }
  Key("Escape");
  EXPECT_EQ(player->Stop(), 0);
}

// A DSP module's own controls, which the DSP page hosts in its frame, as the screen turns under
// them: chosen on the screen as it starts, then turned and turned back, they fill their frame
// across each screen, the last of them on the screen where a tap reaches it, and the tap is taken.
TEST_P(SheetPagesFit, ADspModulesOwnControlsFillTheirFrameAsTheScreenTurns) {
  constexpr int kDspPage = 5, kDspList = 1051, kFrame = 1121, kHosted = 1122;
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  const DWORD first = GetParam().orientation, other = first == DMDO_0 ? DMDO_90 : DMDO_0;
  auto turn = [&](DWORD orientation) {
    ASSERT_EQ(TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
    const RECT want = FullScreenDialogPlace();
    RECT placed{};
    ReadUntil([&] { return (placed = RectOf(sheet), EqualRect(&placed, &want)) ? LRESULT{1} : LRESULT{0}; },
              [](LRESULT same) { return same != 0; });
    ASSERT_TRUE(EqualRect(&placed, &want)) << "the sheet lies over the turned screen";
  };
  if (first != DMDO_0) {
    ASSERT_NO_FATAL_FAILURE(turn(first));
  }
  HWND page = ShowPage(sheet, kDspPage);
  ASSERT_NE(page, nullptr);
  HWND tabs = ChildOfClass(sheet, WC_TABCONTROLW);
  HWND frame = GetDlgItem(page, kFrame);
  ASSERT_NO_FATAL_FAILURE(ChooseInBox(GetDlgItem(page, kDspList), 1));  // "Bass Boost", after "DSP Disabled"
  HWND hosted = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(hosted = GetDlgItem(frame, kHosted)); }, [](LRESULT w) { return w != 0; });
  ASSERT_NE(hosted, nullptr) << "Bass Boost's controls show in the page";

  const struct {
    const char* shot;
    DWORD orientation;
  } screens[] = {{"chosen", first}, {"turned", other}, {"turned-back", first}};
  // The frame's inside, where the module's controls show, as its border leaves it.
  auto insideOf = [&] {
    RECT inside{};
    GetClientRect(frame, &inside);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&inside), 2);
    return inside;
  };
  LONG widthBefore = -1;
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.shot);
    if (&screen != &screens[0]) {
      ASSERT_NO_FATAL_FAILURE(turn(screen.orientation));
    }
    // Read once the page is laid out for the turned screen: the sheet is placed before its pages,
    // so until the frame takes the turned screen's width, what is read is the last screen's layout.
    RECT inside{}, spans{};
    ReadUntil(
        [&] {
          inside = insideOf();
          spans = RectOf(hosted);
          return static_cast<LRESULT>(inside.right - inside.left != widthBefore && spans.left == inside.left &&
                                      spans.right == inside.right);
        },
        [](LRESULT laidOut) { return laidOut != 0; });
    EXPECT_NE(inside.right - inside.left, widthBefore) << "the frame takes the turned screen's width";
    EXPECT_EQ(spans.left, inside.left);
    EXPECT_EQ(spans.right, inside.right) << "the module's controls span their frame, no wider nor narrower";
    widthBefore = inside.right - inside.left;
    HWND last = LastControl(hosted);
    ASSERT_NE(last, nullptr);
    ScrollTo(page, tabs, last);
    inside = insideOf();  // the page may have scrolled under it
    const RECT r = RectOf(last), seen = Seen(page, tabs);
    EXPECT_TRUE(Within(r, inside)) << "the last control lies at " << Corners(r) << ", out of its frame's " << Corners(inside);
    EXPECT_TRUE(Within(r, seen)) << "the last control lies at " << Corners(r) << ", out of the page's " << Corners(seen);
    ShotShowing(std::string(GetParam().name) + "-dsp-module-" + screen.shot,
                [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, RectOf(last)); });
    ASSERT_NO_FATAL_FAILURE(TapAndSeeItTaken(last));
  }
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);  // the cancel the shell's bar sends
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SheetPagesFit, ScreensUprightAndTurned(), ScreenTestName<TurnedScreen>);

}  // namespace
}  // namespace zb::testing
