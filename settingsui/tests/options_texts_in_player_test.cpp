// The settings pages' texts in the real player, read as a user reads them: the Plugins page's
// column holds each entry's whole text, and a text longer than the list is brought into view by
// the list's own horizontal bar, by a tap on its track and by dragging its thumb back; the
// General page's choices show their longest entries whole; every row of the Advanced page's tree
// shows its whole label, wrapped in its row where it is long. At 240x320 and 480x640; the screens are kept as PNG files for a
// person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/tests/support/sheet_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLink = 1044, kList = 1023, kScreenTimer = 1118, kSleepTimer = 1042, kBackground = 1029, kTree = 1113;
// The longest entry of the program's own general-purpose library.
constexpr LPCWSTR kLongEntry = u"Media Properties / Rating Menu Plugin [gen_omnia.dll]";

class OptionsTextsInPlayer : public SheetInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  OptionsTextsInPlayer() : SheetInPlayer("options-texts") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    UseScreen(GetParam().width, GetParam().height, GetParam().dpi);
    fs::copy_file(fs::path(PLUGINS_FOLDER) / "gen_omnia.dll", device.ProgramFile("gen_omnia.dll"),
                  fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(Start());
    sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  }
  void TearDown() override {
    if (sheet) PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);  // the cancel the shell's bar sends
    if (player) {
      EXPECT_EQ(player->Stop(), 0);
    }
    player.reset();
  }
  // The first page that `is` accepts.
  template <class Test>
  HWND FindPage(HWND sheet, Test is) {
    for (int index = 0; index < 12; ++index)
      if (HWND shown = ShowPage(sheet, index); shown && is(shown)) return shown;
    return nullptr;
  }
  HWND PluginsPage(HWND sheet) {
    return FindPage(sheet, [](HWND page) {
      WCHAR text[64] = {};
      return GetDlgItemTextW(page, kLink, text, 64) && std::u16string(text).find(u"Installed plugins") == 0;
    });
  }
  // The scale of the screen against the 240-pixel-wide one.
  static int Scale() { return GetSystemMetrics(SM_CXSCREEN) / 240; }
  // Whether every pixel of `r` (screen coordinates) is of one colour.
  static bool OneColour(const zb::screen::Picture& screen, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(screen, x, y) != At(screen, r.left, r.top)) return false;
    return true;
  }
  static RECT Label(HWND list, int row) {
    RECT r{LVIR_LABEL, 0, 0, 0};
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  // The part of the list that shows rows: its client area less the bars it shows.
  static RECT RowsShown(HWND list) {
    RECT r{};
    GetClientRect(list, &r);
    const LONG_PTR style = GetWindowLongW(list, GWL_STYLE);
    if (style & WS_BORDER) InflateRect(&r, -1, -1);
    if (style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    return r;
  }
  // A point of the list's horizontal bar, `along` pixels from its left end, on the screen.
  static POINT OnBar(HWND list, int along) {
    const RECT rows = RowsShown(list);
    POINT p{rows.left + along, rows.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2};
    ClientToScreen(list, &p);
    return p;
  }
  // The stylus pressed at `from`, moved to `to` and lifted there.
  void Drag(POINT from, POINT to) {
    std::vector<std::string> args{"xdotool"};
    const POINT middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    for (const auto& [at, then] : {std::pair{from, "mousedown"}, std::pair{middle, "sleep"}, std::pair{to, "mouseup"}}) {
      const std::vector<std::string> move = OnPresenter(shownOn, at);
      ASSERT_FALSE(move.empty()) << "the presenter's size";
      args.insert(args.end(), move.begin(), move.end());
      if (std::string(then) == "sleep") args.insert(args.end(), {"sleep", "0.2"});
      else args.insert(args.end(), {then, "1", "sleep", "0.2"});
    }
    ASSERT_EQ(RunTool(args).status, 0);
  }
  const std::string name = GetParam().name;
  HWND sheet = nullptr;
};

TEST_P(OptionsTextsInPlayer, ALongPluginEntryIsReadWholeByScrollingTheListAcross) {
  HWND page = PluginsPage(sheet);
  ASSERT_NE(page, nullptr) << "the sheet has its Plugins page";
  HWND list = GetDlgItem(page, kList);
  ASSERT_NE(list, nullptr);
  ASSERT_GT(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1) << "the library's modules are listed";
  Shot(name + "-1-page");

  // The text as the list measures it in its own font, and the room each row gives it.
  const int textWidth = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(kLongEntry)));
  ASSERT_GT(textWidth, 0);
  const int inset = 2 * Scale();  // the text's margin on either side
  const RECT start = Label(list, 0);
  EXPECT_GE(start.right - start.left, textWidth + 2 * inset) << "the column holds the longest entry whole";
  const RECT rows = RowsShown(list);
  EXPECT_LE(start.left, rows.left + inset) << "the entries start at the list's left edge";
  ASSERT_GT(start.right, rows.right) << "at this size the long entry runs past the list's right edge";
  ASSERT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) << "the list shows a horizontal bar";

  // A tap on the bar's track right of the thumb brings in the rest: the entry's end in view.
  POINT track = OnBar(list, rows.right - rows.left - GetSystemMetrics(SM_CYHSCROLL) - 2);
  Tap(track);
  // The tap goes through the display: on a loaded machine the list moves after the tool returns.
  ReadUntil([&] { return static_cast<LRESULT>(Label(list, 0).left); }, [&](LRESULT left) { return left < start.left; });
  const RECT scrolled = Label(list, 0);
  EXPECT_LT(scrolled.left, start.left) << "the rows moved left";
  EXPECT_LE(scrolled.right, rows.right) << "the entry's end is in view";
  Shot(name + "-2-scrolled-across");

  // The thumb, now at the bar's right end, dragged back to its left end: the entries' start again.
  const int arrow = GetSystemMetrics(SM_CYHSCROLL);
  Drag(OnBar(list, rows.right - rows.left - arrow - 3), OnBar(list, arrow / 2));
  ReadUntil([&] { return static_cast<LRESULT>(Label(list, 0).left); }, [&](LRESULT left) { return left == start.left; });
  const RECT back = Label(list, 0);
  EXPECT_EQ(back.left, start.left) << "the drag brought the entries' start back";
  Shot(name + "-3-dragged-back");
}

