// The sheets' tabs and lists in the real player, as a user meets them: the equaliser presets
// sheet shows its two tabs above its empty soft-key bar (drawn as the bar, not as a white strip),
// and a tap on the second tab opens that page; the Vis page's plug-in chooser drops its list into
// the page, clear of the sheet's tabs, and shows its long entries whole, closed and dropped; the
// settings sheet's tabs, scrolled to their end, leave no empty slot beside their arrows.
// On the 240x320 and the 480x640 screen, with the screens kept for a person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdint>
#include <filesystem>
#include <ios>
#include <string>

#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kVisPage = 4, kModules = 1051, kScope = 1049, kAddButton = 1063;

class SheetLayoutInPlayer : public SheetInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  SheetLayoutInPlayer() : SheetInPlayer("sheet-layout") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    UseScreen(GetParam().width, GetParam().height, GetParam().dpi);
    // The visualisation library beside the player, loaded for its view.
    fs::copy_file(fs::path(PLUGINS_FOLDER) / "vis_omnia.dll", device.ProgramFile("vis_omnia.dll"),
                  fs::copy_options::overwrite_existing);
    const DWORD albumArt = 3;
    WriteSetting(u"visMode", REG_DWORD, &albumArt, sizeof albumArt);
  }
  void Shot(const std::string& what) { SheetInPlayer::Shot(std::string(GetParam().name) + "-" + what); }
  template <class Shows>
  zb::screen::Picture ShotShowing(const std::string& what, Shows shows) {
    return SheetInPlayer::ShotShowing(std::string(GetParam().name) + "-" + what, shows);
  }
  static HWND ChildOfClass(HWND parent, const char16_t* name) {
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      WCHAR text[64] = {};
      if (GetClassNameW(w, text, 64) && std::u16string(text) == name) return w;
    }
    return nullptr;
  }
  // The player started, its settings sheet open on the Vis page, with its plug-in chooser.
  void OpenVisChooser(HWND* page, HWND* chooser) {
    ASSERT_NO_FATAL_FAILURE(Start());
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    *page = ShowPage(sheet, kVisPage);
    ASSERT_NE(*page, nullptr);
    *chooser = GetDlgItem(*page, kModules);
    ASSERT_NE(*chooser, nullptr);
    ASSERT_GT(SendMessageW(*chooser, CB_GETCOUNT, 0, 0), 1) << "the library's modules are listed";
    ASSERT_TRUE(IsWindowEnabled(*chooser));
  }
  // The chooser's list dropped by a tap on the chooser.
  void Drop(HWND chooser, HWND* list) {
    TapWindow(chooser, 30);
    ReadUntil(
        [&] {
          *list = FindWindowW(u"ComboLBox", nullptr);
          return reinterpret_cast<LRESULT>(*list && IsWindowVisible(*list) ? *list : nullptr);
        },
        [](LRESULT w) { return w != 0; });
    ASSERT_NE(*list, nullptr) << "the list dropped";
  }
  // A system colour as the screen's pixels hold it (0x00RRGGBB).
  static uint32_t OnScreen(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
  static RECT RectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  // The visible soft-key bar owned by `owner` or by a window inside it.
  static HWND BarOver(HWND owner) {
    for (HWND bar : Shown("ToolbarWindow32")) {
      HWND o = GetWindow(bar, GW_OWNER);
      if (o == owner || IsChild(owner, o)) return bar;
    }
    return nullptr;
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(SheetLayoutInPlayer, ThePresetsSheetShowsItsTabsAboveItsBarAndTheSecondOpensItsPage) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Menu, up from Exit past More..., Seek/Resume and Playlist to Equalizer; its menu, down past
  // Enabled, Adjust and Auto-load Presets to Equalizer Presets.
  Tap(OnSkin(kMenuButton));
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1);
  Key("Up", 5);
  Key("Return");
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
      << "the equaliser's menu";
  Key("Down", 4);
  Key("Return");
  HWND sheet = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(sheet = FindWindowW(nullptr, u"Equalizer Presets")); },
            [](LRESULT w) { return w != 0; });
  ASSERT_NE(sheet, nullptr);
  HWND tabs = ChildOfClass(sheet, u"SysTabControl32");
  ASSERT_NE(tabs, nullptr);
  HWND bar = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(bar = BarOver(sheet)); }, [](LRESULT w) { return w != 0; });
  ASSERT_NE(bar, nullptr) << "the page's soft-key bar";
  const RECT strip = RectOf(tabs), keys = RectOf(bar);
  // The page drawn with its tabs.
  const zb::screen::Picture open =
      ShotShowing("presets-open", [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, strip); });
  EXPECT_LE(strip.bottom, keys.top) << "the tabs lie above the bar, not under it";
  // The bar has no keys: it shows as the bar, in the face colour, not as a white strip.
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 0);
  const uint32_t middle = At(open, (keys.left + keys.right) / 2, (keys.top + keys.bottom) / 2);
  EXPECT_TRUE(NearOnScreen(middle, OnScreen(GetSysColor(COLOR_BTNFACE)))) << std::hex << middle;
  EXPECT_FALSE(NearOnScreen(middle, OnScreen(GetSysColor(COLOR_WINDOW)))) << "white, as the page above it";
  // "Open" is the first tab at the strip's left; "Add / Delete" follows it.
  const int k = GetParam().width / 240;
  Tap(POINT{strip.left + 90 * k, strip.bottom - 10 * k});
  HWND page = nullptr;
  ReadUntil(
      [&] {
        page = ShownPage(sheet);
        return reinterpret_cast<LRESULT>(page && GetDlgItem(page, kAddButton) && IsWindowVisible(page) ? page : nullptr);
      },
      [](LRESULT w) { return w != 0; });
  EXPECT_TRUE(page && GetDlgItem(page, kAddButton)) << "the tap opened \"Add / Delete\"";
  Shot("presets-second-page");
  Key("Escape");
  EXPECT_EQ(player->Stop(), 0);
}

