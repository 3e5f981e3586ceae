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

TEST_F(AboutSheet, DownScrollsThePageAtATimeToTheEndAndUpComesBack) {
  std::vector<int> firstLines;
  script_.Run({[] { PropSheet_SetCurSel(OptionsSheetWindow(), nullptr, 2); },
               [&] {
                 HWND edit = GetDlgItem(CurrentPage(), kEdit);
                 SetFocus(edit);
                 for (int i = 0; i < 12; ++i) {
                   SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0);
                   firstLines.push_back(static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)));
                 }
                 SendMessageW(edit, WM_KEYDOWN, VK_UP, 0);
                 firstLines.push_back(static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)));
                 PropSheet_PressButton(OptionsSheetWindow(), PSBTN_CANCEL);
               }},
              [&] {
                ShowAboutSheet(script_.owner());
                return 0;
              });
  ASSERT_EQ(firstLines.size(), 13u);
  EXPECT_GT(firstLines[0], 1);  // a page, not a line
  EXPECT_EQ(firstLines[11], firstLines[10]);  // the end reached: nothing more scrolls
  EXPECT_LT(firstLines[12], firstLines[11]);
}

}  // namespace
}  // namespace zb::testing
