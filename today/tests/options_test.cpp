// The Today item's options and its options dialog (dialog 500 of zonbreltoday.dll, run with the
// library's export by ordinal 241): a missing options key reads as the defaults, the Show boxes
// are kept at OK only, the colour options at once (so closing without OK keeps those), Reset
// zeroes both shifts at once, the track bars store what their messages carry, and the preview
// shows the item's image.
#include <gtest/gtest.h>

#include <aygshell.h>
#include <commctrl.h>
#include <todaycmn.h>
#include <zbproc.h>

#include <string>

#include "testing/test_device.h"
#include "today_options.h"

namespace {

// Each test loads the library fresh in SetUp and looks up the dialog procedure by ordinal. The
// profile written first points the program host at the build's binary folder before the load.
class TodayOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.WriteProfile("[program]\nhost = " TODAY_BIN_FOLDER "\n");
    InitCommonControls();  // as the Today screen's settings have them
    library_ = LoadLibraryW(u"zonbreltoday.dll");
    ASSERT_NE(library_, nullptr);
    proc_ = ProcAs<DLGPROC>(GetProcAddressW(library_, MAKEINTRESOURCEW(ORDINAL_OPTIONSDIALOGPROC)));
    ASSERT_NE(proc_, nullptr);
  }
  void TearDown() override {
    // The IsWindow check is needed because a test may destroy the dialog itself, which leaves
    // dialog_ holding a stale handle.
    if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
    FreeLibrary(library_);
  }
  HWND Open() {
    // Created modeless with no owner and an init parameter of 0. WM_INITDIALOG runs before this
    // returns, so controls can be queried at once; a null result means creation failed.
    dialog_ = CreateDialogParamW(library_, MAKEINTRESOURCEW(IDD_TODAY_CUSTOM), nullptr, proc_, 0);
    return dialog_;
  }
  bool Checked(int id) { return SendDlgItemMessageW(dialog_, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  LRESULT Bar(int id, UINT message = TBM_GETPOS) { return SendDlgItemMessageW(dialog_, id, message, 0, 0); }
  // Sends the BN_CLICKED notification straight to the dialog, with the control's handle as lParam.
  // Because it bypasses the button, a check box's state is not flipped.
  void Command(int id) { SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog_, id))); }
  // BM_CLICK makes the button act as if pressed, so a check box flips its state and then notifies
  // the dialog.
  void Click(int id) { SendDlgItemMessageW(dialog_, id, BM_CLICK, 0, 0); }

  zb::testing::TestDevice device_;
  HMODULE library_ = nullptr;
  DLGPROC proc_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(TodayOptionsTest, AMissingOptionsKeyReadsAsTheDefaults) {
  const struct {
    const TodayOption* option;
    DWORD value;
  } defaults[] = {{&kShowTitle, 1}, {&kShowSeek, 1}, {&kShowButtons, 1}, {&kAdjustColors, 0}, {&kHueAdj, 0}, {&kSatAdj, 0}};
  // The failure message copies the first four characters of the option's name, so every name here
  // must hold at least four.
  for (const auto& d : defaults) EXPECT_EQ(ReadTodayOption(*d.option), d.value) << std::string(d.option->name, d.option->name + 4);
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(Checked(1002));
  EXPECT_TRUE(Checked(1001));
  EXPECT_TRUE(Checked(1000));
  EXPECT_FALSE(Checked(1029));
  EXPECT_EQ(Bar(1044), 0);
  // Hue runs from -180 to 180 and saturation from -255 to 255. A page step moves hue by 60 and a
  // line step moves saturation by 32.
  EXPECT_EQ(Bar(1044, TBM_GETRANGEMIN), -180);
  EXPECT_EQ(Bar(1044, TBM_GETRANGEMAX), 180);
  EXPECT_EQ(Bar(1043, TBM_GETRANGEMIN), -255);
  EXPECT_EQ(Bar(1043, TBM_GETRANGEMAX), 255);
  EXPECT_EQ(Bar(1044, TBM_GETPAGESIZE), 60);
  EXPECT_EQ(Bar(1043, TBM_GETLINESIZE), 32);
}

TEST_F(TodayOptionsTest, DialogFiveHundredHoldsTheOptionsControls) {
  ASSERT_NE(Open(), nullptr);
  WCHAR text[64];
  GetWindowTextW(dialog_, text, 64);
  EXPECT_EQ(std::u16string(text), u"Zonbrel Today") << "a title that says whose options they are";
  // The dialog has its own bar at the bottom of the screen, over whatever lay there before.
  HWND bar = SHFindMenuBar(dialog_);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(IsWindowVisible(bar));
  const struct {
    int id;
    const char16_t* text;
  } controls[] = {{444, u"Zonbrel Today Options"}, {1002, u"Show title and time"}, {1001, u"Show seek bar"},
                  {1000, u"Show buttons"},         {1029, u"Adjust Colors"},      {1065, u"Reset"},
                  {1035, u"Zonbrel"}};
  for (const auto& c : controls) {
    GetDlgItemTextW(dialog_, c.id, text, 64);
    EXPECT_EQ(std::u16string(text), c.text) << c.id;
  }
}

