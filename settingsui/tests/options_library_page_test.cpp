// The Library page: the scan checks' enabling, the program folder stored as an empty location,
// the sheet's library move (refused moves put the old location back in the registry too; a
// change of case is no move), and the scan dialog's texts while nothing scans.
#include <gtest/gtest.h>

#include "dialog_script.h"
#include "gwes/dialogs/message_box.h"
#include "options_test_kit.h"
#include "settingsui/options/options_pages.h"

namespace zb::testing {
namespace {

constexpr int kAutoScan = 1029, kSuspend = 1045, kScan = 1044, kLocation = 1124;
constexpr int kCounts = 1008, kStatus = 1126;

class LibraryPage : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    DestroySettings();
    zb::wm::ClearShownMessageBoxes();
  }
  void TearDown() override { DestroySettings(); }
  // Runs the whole sheet, with the Library page's location set to `location`, and OK.
  void ApplyLocation(LPCWSTR location) {
    script_.Run({[location] {
                   PropSheet_SetCurSel(OptionsSheetWindow(), nullptr, 1);
                   SetDlgItemTextW(CurrentPage(), kLocation, location);
                   PropSheet_PressButton(OptionsSheetWindow(), PSBTN_OK);
                 }},
                [&] {
                  ShowOptionsSheet(script_.owner());
                  return 0;
                });
  }
  ProductDevice device_;
  DialogScript script_;
};

TEST_F(LibraryPage, AutomaticScanningDecidesWhichButtonsAreEnabled) {
  for (DWORD disabled : {0u, 1u}) {
    GetSettings()->disableLocalContent = disabled;
    LonePage page(535, LibraryPageProc);
    EXPECT_EQ(IsWindowEnabled(page.item(kSuspend)) != FALSE, disabled == 0) << disabled;
    EXPECT_EQ(IsWindowEnabled(page.item(kScan)) != FALSE, disabled == 1) << disabled;
    CheckDlgButton(page.page(), kAutoScan, disabled ? BST_CHECKED : BST_UNCHECKED);
    SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kAutoScan, BN_CLICKED), reinterpret_cast<LPARAM>(page.item(kAutoScan)));
    EXPECT_EQ(IsWindowEnabled(page.item(kSuspend)) != FALSE, disabled == 1) << disabled;
    page.Apply();
    EXPECT_EQ(GetSettings()->disableLocalContent, disabled ? 0u : 1u);
  }
}

TEST_F(LibraryPage, TheProgramFolderIsStoredAsAnEmptyLocation) {
  lstrcpyW(GetSettings()->metadataLocation, u"\\Storage Card\\Library");
  LonePage page(535, LibraryPageProc);
  WCHAR shown[MAX_PATH] = {};
  GetDlgItemTextW(page.page(), kLocation, shown, MAX_PATH);
  EXPECT_EQ(std::u16string(shown), u"\\Storage Card\\Library");
  WCHAR program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  *wcsrchr(program, u'\\') = 0;
  for (WCHAR* c = program; *c; ++c) *c = static_cast<WCHAR>(towupper(*c));  // compared without case
  SetDlgItemTextW(page.page(), kLocation, program);
  page.Apply();
  EXPECT_EQ(GetSettings()->metadataLocation[0], 0);
}

TEST_F(LibraryPage, ARefusedMovePutsTheOldLocationBackInTheRegistry) {
  lstrcpyW(GetSettings()->metadataLocation, u"\\Library");
  GetSettings()->Save();
  zb::wm::ScriptMessageBox(u"Error", IDOK);
  ApplyLocation(u"\\Elsewhere");  // no player here to move it: the move fails
  const auto shown = zb::wm::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.substr(0, 35), u"Zonbrel could not relocate the libr");
  EXPECT_EQ(std::u16string(GetSettings()->metadataLocation), u"\\Library");
  // What the registry holds, not only the settings object.
  const std::string stored = RunZbreg({"get", "HKCU\\Software\\Kestrane\\Zonbrel\\2.0", "metadataLocation"});
  EXPECT_NE(stored.find("Library"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("Elsewhere"), std::string::npos) << stored;
}

TEST_F(LibraryPage, ALocationNamedAgainInOtherLettersIsNoMove) {
  lstrcpyW(GetSettings()->metadataLocation, u"\\Library");
  GetSettings()->Save();
  ApplyLocation(u"\\LIBRARY");
  EXPECT_TRUE(zb::wm::ShownMessageBoxes().empty());
}

TEST_F(LibraryPage, TheScanDialogSaysTheLibraryIsUpdatedWhenNothingScans) {
  std::u16string counts, status;
  DWORD disabledDuring = 99;
  GetSettings()->disableLocalContent = 1;
  script_.Paced();
  std::vector<DialogStep> steps(20, [] {});
  steps.push_back([&] {
    HWND dialog = FindWindowW(nullptr, u"Update");
    ASSERT_NE(dialog, nullptr);
    WCHAR text[200] = {};
    GetDlgItemTextW(dialog, kCounts, text, 200);
    counts = text;
    GetDlgItemTextW(dialog, kStatus, text, 200);
    status = text;
    disabledDuring = GetSettings()->disableLocalContent;
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  script_.Run(steps, [&] {
    RunMediaScanDialog(script_.owner());
    return 0;
  });
  EXPECT_EQ(counts, u"0 items found. 0 added.");
  EXPECT_EQ(status, u"The library has been updated.");
  EXPECT_EQ(disabledDuring, 0u);
  EXPECT_EQ(GetSettings()->disableLocalContent, 1u);  // put back when the dialog closes
}

}  // namespace
}  // namespace zb::testing
