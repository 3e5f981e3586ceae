// The settings sheet run whole: the pages it shows, an OK that stores exactly what each page
// changed (read back from the registry with zbreg), a Cancel that stores nothing after the same
// changes, the Enter that ends a number edit not closing the sheet, and the screen-switching
// default after the Buttons page mapped "Toggle Screen".
#include <gtest/gtest.h>

#include <aygshell.h>
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/modules/module_lists.h"
#include "core/settings/button_table.h"
#include "core/tests/support/module_lists_scope.h"
#include "dialog_script.h"
#include "gwes/menus/menu_popup.h"
#include "options_test_kit.h"
#include "settingsui/options/number_combo.h"
#include "settingsui/options/options_sheet.h"
#include "settingsui/options/settings_tree.h"

namespace zb::testing {
namespace {

// Control ids on the page the sheet opens on. Ids are only unique within one page's dialog: the
// Library and Associations changes below use 1046 and 1029 on their own pages.
constexpr int kCrossfade = 1046, kCrossfadeBar = 1045, kBackground = 1029, kSleep = 1042;

class OptionsSheet : public ::testing::Test {
 protected:
  // Each test starts from newly made settings with the button table loaded and every value saved,
  // then snapshots the key into before_. Written() compares against this snapshot.
  void SetUp() override {
    InitCommonControls();
    script_.Paced();
    DestroySettings();
    LoadButtons();
    GetSettings()->Save();  // every value in the registry, so that an apply shows as changed lines
    before_ = SettingsLines();
  }
  void TearDown() override { DestroySettings(); }
  // A step that drains the message queue five times over. Messages posted while earlier ones were
  // handled, such as those of a page being created, are then dealt with before the next step
  // touches the sheet.
  static DialogStep Wait() {
    return [] {
      for (int i = 0; i < 5; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      }
    };
  }
  static void Ok() { PropSheet_PressButton(OptionsSheetWindow(), PSBTN_OK); }
  static void Cancel() { PropSheet_PressButton(OptionsSheetWindow(), PSBTN_CANCEL); }
  // A changed value shows because its dump line differs from the snapshot. A value deleted from
  // the key would not show, since only lines missing from before_ are returned.
  std::vector<std::string> Written() { return NewLines(before_, SettingsLines()); }
  // Substring match on the whole line, so the value's name alone is enough to find it.
  static bool Has(const std::vector<std::string>& lines, const std::string& value) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(value) != std::string::npos; });
  }

  ModuleListsScope lists_;
  ProductDevice device_;
  DialogScript script_;
  std::set<std::string> before_;
};

// No DSP module is registered here; the per-page test below registers g_dsp first and then finds a
// DSP page too.
TEST_F(OptionsSheet, ShowsSevenPagesWithoutPluginModules) {
  std::vector<std::u16string> names;
  for (const OptionsPage& p : OptionsPages()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"General", u"Library", u"Skins", u"Buttons", u"Vis", u"Associations",
                                                u"Advanced"}));
}

TEST_F(OptionsSheet, OkStoresExactlyTheGeneralPagesChanges) {
  // The last callable opens the sheet on the script's owner window; the steps act on it in order,
  // and the last one presses OK.
  script_.Run({Wait(), [] {
                 HWND page = CurrentPage();
                 CheckDlgButton(page, kCrossfade, BST_CHECKED);
                 // These calls set the controls without notifying the page, so the three values
                 // written show that the General page reads its controls when OK applies.
                 SendDlgItemMessageW(page, kCrossfadeBar, TBM_SETPOS, TRUE, 3);
                 SendDlgItemMessageW(page, kBackground, CB_SETCURSEL, 1, 0);
                 Ok();
               }},
              [&] {
                ShowOptionsSheet(script_.owner());
                return 0;
              });
  const std::vector<std::string> written = Written();
  EXPECT_EQ(written.size(), 3u) << ::testing::PrintToString(written);
  EXPECT_TRUE(Has(written, "gaplessPlayback"));
  EXPECT_TRUE(Has(written, "gaplessAdjustment"));
  EXPECT_TRUE(Has(written, "pauseInBackground"));
  // Trackbar position 3 is expected to arrive as 1500 in the settings object, not as the raw
  // position.
  EXPECT_EQ(GetSettings()->gaplessAdjustment, 1500u);
}

