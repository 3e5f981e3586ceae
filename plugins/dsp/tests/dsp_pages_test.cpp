// The one-slider pages of dsp_omnia, created from the library's own dialog resource as the
// player's DSP page creates them and driven by messages: their titles, labels, and the module
// values a moved track bar stores at once.
#include <commctrl.h>
#include <zbproc.h>

#include <filesystem>
#include <string>

#include "dsp_test_support.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// Each case is one page: the module index passed to ZonbrelGetDSPModule, the dialog's title, label
// 1002's text when the page opens, the track-bar position to set, and label 1002's text after the
// simulated scroll.
struct PageCase {
  int index;
  const char16_t* title;
  const char16_t* firstLabel;
  int position;
  const char16_t* movedLabel;
};

// dsp_omnia loaded from a program folder of its own, as the player loads it.
class LibraryPages : public ::testing::Test {
 protected:
  // The profile naming the copy's folder as host is written before the library is loaded by bare
  // file name. InitCommonControls runs before any dialog is created, so the resource's track bars
  // and combo boxes can be made.
  void SetUp() override {
    fs::create_directories(folder_);
    fs::copy_file(DSP_OMNIA_PATH, folder_ / "dsp_omnia.dll");
    device_.WriteProfile("[program]\nhost = " + folder_.string() + "\n");
    InitCommonControls();
    library_ = LoadLibraryW(u"dsp_omnia.dll");
    ASSERT_NE(library_, nullptr);
    get_ = ProcAs<ZonbrelGetDSPModuleFn>(GetProcAddressW(library_, u"ZonbrelGetDSPModule"));
  }
  // The page's procedure is code inside the library, so a page left in page_ is destroyed before
  // FreeLibrary unloads it.
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    FreeLibrary(library_);
    fs::remove_all(folder_);
  }
  // Reads at most 127 characters plus the terminator; the zeroed buffer makes a failed read come
  // back empty.
  std::u16string Text(HWND window) {
    WCHAR text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
  }

  TestDevice device_;
  // Relies on device_ being declared first, so it is built before this initialiser reads its root;
  // for a root ".../x" the folder is ".../x-pages", a sibling of the root.
  fs::path folder_ = device_.root().parent_path() / (device_.root().filename().string() + "-pages");
  HMODULE library_ = nullptr;
  ZonbrelGetDSPModuleFn get_ = nullptr;
  HWND page_ = nullptr;
};

// Runs the base SetUp first, so library_ and get_ are set. It then fetches the case's module and
// calls Init before any page is created, so the page opens on initialised values.
class DspPages : public LibraryPages, public ::testing::WithParamInterface<PageCase> {
 protected:
  void SetUp() override {
    LibraryPages::SetUp();
    module_ = get_(library_, GetParam().index);
    module_->Init();
  }
  DSPModule* module_ = nullptr;
};

TEST_P(DspPages, TheSliderShowsAndStoresTheModulesValue) {
  const PageCase& c = GetParam();
  ASSERT_EQ(module_->configDialogId, 103);
  page_ = CreateDialogParamW(library_, MAKEINTRESOURCEW(103), nullptr, reinterpret_cast<DLGPROC>(module_->configDialogProc), 0);
  ASSERT_NE(page_, nullptr);
  EXPECT_EQ(Text(page_), c.title);
  EXPECT_EQ(Text(GetDlgItem(page_, 1002)), c.firstLabel);
  // TBM_SETPOS does not notify the parent, so the test sends the WM_HSCROLL that a dragged track
  // bar would send, with the track bar's handle as lParam.
  SendDlgItemMessageW(page_, 1000, TBM_SETPOS, TRUE, c.position);
  SendMessageW(page_, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(page_, 1000)));
  EXPECT_EQ(Text(GetDlgItem(page_, 1002)), c.movedLabel);
  module_->Quit();
}

// Pitch is checked at both ends of its track bar: position 0 shows "-100%" and position 100 shows
// "+50%".
INSTANTIATE_TEST_SUITE_P(OneSlider, DspPages,
                         ::testing::Values(PageCase{3, u"Adjust Pitch", u"-0%", 0, u"-100%"},
                                           PageCase{3, u"Adjust Pitch", u"-0%", 100, u"+50%"},
                                           PageCase{5, u"Chorus", u"Amount: 0.250Hz ", 1500, u"Amount: 1.500Hz "},
                                           PageCase{7, u"Surround", u"0% Surround", 255, u"100% Surround"}));

