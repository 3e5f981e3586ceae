// The settings sheet run whole: the pages it shows, an OK that stores exactly what the pages
// changed (read back from the registry with zbreg), a Cancel that stores nothing, the Enter that
// ends a number edit not closing the sheet, and the screen-switching default after the Buttons
// page mapped "Toggle Screen".
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/button_table.h"
#include "dialog_script.h"
#include "options_test_kit.h"
#include "settingsui/options/number_combo.h"
#include "settingsui/options/options_sheet.h"

namespace zb::testing {
namespace {

constexpr int kCrossfade = 1046, kCrossfadeBar = 1045, kBackground = 1029, kSleep = 1042;

class OptionsSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    script_.Paced();
    DestroySettings();
    LoadButtons();
    GetSettings()->Save();  // every value in the registry, so that an apply shows as changed lines
    before_ = SettingsLines();
  }
  void TearDown() override { DestroySettings(); }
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
  std::vector<std::string> Written() { return NewLines(before_, SettingsLines()); }
  static bool Has(const std::vector<std::string>& lines, const std::string& value) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(value) != std::string::npos; });
  }

  ProductDevice device_;
  DialogScript script_;
  std::set<std::string> before_;
};

TEST_F(OptionsSheet, ShowsSevenPagesWithoutPluginModules) {
  std::vector<std::u16string> names;
  for (const OptionsPage& p : OptionsPages()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"General", u"Library", u"Skins", u"Buttons", u"Vis", u"Associations",
                                                u"Advanced"}));
}

TEST_F(OptionsSheet, OkStoresExactlyTheGeneralPagesChanges) {
  script_.Run({Wait(), [] {
                 HWND page = CurrentPage();
                 CheckDlgButton(page, kCrossfade, BST_CHECKED);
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
  EXPECT_EQ(GetSettings()->gaplessAdjustment, 1500u);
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
  EXPECT_TRUE(Written().empty()) << ::testing::PrintToString(Written());
}

TEST_F(OptionsSheet, EnterEndingANumberEditDoesNotCloseTheSheetButTheNextOkDoes) {
  GetSettings()->enableSleep = 1;
  GetSettings()->sleepTimeout = 90;
  bool openAfterEnter = false;
  std::u16string shown;
  script_.Run({Wait(), [] {
                 HWND combo = GetDlgItem(CurrentPage(), kSleep);
                 NumberComboState* s = NumberComboStateOf(combo);
                 ASSERT_NE(s, nullptr);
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
                 openAfterEnter = OptionsSheetWindow() != nullptr && IsWindowVisible(OptionsSheetWindow());
                 WCHAR text[64] = {};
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
  EXPECT_EQ(GetSettings()->sleepTimeout, 25u * 60);
  EXPECT_EQ(g_editorTookEnter, 0u);
}

TEST_F(OptionsSheet, MappingToggleScreenTurnsUnDimOffAndRemovingItTurnsItBackOn) {
  LoadButtonsOnce();
  CSettings* s = GetSettings();
  for (int slot = 0; slot < s->GetButtonSlotCount(); ++slot)
    if (s->GetButtonCommand(slot) == 10 || s->GetButtonCommand(slot) == 29) s->SetButtonCommand(slot, 0);
  s->unDimOnButtonPress = 1;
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
  run(0);
  EXPECT_EQ(s->unDimOnButtonPress, 1u);
}

}  // namespace
}  // namespace zb::testing