TEST_F(TodayOptionsTest, TheShowBoxesAreKeptAtOkOnly) {
  WriteTodayOption(kShowSeek, 1);
  ASSERT_NE(Open(), nullptr);
  // The click turns the seek box off, but the stored value must stay 1 until IDOK. At IDOK the
  // untouched boxes are written back as their default of 1.
  Click(1001);
  EXPECT_FALSE(Checked(1001));
  EXPECT_EQ(ReadTodayOption(kShowSeek), 1u) << "not before OK";
  Command(IDOK);
  EXPECT_EQ(ReadTodayOption(kShowSeek), 0u);
  EXPECT_EQ(ReadTodayOption(kShowTitle), 1u);
  EXPECT_EQ(ReadTodayOption(kShowButtons), 1u);
}

TEST_F(TodayOptionsTest, ClosingWithoutOkKeepsTheShowValuesAndTheColourChanges) {
  WriteTodayOption(kShowButtons, 1);
  ASSERT_NE(Open(), nullptr);
  Click(1000);  // buttons off
  Click(1029);  // recolouring on
  // The scroll code goes in the low word and the thumb position 45 in the high word. The bar's
  // handle in lParam tells the dialog which shift to store.
  SendMessageW(dialog_, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 45), reinterpret_cast<LPARAM>(GetDlgItem(dialog_, 1044)));
  // Destroying the window skips IDOK, so only the values the dialog stored at once survive.
  DestroyWindow(dialog_);
  EXPECT_EQ(ReadTodayOption(kShowButtons), 1u) << "as it was";
  EXPECT_EQ(ReadTodayOption(kAdjustColors), 1u) << "changed at once";
  EXPECT_EQ(ReadTodayShift(kHueAdj), 45);
}

TEST_F(TodayOptionsTest, ResetZeroesBothShiftsAtOnce) {
  WriteTodayOption(kHueAdj, 30);
  // -100 is written as a wrapped DWORD, and the bar showing -100 on open shows that the dialog
  // reads it back as signed.
  WriteTodayOption(kSatAdj, static_cast<DWORD>(-100));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Bar(1044), 30);
  EXPECT_EQ(Bar(1043), -100);
  // Command rather than Click: the Reset button's notification is delivered straight to the
  // dialog.
  Command(1065);
  EXPECT_EQ(ReadTodayShift(kHueAdj), 0) << "before OK";
  EXPECT_EQ(ReadTodayShift(kSatAdj), 0);
  EXPECT_EQ(Bar(1044), 0);
  EXPECT_EQ(Bar(1043), 0);
}

struct ScrollCase {
  const char* name;
  UINT message;
  int code;
  int carried;   // the position the message carries
  int barAt;     // the bar's own position
  int bar;       // 1044 hue, 1043 saturation
  int stored;
};

TEST_F(TodayOptionsTest, TheTrackBarsStoreWhatTheirMessagesCarry) {
  ASSERT_NE(Open(), nullptr);
  const ScrollCase cases[] = {
      {"thumb position, negative", WM_HSCROLL, TB_THUMBPOSITION, -90, 0, 1044, -90},
      {"thumb track", WM_HSCROLL, TB_THUMBTRACK, 120, 0, 1043, 120},
      {"a line: the bar's own position", WM_HSCROLL, TB_LINEDOWN, 7, 60, 1044, 60},
      {"a vertical bar counts the other way", WM_VSCROLL, TB_THUMBPOSITION, 100, 0, 1043, -100},
  };
  for (const ScrollCase& c : cases) {
    HWND bar = GetDlgItem(dialog_, c.bar);
    // Setting the bar to 60 first gives the line-step case a value distinct from the carried 7,
    // which shows which one the dialog stores.
    SendMessageW(bar, TBM_SETPOS, TRUE, c.barAt);
    // The carried position passes through a WORD, so -90 travels as 0xFFA6 and must come out
    // sign-extended. For the vertical case, a carried 100 is expected to be stored as -100.
    SendMessageW(dialog_, c.message, MAKEWPARAM(c.code, static_cast<WORD>(c.carried)), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(ReadTodayShift(c.bar == 1044 ? kHueAdj : kSatAdj), c.stored) << c.name;
  }
}

TEST_F(TodayOptionsTest, ThePreviewShowsTheItemsImage) {
  ASSERT_NE(Open(), nullptr);
  ShowWindow(dialog_, SW_SHOW);
  UpdateWindow(dialog_);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  RECT preview;
  GetWindowRect(GetDlgItem(dialog_, 1035), &preview);
  ASSERT_FALSE(IsRectEmpty(&preview));
  // GetWindowRect gives screen coordinates, which match the screen DC. The shown dialog must
  // therefore lie uncovered for the pixels to be its own.
  HDC screen = GetDC(nullptr);
  int white = 0, other = 0;
  // Samples every second pixel each way, a quarter of the preview's area, and counts pure white
  // against everything else.
  for (int y = preview.top; y < preview.bottom; y += 2)
    for (int x = preview.left; x < preview.right; x += 2) (GetPixel(screen, x, y) == RGB(255, 255, 255) ? white : other)++;
  ReleaseDC(nullptr, screen);
  EXPECT_GT(white, 0) << "a white ground";
  EXPECT_GT(other, 0) << "the buttons image on it";
}

}  // namespace
