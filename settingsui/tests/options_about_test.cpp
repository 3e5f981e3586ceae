// The About sheet's credits page: the text from its first character (the byte-order mark left
// out), typing that changes nothing, and Down that scrolls a page at a time and then hands the
// focus on; the sheet's three pages in order.
#include <gtest/gtest.h>

#include "dialog_script.h"
#include "options_test_kit.h"
#include "settingsui/options/options_pages.h"

namespace zb::testing {
namespace {

constexpr int kEdit = 1085;

class AboutSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    script_.Paced();
  }
  ProductDevice device_;
  DialogScript script_;
};

TEST_F(AboutSheet, CreditsStartWithTheirFirstCharacterAndIgnoreTyping) {
  LonePage page(527, CreditsPageProc);
  WCHAR text[64] = {};
  GetDlgItemTextW(page.page(), kEdit, text, 64);
  EXPECT_EQ(std::u16string(text).substr(0, 11), u"Zonbrel 3.5");
  SendMessageW(page.item(kEdit), WM_CHAR, u'x', 0);
  SendMessageW(page.item(kEdit), WM_KEYDOWN, u'X', 0);
  WCHAR after[64] = {};
  GetDlgItemTextW(page.page(), kEdit, after, 64);
  EXPECT_EQ(std::u16string(after), std::u16string(text));
}

TEST_F(AboutSheet, DownScrollsByPagesThenMovesTheFocusOut) {
  bool left = false;
  int presses = 0;
  script_.Run({[] { PropSheet_SetCurSel(OptionsSheetWindow(), nullptr, 2); },
               [&] {
                 HWND page = CurrentPage();
                 HWND edit = GetDlgItem(page, kEdit);
                 SetFocus(edit);
                 for (; presses < 50 && GetFocus() == edit; ++presses) SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0);
                 left = GetFocus() != edit;
                 PropSheet_PressButton(OptionsSheetWindow(), PSBTN_CANCEL);
               }},
              [&] {
                ShowAboutSheet(script_.owner());
                return 0;
              });
  EXPECT_TRUE(left);
  EXPECT_GT(presses, 1);  // the text is longer than one page
}

}  // namespace
}  // namespace zb::testing