// The two timers' second entries are their longest ("Turn screen off after 60 seconds"): chosen,
// each shows whole, its end clear of the drop button.
TEST_P(OptionsTextsInPlayer, TheGeneralPagesChoicesShowTheirLongestEntriesWhole) {
  HWND page = ShowPage(sheet, 0);
  ASSERT_NE(GetDlgItem(page, kScreenTimer), nullptr) << "the General page";
  for (int id : {kScreenTimer, kSleepTimer}) {
    TapWindow(GetDlgItem(page, id), 30);
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(Shown("ComboLBox").size()); }, [](LRESULT n) { return n == 1; }), 1)
        << "the list dropped";
    Key("Down");
    Key("Return");
    // The keys go through the display: on a loaded machine they land after the tool returns.
    HWND box = GetDlgItem(page, id);
    ASSERT_EQ(ReadUntil([box] { return SendMessageW(box, CB_GETCURSEL, 0, 0); }, [](LRESULT i) { return i == 1; }), 1)
        << "the second entry chosen";
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(Shown("ComboLBox").size()); }, [](LRESULT n) { return n == 0; }), 0)
        << "the list closed";
  }
  Key("Tab");  // the focus on to the next field, away from the timers' highlight
  // Each field drawn with its entry.
  const zb::screen::Picture screen = ShotShowing(name + "-general-longest-entries", [&](const zb::screen::Picture& p) {
    for (int id : {kScreenTimer, kSleepTimer, kBackground}) {
      RECT box{};
      GetWindowRect(GetDlgItem(page, id), &box);
      const int button = box.right - GetSystemMetrics(SM_CXVSCROLL);
      if (NoTextIn(p, RECT{box.left + 2 * Scale(), box.top + 4 * Scale(), button - 1 - 3 * Scale(), box.top + 14 * Scale()}))
        return false;
    }
    return true;
  });
  for (int id : {kScreenTimer, kSleepTimer, kBackground}) {
    SCOPED_TRACE(id);
    RECT box{};
    ASSERT_TRUE(GetWindowRect(GetDlgItem(page, id), &box));
    // The last pixels before the drop button, over the middle of the field's height.
    const int button = box.right - GetSystemMetrics(SM_CXVSCROLL);
    const RECT strip{button - 1 - 3 * Scale(), box.top + 4 * Scale(), button - 1, box.top + 14 * Scale()};
    EXPECT_TRUE(NoTextIn(screen, strip)) << "the entry ends before the drop button";
  }
}

