// The preset lists' dialogs on the name-list sheet: a new preset stores the core's current curve
// under the typed name, the presets sheet picks a name or deletes one after asking, and the
// answers of the question decide.
#include <gtest/gtest.h>

#include <cstring>

#include "core/player/player_core_link.h"
#include "core/tests/support/product_device.h"
#include "dialog_script.h"
#include "gwes/dialogs/message_box.h"
#include "name_list_sheet.h"
#include "settingsui/eq_preset_list.h"

namespace zb::testing {
namespace {

// A core that only knows its curve: preamp 12, band n is 20 + n.
class CurveCore : public IPlayerCoreLink {
 public:
  // The preamp (index -1) is 12 and band n is 20 + n, so the new preset's last band reads 29.
  int GetEqValue(int index) override { return index == -1 ? 12 : 20 + index; }
  void ResetDspChoice() override {}
  void PostControlCommand(WORD, WORD) override {}
};

class EqPresetDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Add Preset dialog takes the curve it stores from this core, as the preamp 12 and band 29
    // checks show.
    SetPlayerCoreLink(&core_);
    const BYTE bands[10] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
    // Inserted in this order, Rock, Jazz and Pop sit at indexes 0, 1 and 2: a new name lands at 3,
    // and once Rock is deleted, index 1 is Pop.
    for (const char16_t* name : {u"Rock", u"Jazz", u"Pop"}) list_.SetPreset(name, 31, bands);
  }
  // Cleared so that no link points at core_ after the fixture is gone.
  void TearDown() override { SetPlayerCoreLink(nullptr); }
  // LB_SETCURSEL alone sends the page no notification, so the WM_COMMAND a tap would bring is sent
  // by hand, with the list box as its control.
  static void Pick(HWND page, int index, WORD how) {
    SendDlgItemMessageW(page, IDC_NAMELIST_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_NAMELIST_LIST, how), reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_NAMELIST_LIST)));
  }

  // Declared first, so it is built before, and destroyed after, the list and the script.
  ProductDevice device_;
  CurveCore core_;
  CEqPresetList list_;
  DialogScript script_;
};

TEST_F(EqPresetDialogs, ANewPresetStoresTheCurrentCurveUnderTheTypedName) {
  list_.SetCurrentName(u"Jazz");
  std::u16string offered;
  // One step reads the name the edit box offers, types "Evening" and presses Save. Run returns
  // what ShowNewPresetDialog returns.
  const std::u16string name = script_.Run({[&] {
                                             HWND page = DialogScript::Page(u"Add Preset");
                                             WCHAR text[64] = {};
                                             GetDlgItemTextW(page, IDC_NAMELIST_EDIT, text, 64);
                                             offered = text;
                                             SetDlgItemTextW(page, IDC_NAMELIST_EDIT, u"Evening");
                                             DialogScript::Command(page, IDC_NAMELIST_SAVE);
                                           }},
                                          [&] { return list_.ShowNewPresetDialog(script_.owner(), nullptr); });
  EXPECT_EQ(offered, u"Jazz");  // the list's current name when none is given
  EXPECT_EQ(name, u"Evening");
  signed char preamp = 0;
  BYTE bands[10];
  ASSERT_TRUE(list_.GetPreset(u"Evening", &preamp, bands));
  EXPECT_EQ(preamp, 12);
  EXPECT_EQ(bands[9], 29);
  EXPECT_EQ(list_.IndexOf(u"Evening"), 3);
  EXPECT_EQ(list_.GetCurrentName(), u"Evening");
}

TEST_F(EqPresetDialogs, ThePresetsSheetPicksANameAndDeletesOnlyAfterYes) {
  zb::wm::ClearShownMessageBoxes();
  // The answers are used in order: the first delete question gets No, the second gets Yes.
  zb::wm::ScriptMessageBox(u"Zonbrel", IDNO);
  zb::wm::ScriptMessageBox(u"Zonbrel", IDYES);
  // The steps go to page 1 and ask twice to delete the first name (kept, then removed). They then
  // go back to page 0 and double-click index 1, which is Pop once Rock is gone. That double-click
  // ends the sheet with the picked name.
  const std::u16string picked = script_.Run({[&] {
                                               HWND sheet = FindWindowW(nullptr, u"Equalizer Presets");
                                               PropSheet_SetCurSel(sheet, nullptr, 1);
                                             },
                                             [&] {
                                               Pick(DialogScript::Page(u"Equalizer Presets"), 0, LBN_SELCHANGE);
                                               DialogScript::Command(DialogScript::Page(u"Equalizer Presets"), IDC_NAMELIST_DELETE);
                                             },
                                             [&] {
                                               Pick(DialogScript::Page(u"Equalizer Presets"), 0, LBN_SELCHANGE);
                                               DialogScript::Command(DialogScript::Page(u"Equalizer Presets"), IDC_NAMELIST_DELETE);
                                             },
                                             [&] {
                                               HWND sheet = FindWindowW(nullptr, u"Equalizer Presets");
                                               PropSheet_SetCurSel(sheet, nullptr, 0);
                                             },
                                             [&] { Pick(DialogScript::Page(u"Equalizer Presets"), 1, LBN_DBLCLK); }},
                                            [&] { return list_.ShowAddDialog(script_.owner()); });
  const std::vector<zb::wm::ShownMessageBox> shown = zb::wm::ShownMessageBoxes();
  // One question for each press of Delete, whatever the answer.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, u"Equalizer preset will be permanently deleted.  Continue?");
  EXPECT_EQ(list_.IndexOf(u"Rock"), -1);  // deleted on the second question
  EXPECT_EQ(list_.GetCount(), 2);
  EXPECT_EQ(picked, u"Pop");
  EXPECT_EQ(list_.GetCurrentName(), u"Pop");
}

}  // namespace
}  // namespace zb::testing