TEST_P(SheetLayoutInPlayer, TheVisPagesChooserDropsItsListClearOfTheTabs) {
  HWND page = nullptr, chooser = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenVisChooser(&page, &chooser));
  HWND list = nullptr;
  ASSERT_NO_FATAL_FAILURE(Drop(chooser, &list));
  Shot("vis-chooser-dropped");
  // The page ends where the sheet's tabs begin.
  const RECT dropped = RectOf(list), area = RectOf(page);
  EXPECT_LE(dropped.bottom, area.bottom) << "the list runs over the sheet's tabs";
  EXPECT_GT(dropped.right - dropped.left, RectOf(chooser).right - RectOf(chooser).left)
      << "wider than the field, for the whole names";
  EXPECT_LE(dropped.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(dropped.left, 0);
  Key("Escape");
  EXPECT_EQ(player->Stop(), 0);
}

// The plug-in chooser's entries are longer than the field, and than the screen is wide: the closed
// box shows the chosen entry whole, on more lines where one does not hold it, and every entry of
// the dropped list reads whole within the list, none running on under its bar or off the screen.
TEST_P(SheetLayoutInPlayer, TheVisPagesChooserShowsItsEntriesWholeClosedAndDropped) {
  HWND page = nullptr, chooser = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenVisChooser(&page, &chooser));
  ASSERT_GE(SendMessageW(chooser, CB_GETCURSEL, 0, 0), 0) << "a module is chosen";
  const int k = GetParam().width / 240;
  // The last pixels of the field before its drop button, down the field's text: blank when the
  // entry ends inside the field, glyphs when it was cut there.
  const RECT field = RectOf(chooser);
  const int button = field.right - GetSystemMetrics(SM_CXVSCROLL);
  const RECT fieldEnd{button - 1 - 3 * k, field.top + 2 * k, button - 1, field.bottom - 2 * k};
  const RECT lowerHalf{field.left + 2 * k, (field.top + field.bottom) / 2, button - 1, field.bottom - 2 * k};
  const zb::screen::Picture closed = ShotShowing("vis-chooser-closed", [&](const zb::screen::Picture& p) {
    return !NothingWrittenIn(p, RECT{field.left + 2 * k, field.top + 2 * k, button - 1, field.bottom - 2 * k});
  });
  EXPECT_TRUE(NoTextIn(closed, fieldEnd)) << "the chosen entry is cut at the drop button";
  // No field on these screens holds a module's entry on one line: the chooser's field holds more
  // lines than the scope style's beneath it, whose entries are short.
  const RECT oneLine = RectOf(GetDlgItem(page, kScope));
  EXPECT_GE(field.bottom - field.top, 3 * (oneLine.bottom - oneLine.top) / 2) << "the field holds one line";
  EXPECT_FALSE(NothingWrittenIn(closed, lowerHalf)) << "the rest of the entry on the field's next line";

  HWND list = nullptr;
  ASSERT_NO_FATAL_FAILURE(Drop(chooser, &list));
  const RECT dropped = RectOf(list);
  EXPECT_GE(dropped.left, 0);
  EXPECT_LE(dropped.right, GetSystemMetrics(SM_CXSCREEN)) << "the list stays on the screen";
  // The last pixels of each whole row before the list's bar: blank when its entry ends in it.
  const int bar = dropped.right - 1 - GetSystemMetrics(SM_CXVSCROLL);
  const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  const zb::screen::Picture open = ShotShowing("vis-chooser-entries-dropped", [&](const zb::screen::Picture& p) {
    return !NothingWrittenIn(p, RECT{dropped.left + 2 * k, dropped.top + 1, bar, dropped.bottom - 1});
  });
  int rows = 0;
  for (int top = dropped.top + 1; top + row <= dropped.bottom - 1; top += row, ++rows)
    EXPECT_TRUE(NoTextIn(open, RECT{bar - 3 * k, top + 1, bar, top + row - 1})) << "row " << rows << " runs on under the bar";
  EXPECT_GT(rows, 1) << "the list shows more than one entry";
  Key("Escape");
  EXPECT_EQ(player->Stop(), 0);
}