// Each page is destroyed before the module is used, so the checks read what the module itself
// stored, not the window.
TEST(DspPagesStore, AMovedSliderActsOnTheNextBlock) {
  // The values land in the module at once: Pitch's promise and Surround's processing follow.
  TestDevice device;
  const fs::path folder = device.root().parent_path() / (device.root().filename().string() + "-store");
  fs::create_directories(folder);
  fs::copy_file(DSP_OMNIA_PATH, folder / "dsp_omnia.dll");
  device.WriteProfile("[program]\nhost = " + folder.string() + "\n");
  InitCommonControls();
  HMODULE library = LoadLibraryW(u"dsp_omnia.dll");
  ASSERT_NE(library, nullptr);
  auto get = ProcAs<ZonbrelGetDSPModuleFn>(GetProcAddressW(library, u"ZonbrelGetDSPModule"));
  for (auto [index, position] : {std::pair{3, 0}, std::pair{7, 255}}) {
    DSPModule* m = get(library, index);
    m->Init();
    HWND page = CreateDialogParamW(library, MAKEINTRESOURCEW(103), nullptr, reinterpret_cast<DLGPROC>(m->configDialogProc), 0);
    ASSERT_NE(page, nullptr);
    SendDlgItemMessageW(page, 1000, TBM_SETPOS, TRUE, position);
    // lParam is 0 here rather than the track bar's handle; the store must still happen.
    SendMessageW(page, WM_HSCROLL, 0, 0);
    DestroyWindow(page);
  }
  // Pitch at position 0 promises twice the input: 1000 samples in, 2000 promised.
  EXPECT_EQ(get(library, 3)->GetMaxSamples(1000, get(library, 3)), 2000);
  Samples frame{1000, -1000};
  get(library, 7)->ModifySamples(frame.data(), 1, 2, 16, 44100);
  EXPECT_EQ(frame, (Samples{2000, -2000}));
  get(library, 3)->Quit(), get(library, 7)->Quit();
  FreeLibrary(library);
  fs::remove_all(folder);
}

// Bass Boost's page opened at 60 Hz lands on position 109 and stores what that position means.
TEST_F(LibraryPages, BoostFilterAndStereoPagesShowTheirValues) {
  DSPModule* boost = get_(library_, 0);
  DSPModule* filters = get_(library_, 1);
  DSPModule* stereo = get_(library_, 4);
  boost->Init(), filters->Init(), stereo->Init();
  auto open = [&](DSPModule* m) {
    return CreateDialogParamW(library_, MAKEINTRESOURCEW(m->configDialogId), nullptr,
                              reinterpret_cast<DLGPROC>(m->configDialogProc), 0);
  };
  HWND page = open(boost);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(SendDlgItemMessageW(page, 1000, TBM_GETPOS, 0, 0), 109);
  EXPECT_EQ(Text(GetDlgItem(page, 1002)), u"Frequency: 59Hz");
  EXPECT_EQ(Text(GetDlgItem(page, 1003)), u"Boost: 15dB");
  DestroyWindow(page);

  page = open(filters);
  ASSERT_NE(page, nullptr);
  // 59 Hz maps to position 108, which means 58 Hz: each showing walks the mapping once more.
  EXPECT_EQ(Text(GetDlgItem(page, 1002)), u"Freq: 58Hz");
  // The combo box (1004) holds eight entries. CB_SETCURSEL does not notify, so CBN_SELCHANGE is
  // sent by hand for entry 7, the last.
  EXPECT_EQ(SendDlgItemMessageW(page, 1004, CB_GETCOUNT, 0, 0), 8);
  SendDlgItemMessageW(page, 1004, CB_SETCURSEL, 7, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(1004, CBN_SELCHANGE), 0);
  DestroyWindow(page);
  // Both values are read from kBoostSettings after the filters page is closed and the module has
  // quit.
  filters->Quit();
  EXPECT_EQ(kBoostSettings.Read(u"type", 0), 7);
  EXPECT_EQ(kBoostSettings.Read(u"frequency", 0), 58);

  page = open(stereo);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page), u"Stereo Wide");
  EXPECT_EQ(Text(GetDlgItem(page, 1002)), u"0% Separation");
  SendDlgItemMessageW(page, 1004, CB_SETCURSEL, 1, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(1004, CBN_SELCHANGE), 0);
  // Choosing mode 1 widens the track bar to 0..200.
  EXPECT_EQ(SendDlgItemMessageW(page, 1000, TBM_GETRANGEMAX, 0, 0), 200);
  SendDlgItemMessageW(page, 1000, TBM_SETPOS, TRUE, 60);
  SendMessageW(page, WM_HSCROLL, 0, 0);
  EXPECT_EQ(Text(GetDlgItem(page, 1002)), u"100% Left 60% Right");
  DestroyWindow(page);
  stereo->Quit();
  // Position 60 on that 0..200 range is stored as 60 - 100 = -40, which the label shows as 100%
  // left and 60% right.
  EXPECT_EQ(kEchoSettings.Read(u"stereo_panning", 0), -40);
  EXPECT_EQ(kEchoSettings.Read(u"stereo_mode", 0), 1);
}

}  // namespace
}  // namespace zb::testing
