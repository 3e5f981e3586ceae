// The Buttons page and the key-capture dialog: the rows for each action (a placeholder when none
// is mapped), a hardware key pressed in the capture dialog becoming the assigned button, a button
// moved from another action, "Remove" on the placeholder doing nothing, and Cancel putting the
// map back. The capture dialog is a modal loop like any other: opened holding a lock another
// thread takes, it is reported.
#include <gtest/gtest.h>

#include <algorithm>

#include <aygshell.h>
#include <commctrl.h>

#include "core/device/capture_button.h"
#include "core/settings/button_table.h"
#include "dialog_script.h"
#include "gwes/input/input.h"
#include "gwes/menus/menu_popup.h"
#include "options_test_kit.h"
#include "settingsui/options/action_names.h"
#include "settingsui/options/options_pages.h"
#include "testing/env_scope.h"
#include "testing/modal_report.h"

namespace zb::testing {
namespace {

constexpr int kList = 1023;
constexpr DWORD kToggleScreen = 10, kMute = 7, kStop = 4;

class ButtonsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    DestroySettings();
    LoadButtons();
    CSettings* s = GetSettings();
    for (int b = 0; b < s->GetButtonSlotCount(); ++b) s->SetButtonCommand(b, 0);
  }
  void TearDown() override { DestroySettings(); }
  // The row of a header's action, or -1.
  static int HeaderRow(HWND list, DWORD action) {
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
      LVITEMW item{};
      item.mask = LVIF_PARAM | LVIF_INDENT;
      item.iItem = i;
      ListView_GetItem(list, &item);
      if (item.iIndent == 0 && item.lParam == static_cast<LPARAM>(action)) return i;
    }
    return -1;
  }
  static std::u16string RowText(HWND list, int row) {
    WCHAR text[MAX_PATH] = {};
    ListView_GetItemText(list, row, 0, text, MAX_PATH);
    return text;
  }
  // Opens the row's menu as a tap-and-hold would and picks `entry` of it.
  static void Pick(HWND page, int row, int entry) {
    HWND list = GetDlgItem(page, kList);
    RECT r{};
    ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
    NMRGINFO hold{};
    hold.hdr = NMHDR{list, static_cast<UINT_PTR>(kList), 1000};
    hold.ptAction = POINT{r.left + 2, r.top + 2};
    ClientToScreen(list, &hold.ptAction);
    hold.dwItemSpec = static_cast<DWORD>(row);
    zb::wm::ScriptPopupMenu(static_cast<UINT>(entry));
    SendMessageW(page, WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&hold));
  }
  ProductDevice device_;
  DialogScript script_;
};

TEST_F(ButtonsPage, ActionsWithoutButtonsShowOnePlaceholderRow) {
  GetSettings()->SetButtonCommand(5, kStop);
  LonePage page(533, ButtonsPageProc);
  HWND list = page.item(kList);
  const int mute = HeaderRow(list, kMute);
  ASSERT_GE(mute, 0);
  EXPECT_EQ(RowText(list, mute), u"Mute");
  EXPECT_EQ(RowText(list, mute + 1), u"Not assigned");
  EXPECT_EQ(HeaderRow(list, kMute + 1), mute + 2);
  const int stop = HeaderRow(list, kStop);
  WCHAR name[MAX_PATH];
  GetButtonName(5, name);
  EXPECT_EQ(RowText(list, stop + 1), name);
}

TEST_F(ButtonsPage, ActionNamesShowTheJumpAmounts) {
  GetSettings()->jumpAmount = 15;
  WCHAR name[128];
  ASSERT_TRUE(GetActionDisplayName(12, name));
  EXPECT_EQ(std::u16string(name), u"Forward 15 Seconds");
  ASSERT_TRUE(GetActionDisplayName(-2, name));
  EXPECT_EQ(std::u16string(name), u"<Unmap>");
  EXPECT_FALSE(GetActionDisplayName(33, name));  // no plug-in actions without a player
}

TEST_F(ButtonsPage, AKeyPressedInTheCaptureDialogBecomesTheButton) {
  const int button = FindButtonByKey(0xC1);
  ASSERT_GE(button, 0);
  // The hardware button goes down and up through the device's input, as the buttons send it.
  script_.Paced();
  std::vector<DialogStep> press(10, [] {});
  press.push_back([] {
    ASSERT_NE(FindWindowW(nullptr, u"Assign Button"), nullptr);
    ASSERT_TRUE(zb::input::Deliver({zb::input::Kind::KeyDown, 0, 0, 0xC1}));
    zb::input::Deliver({zb::input::Kind::KeyUp, 0, 0, 0xC1});
  });
  const int captured =
      script_.Run(press, [&] { return RunCaptureDialog(script_.owner(), GetModuleHandleW(nullptr), 534); });
  EXPECT_EQ(captured, button);
  const int cancelled = script_.Run({[] { PostMessageW(FindWindowW(nullptr, u"Assign Button"), WM_COMMAND, IDCANCEL, 0); }},
                                    [&] { return RunCaptureDialog(script_.owner(), GetModuleHandleW(nullptr), 534); });
  EXPECT_EQ(cancelled, -1);
}