// Every row of the Advanced page's tree, page by page down its vertical bar, shows its whole
// label within the tree: no row is wider than the tree (no horizontal bar, no text at the rows'
// right edge), and a label too long for one line wraps inside its own row, its text clear of the
// row's top and bottom.
TEST_P(OptionsTextsInPlayer, TheAdvancedPagesRowsShowTheirLabelsWhole) {
  HWND page = FindPage(sheet, [](HWND page) {
    HWND tree = GetDlgItem(page, kTree);
    return tree && IsWindowVisible(tree) && SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 20;
  });
  ASSERT_NE(page, nullptr) << "the sheet has its Advanced page";
  HWND tree = GetDlgItem(page, kTree);
  auto item = [tree](UINT how, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
  };
  auto firstShown = [&] { return reinterpret_cast<LRESULT>(item(TVGN_FIRSTVISIBLE, nullptr)); };
  std::set<HTREEITEM> rows, seen;
  for (HTREEITEM at = item(TVGN_ROOT, nullptr); at; at = item(TVGN_NEXTVISIBLE, at)) rows.insert(at);
  ASSERT_GT(rows.size(), 20u) << "the tree's shown rows";

  for (int shown = 1;; ++shown) {
    SCOPED_TRACE("page " + std::to_string(shown));
    RECT area = RowsShown(tree);
    MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&area), 2);
    // Every whole row of the page drawn with its label.
    const zb::screen::Picture screen = ShotShowing(name + "-advanced-" + std::to_string(shown), [&](const zb::screen::Picture& p) {
      for (HTREEITEM at = item(TVGN_FIRSTVISIBLE, nullptr); at; at = item(TVGN_NEXTVISIBLE, at)) {
        RECT label{};
        std::memcpy(&label, &at, sizeof at);
        if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label))) return false;
        MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&label), 2);
        if (label.top >= area.bottom) break;
        if (label.bottom <= area.bottom && OneColour(p, label)) return false;
      }
      return true;
    });
    EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_HSCROLL) << "no row is wider than the tree";
    // The rows' last pixels before the vertical bar.
    EXPECT_TRUE(NoTextIn(screen, RECT{area.right - 2 * Scale(), area.top, area.right, area.bottom}))
        << "no text runs into the tree's right edge";
    for (HTREEITEM at = item(TVGN_FIRSTVISIBLE, nullptr); at; at = item(TVGN_NEXTVISIBLE, at)) {
      RECT label{};
      std::memcpy(&label, &at, sizeof at);  // the item rides in the rectangle
      ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
      MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&label), 2);
      if (label.top >= area.bottom) break;
      if (label.bottom > area.bottom) continue;  // cut by the tree's bottom: the next page shows it
      seen.insert(at);
      SCOPED_TRACE("row at y " + std::to_string(label.top));
      EXPECT_GE(label.left, area.left);
      EXPECT_LE(label.right, area.right) << "the label ends inside the tree";
      EXPECT_FALSE(OneColour(screen, label)) << "the label is drawn";
      for (const LONG y : {label.top, label.bottom - 1})
        EXPECT_TRUE(OneColour(screen, RECT{label.left, y, label.right, y + 1})) << "no text crosses the row's edge";
    }
    if (seen.count(item(TVGN_LASTVISIBLE, nullptr))) break;
    // A tap on the bar's track above its lower arrow shows the next page.
    ASSERT_LT(shown, 30) << "the pages reach the tree's end";
    RECT tr{};
    ASSERT_TRUE(GetWindowRect(tree, &tr));
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const LRESULT top = firstShown();
    Tap(POINT{tr.right - 1 - bar / 2, tr.bottom - 1 - bar - 2 * Scale()});
    ASSERT_NE(ReadUntil(firstShown, [top](LRESULT now) { return now != top; }), top) << "the tap showed the next page";
  }
  EXPECT_EQ(seen, rows) << "every row was shown whole on a page";
}

INSTANTIATE_TEST_SUITE_P(Screens, OptionsTextsInPlayer, ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const ::testing::TestParamInfo<NamedScreen>& info) { return "Screen" + std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