// What a user changes on one page, and the values an OK then writes, no others.
struct PageChange {
  // A tab name, matched against the names of OptionsPages() to find the page's index.
  const char16_t* page;
  std::function<void(HWND page)> change;
  // Names of the values, in any order: they are sorted before being compared with
  // Names(Written()).
  std::vector<std::string> written;
};

// CheckDlgButton alone sends no notification, so the BN_CLICKED that a real click would send is
// sent to the page by hand.
void Click(HWND page, int id) {
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
// CB_SETCURSEL does not send CBN_SELCHANGE, so the page is told of the new choice explicitly.
void Pick(HWND page, int id, int index) {
  SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
// TBM_SETPOS does not notify the parent, so a TB_ENDTRACK scroll message follows; pass WM_VSCROLL
// for a vertical bar.
void Slide(HWND page, int id, int position, UINT message = WM_HSCROLL) {
  SendDlgItemMessageW(page, id, TBM_SETPOS, TRUE, position);
  SendMessageW(page, message, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
void ToggleTree(HWND page, std::initializer_list<LPCWSTR> path) {
  HWND tree = GetDlgItem(page, 1113);
  HTREEITEM item = TreePath(tree, path);
  // A failed ASSERT here only returns from this helper. The test goes on, and the written names
  // then differ.
  ASSERT_NE(item, nullptr);
  ToggleTreeItem(tree, item, FALSE);
}

// Evaluated when PageChanges() first builds its table, inside the per-page test, so it reads that
// test's settings. Each UTF-16 unit is narrowed to one char, which keeps ASCII names intact.
std::string SkinValueName() {
  WCHAR name[64];
  GetSettings()->GetSkinValueName(name, 64);
  return std::string(name, name + lstrlenW(name));
}

// Built once, on the first call; the pages are tried in this order.
const std::vector<PageChange>& PageChanges() {
  static const std::vector<PageChange> changes = {
      {u"General",
       [](HWND page) {
         CheckDlgButton(page, kCrossfade, BST_CHECKED);
         Slide(page, kCrossfadeBar, 3);
         Pick(page, kBackground, 1);
       },
       {"gaplessAdjustment", "gaplessPlayback", "pauseInBackground"}},
      {u"Library",
       [](HWND page) {
         // 1046 is only checked, while 1029 is unchecked and then clicked, so the page hears about
         // 1029 alone. OK is still expected to store both values.
         CheckDlgButton(page, 1046, BST_CHECKED);
         CheckDlgButton(page, 1029, BST_UNCHECKED);
         Click(page, 1029);
       },
       {"disableLocalContent", "showLibraryOnStartup"}},
      {u"Skins",
       [](HWND page) {
         // Picking list entry 1 is expected to store the skin under SkinValueName(). The hue bar
         // is vertical, so it reports by WM_VSCROLL, and the Skins page test sets its position to
         // the hue negated.
         Pick(page, 1040, 1);
         Slide(page, 1044, -90, WM_VSCROLL);
       },
       {"adjustColorsHue", SkinValueName()}},
      {u"Buttons",
       [](HWND page) {
         // "Remove" on the first button of the first action.
         HWND list = GetDlgItem(page, 1023);
         RECT r{};
         // Row 1's bounds give a point just inside the row, converted to screen coordinates for
         // the notification.
         ListView_GetItemRect(list, 1, &r, LVIR_BOUNDS);
         NMRGINFO hold{};
         hold.hdr = NMHDR{list, 1023, 1000};
         hold.ptAction = POINT{r.left + 2, r.top + 2};
         ClientToScreen(list, &hold.ptAction);
         hold.dwItemSpec = 1;
         // The popup's answer is scripted before the notification, since SendMessageW delivers it
         // synchronously and the page handles it before returning.
         zb::wm::ScriptPopupMenu(3);
         SendMessageW(page, WM_NOTIFY, 1023, reinterpret_cast<LPARAM>(&hold));
       },
       {"buttoncommands"}},
      {u"Vis",
       [](HWND page) {
         Slide(page, 1050, 20);
         Pick(page, 1049, 2);
       },
       // The module choice is stored at every apply (empty here, with no visualisation library).
       {"PluginFile", "PluginIndex", "visOscilloMode", "visSpeed"}},
      {u"DSP", [](HWND page) { Pick(page, 1051, 1); }, {"DSPPluginFile", "DSPPluginIndex"}},
      {u"Associations",
       [](HWND page) {
         // Tree paths are matched item by item from the root, by their text.
         ToggleTree(page, {u"File Types", u"M3U"});
         CheckDlgButton(page, 1029, BST_CHECKED);
       },
       {"associations", "fileAssociationsEnforced"}},
      {u"Advanced",
       [](HWND page) {
         ToggleTree(page, {u"Playback", u"Start playing at open"});
         ToggleTree(page, {u"System Parameters", u"Audio buffer size", u"Large (5000 msec)"});
       },
       {"audioBuffer", "playAtOpen"}},
  };
  return changes;
}

// The names of the values in lines of a registry dump ("name"=...).
std::vector<std::string> Names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    // Takes the text between each line's first two double quotes, so a line starting "visSpeed"=
    // yields visSpeed. Lines with fewer than two quotes are dropped, and the result is sorted to
    // match a sorted expectation.
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    if (open != std::string::npos && close != std::string::npos) names.push_back(line.substr(open + 1, close - open - 1));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A DSP module of the test's own file, so that the DSP page shows.
void Configure(HWND) {}
DSPModule g_dsp{1, 0, u"Test effect", nullptr, nullptr, Configure, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                0, nullptr, nullptr, nullptr};

TEST_F(OptionsSheet, EachPageWritesExactlyItsChangesOnOkAndNothingOnCancel) {
  // Registered before the page names are read, so that the DSP page is among them.
  RegisterDSPModule(&g_dsp, GetModuleHandleW(nullptr), nullptr);
  // Two skin files to choose between.
  for (const char* name : {"calm.zsz", "other.zsz"})
    std::filesystem::copy_file(std::filesystem::path(SKINS_FOLDER) / "calm-240-320.zsz", device_.ProgramFile(name));
  std::vector<std::u16string> names;
  for (const OptionsPage& p : OptionsPages()) names.push_back(p.name);
  // Each page is run twice from identical saved settings: once ending in OK, once in Cancel.
  for (const PageChange& c : PageChanges()) {
    const std::string page(c.page, c.page + std::char_traits<char16_t>::length(c.page));
    // std::find returns the end when the name is missing, which makes index equal names.size().
    // The ASSERT rejects that and ends the whole test.
    const int index = static_cast<int>(std::find(names.begin(), names.end(), c.page) - names.begin());
    ASSERT_LT(index, static_cast<int>(names.size())) << page;
    for (const bool ok : {true, false}) {
      // Settings are rebuilt and saved whole for every run, so one run's OK never shows in the
      // next run's snapshot.
      DestroySettings();
      LoadButtons();
      GetSettings()->Save();
      before_ = SettingsLines();
      // Waits separate the page switch, the change and the closing button, so each step sees the
      // previous step's messages already handled.
      script_.Run({Wait(), [index] { PropSheet_SetCurSel(OptionsSheetWindow(), nullptr, index); }, Wait(),
                   [&c] { c.change(CurrentPage()); }, Wait(), [ok] { ok ? Ok() : Cancel(); }},
                  [&] {
                    ShowOptionsSheet(script_.owner());
                    return 0;
                  });
      // A Cancel must leave the dump unchanged, so it expects no names.
      std::vector<std::string> want = ok ? c.written : std::vector<std::string>{};
      std::sort(want.begin(), want.end());
      EXPECT_EQ(Names(Written()), want) << page << (ok ? " OK" : " Cancel") << ": " << ::testing::PrintToString(Written());
    }
  }
}

TEST_F(OptionsSheet, CancelStoresNothingEvenAfterChangesThatActAtOnce) {
  LoadButtonsOnce();
  script_.Run({Wait(), [] {
                 HWND page = CurrentPage();
                 CheckDlgButton(page, kCrossfade, BST_CHECKED);
                 // The Buttons page maps at once; Cancel must put it back.
                 GetSettings()->SetButtonCommand(5, 10);
                 Cancel();
               }},
              [&] {
                ShowOptionsSheet(script_.owner());
                return 0;
              });
  // An empty list means the dump matches the snapshot taken in SetUp, so neither the check box nor
  // button slot 5 was stored.
  EXPECT_TRUE(Written().empty()) << ::testing::PrintToString(Written());
}

TEST_F(OptionsSheet, EnterEndingANumberEditDoesNotCloseTheSheetButTheNextOkDoes) {
  // Set before the sheet opens, so the sleep combo starts enabled with a timeout of 90.
  GetSettings()->enableSleep = 1;
  GetSettings()->sleepTimeout = 90;
  bool openAfterEnter = false;
  std::u16string shown;
  script_.Run({Wait(), [] {
                 HWND combo = GetDlgItem(CurrentPage(), kSleep);
                 NumberComboState* s = NumberComboStateOf(combo);
                 ASSERT_NE(s, nullptr);
                 // A click in the middle of the combo's hit rectangle opens its number editor,
                 // which NumberComboEditor then returns.
                 const RECT& r = s->hitRect;
                 SendMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
                 HWND edit = NumberComboEditor(combo);
                 ASSERT_NE(edit, nullptr);
                 SetWindowTextW(edit, u"25");
                 // Enter: the sheet hears OK, the edit the key's release.
                 SendMessageW(OptionsSheetWindow(), WM_COMMAND, IDOK, 0);
                 SendMessageW(edit, WM_KEYUP, VK_RETURN, 0);
               },
               [&] {
                 // Checked in the step after the Enter: the sheet must still exist and be visible.
                 openAfterEnter = OptionsSheetWindow() != nullptr && IsWindowVisible(OptionsSheetWindow());
                 WCHAR text[64] = {};
                 // Entry 1 of the combo's list is expected to carry the number typed into the
                 // editor.
                 SendDlgItemMessageW(CurrentPage(), kSleep, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
                 shown = text;
                 Ok();
               }},
              [&] {
                ShowOptionsSheet(script_.owner());
                return 0;
              });
  EXPECT_TRUE(openAfterEnter);
  EXPECT_EQ(shown, u"Turn device off after 25 minutes");
  // The typed 25 is taken as minutes: 25 × 60 = 1500.
  EXPECT_EQ(GetSettings()->sleepTimeout, 25u * 60);
  EXPECT_EQ(g_editorTookEnter, 0u);
}

TEST_F(OptionsSheet, MappingToggleScreenTurnsUnDimOffAndRemovingItTurnsItBackOnUnlessTheUserSetIt) {
  LoadButtonsOnce();
  CSettings* s = GetSettings();
  // Every slot holding command 10 or 29 is cleared first, so slot 3's mapping in each run is the
  // only one of either.
  for (int slot = 0; slot < s->GetButtonSlotCount(); ++slot)
    if (s->GetButtonCommand(slot) == 10 || s->GetButtonCommand(slot) == 29) s->SetButtonCommand(slot, 0);
  s->unDimOnButtonPress = 1;
  // Maps slot 3 directly on the settings while the sheet is open, then presses OK. s is not
  // rebuilt between runs, so each run starts from the previous one's result.
  auto run = [&](DWORD action) {
    script_.Run({Wait(), [action] {
                   GetSettings()->SetButtonCommand(3, action);
                   Ok();
                 }},
                [&] {
                  ShowOptionsSheet(script_.owner());
                  return 0;
                });
  };
  run(10);
  EXPECT_EQ(s->unDimOnButtonPress, 0u);
  // Clearing slot 3 again brings back the 1 that the first run turned off.
  run(0);
  EXPECT_EQ(s->unDimOnButtonPress, 1u);
  // The user's own choice of the value in the same sheet stands.
  s->unDimOnButtonPress = 0;
  // This time the value is set to 1 in the same session that maps slot 3, and that explicit choice
  // is expected to survive OK.
  script_.Run({Wait(), [] {
                 GetSettings()->SetButtonCommand(3, 10);
                 GetSettings()->unDimOnButtonPress = 1;
                 Ok();
               }},
              [&] {
                ShowOptionsSheet(script_.owner());
                return 0;
              });
  EXPECT_EQ(s->unDimOnButtonPress, 1u);
}

}  // namespace
}  // namespace zb::testing