TEST_F(ButtonsPage, TheCaptureDialogOpenedHoldingASharedLockIsReported) {
  EnvScope log("ZONBREL_MODAL_LOCKS", "log");
  {
    SharedSectionHeld held;
    const int cancelled =
        script_.Run({[] { PostMessageW(FindWindowW(nullptr, u"Assign Button"), WM_COMMAND, IDCANCEL, 0); }},
                    [&] { return RunCaptureDialog(script_.owner(), GetModuleHandleW(nullptr), 534); });
    EXPECT_EQ(cancelled, -1);
  }
  EXPECT_NE(ModalReport("dialog"), "");
}

TEST_F(ButtonsPage, AssigningACapturedButtonMovesItFromItsOldAction) {
  const int button = FindButtonByKey(0xC2);
  CSettings* s = GetSettings();
  s->SetButtonCommand(button, kStop);
  LonePage page(533, ButtonsPageProc);
  HWND list = page.item(kList);
  script_.Paced();
  script_.Run({[&] {
                 // The capture dialog is up: the button goes down and up.
                 ASSERT_NE(FindWindowW(nullptr, u"Assign Button"), nullptr);
                 zb::input::Deliver({zb::input::Kind::KeyDown, 0, 0, 0xC2});
                 zb::input::Deliver({zb::input::Kind::KeyUp, 0, 0, 0xC2});
               }},
              [&] {
                Pick(page.page(), HeaderRow(list, kToggleScreen) + 1, 1);  // the placeholder's "Assign"
                return 0;
              });
  EXPECT_EQ(s->GetButtonCommand(button), kToggleScreen);
  EXPECT_FALSE(s->HasButtonCommand(kStop));
  EXPECT_EQ(RowText(list, HeaderRow(list, kStop) + 1), u"Not assigned");
}

// "Reset" on a button row clears that row and the rows below it under the same action, then
// brings the action's default buttons back; the rows above the chosen one keep their buttons.
TEST_F(ButtonsPage, ResetClearsFromTheChosenRowDown) {
  CSettings* s = GetSettings();
  s->RebuildButtonCommands(kMute);
  std::vector<int> defaults;
  for (int b = 0; b < s->GetButtonSlotCount(); ++b)
    if (s->GetButtonCommand(b) == kMute) defaults.push_back(b), s->SetButtonCommand(b, 0);
  std::vector<int> buttons;
  for (int key = 0xC1; key <= 0xC5; ++key) {
    const int b = FindButtonByKey(key);
    if (b >= 0 && std::find(defaults.begin(), defaults.end(), b) == defaults.end()) buttons.push_back(b);
  }
  ASSERT_GE(buttons.size(), 3u);
  std::sort(buttons.begin(), buttons.end());
  buttons.resize(3);
  for (int b : buttons) s->SetButtonCommand(b, kMute);
  LonePage page(533, ButtonsPageProc);
  HWND list = page.item(kList);
  const int header = HeaderRow(list, kMute);
  ASSERT_GE(header, 0);
  WCHAR second[MAX_PATH];
  GetButtonName(buttons[1], second);
  ASSERT_EQ(RowText(list, header + 2), second) << "the rows follow the button slots";
  Pick(page.page(), header + 2, 2);  // "Reset" on the second button's row
  EXPECT_EQ(s->GetButtonCommand(buttons[0]), kMute) << "the row above keeps its button";
  EXPECT_EQ(s->GetButtonCommand(buttons[1]), 0u);
  EXPECT_EQ(s->GetButtonCommand(buttons[2]), 0u);
  for (int d : defaults) EXPECT_EQ(s->GetButtonCommand(d), kMute) << "the defaults come back";
}

TEST_F(ButtonsPage, RemoveOnThePlaceholderChangesNothingAndCancelRestoresTheMap) {
  CSettings* s = GetSettings();
  const int button = FindButtonByKey(0xC3);
  s->SetButtonCommand(button, kMute);
  LonePage page(533, ButtonsPageProc);
  HWND list = page.item(kList);
  zb::wm::ClearShownPopupMenus();
  Pick(page.page(), HeaderRow(list, kToggleScreen) + 1, 3);  // "Remove" on "Not assigned"
  EXPECT_EQ(s->GetButtonCommand(button), kMute);
  ASSERT_EQ(zb::wm::ShownPopupMenus().size(), 1u);
  EXPECT_EQ(zb::wm::ShownPopupMenus()[0].texts, (std::vector<std::u16string>{u"Assign", u"Reset", u"Remove"}));
  Pick(page.page(), HeaderRow(list, kMute) + 1, 3);  // "Remove" on the mapped button
  EXPECT_EQ(s->GetButtonCommand(button), 0u);
  EXPECT_EQ(RowText(list, HeaderRow(list, kMute) + 1), u"Not assigned");
  page.Notify(PSN_RESET);
  EXPECT_EQ(s->GetButtonCommand(button), kMute);
}

}  // namespace
}  // namespace zb::testing