// The settings sheet's tabs, wider than the screen, scrolled to their end with the strip's right
// arrow from the Vis page: the last tab, "Advanced", rests against the arrows, with no empty
// slot beside them.
TEST_P(SheetLayoutInPlayer, TheTabsScrolledToTheirEndLeaveNoEmptySlotBesideTheArrows) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(ShowPage(sheet, kVisPage), nullptr);
  HWND tabs = ChildOfClass(sheet, u"SysTabControl32");
  ASSERT_NE(tabs, nullptr);
  auto tab = [tabs](int index) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  };
  const int last = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) - 1;
  ASSERT_GT(last, 0);
  const RECT strip = RectOf(tabs), lastTab = tab(last);
  const int side = lastTab.bottom - lastTab.top;  // the arrows are as wide as the strip is high
  const int arrows = strip.right - strip.left - 2 * side;  // where they begin, across the control
  ASSERT_GT(lastTab.right, arrows) << "the last tab starts out of sight";
  const POINT on{strip.right - side / 2, strip.top + (lastTab.top + lastTab.bottom) / 2};
  for (int taps = 0; taps < last && tab(last).right > arrows; ++taps) {
    const LONG before = tab(last).right;
    Tap(on);
    ReadUntil([&] { return static_cast<LRESULT>(tab(last).right); }, [&](LRESULT right) { return right != before; });
  }
  Shot("tabs-at-their-end");
  EXPECT_EQ(tab(last).right, arrows) << "the last tab ends where the arrows begin";
  EXPECT_LT(tab(last).left, arrows) << "and shows";
  Key("Escape");
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SheetLayoutInPlayer, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
