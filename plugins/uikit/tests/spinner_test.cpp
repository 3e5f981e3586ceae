// Spinner conversion and relayout of a real dialog resource: two drop-down lists become two list
// boxes with up-down controls (and no more on a second run); a choice in the spinner reaches the
// dialog as CBN_SELCHANGE from the combo box itself; disabling the combo box disables its
// spinner; a landscape template moves the controls and counts its unnamed statics.
#include <cstdlib>

#include "kit_support.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/spinner.h"

namespace zb::testing {
namespace {

// Each WM_COMMAND the dialog receives, as (control id, notification code) in arrival order; SetUp
// clears it, and a test that checks notifications clears it again after converting, so only the
// notes its own steps caused remain.
std::vector<std::pair<UINT, UINT>> g_commands;

// Dialog procedure for every dialog these tests create: it fills the two combo boxes at init and
// records commands, and answers FALSE to everything else so the default dialog handling runs.
INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Both combo boxes get the same three strings, so each converted list box counts 3 and reads
    // "High" at index 2.
    for (int id : {1002, 1003})
      for (const char16_t* text : {u"Low", u"Medium", u"High"}) SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    return TRUE;
  }
  if (message == WM_COMMAND) g_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
  return FALSE;
}

class SpinnerTest : public KitTest {
 protected:
  // Each test starts from a fresh dialog built from template 200 under the fixture's parent; the
  // assertion stops the test before any step uses a null dialog.
  void SetUp() override {
    KitTest::SetUp();
    g_commands.clear();
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200), parent_, FormProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    // Destroying the dialog also destroys its children, the converted companions among them,
    // before the base fixture tears down the parent.
    DestroyWindow(dialog_);
    KitTest::TearDown();
  }
  HWND dialog_ = nullptr;
};

TEST_F(SpinnerTest, TwoDropDownListsBecomeTwoSpinnersOnce) {
  EXPECT_EQ(ConvertDialogControls(dialog_, 0, nullptr, 0), 2);
  for (int id : {1002, 1003}) {
    // Companions are found by offsetting the combo box's id, so combo box 1002's list box is 1002
    // + KIT_SPINNER_LIST_OFFSET.
    HWND list = GetDlgItem(dialog_, id + KIT_SPINNER_LIST_OFFSET);
    HWND spinner = GetDlgItem(dialog_, id + KIT_SPINNER_UPDOWN_OFFSET);
    ASSERT_NE(list, nullptr) << id;
    ASSERT_NE(spinner, nullptr) << id;
    EXPECT_EQ(SendMessageW(spinner, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(list));
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3) << "the list asks its combo box";
    // GW_HWNDNEXT walks the z-order from top to bottom, so the expected stacking is up-down
    // control, then combo box, then list box.
    EXPECT_EQ(GetWindow(spinner, GW_HWNDNEXT), GetDlgItem(dialog_, id)) << "the arrows above the combo box";
    EXPECT_EQ(GetWindow(GetDlgItem(dialog_, id), GW_HWNDNEXT), list) << "the list box behind it";
  }
  EXPECT_EQ(ConvertDialogControls(dialog_, 0, nullptr, 0), 0) << "the companions exist";
}

TEST_F(SpinnerTest, AnExcludedComboBoxStaysAsItIs) {
  const int excluded[] = {1003};
  // The one-element exclusion list removes 1003, so only 1002 is converted and the answer is 1.
  EXPECT_EQ(ConvertDialogControls(dialog_, 0, excluded, 1), 1);
  EXPECT_EQ(GetDlgItem(dialog_, 1003 + KIT_SPINNER_LIST_OFFSET), nullptr);
}

TEST_F(SpinnerTest, AChoiceIsTheComboBoxsSelChange) {
  ConvertDialogControls(dialog_, 0, nullptr, 0);
  HWND list = GetDlgItem(dialog_, 1002 + KIT_SPINNER_LIST_OFFSET);
  // Cleared after conversion, so the last command recorded below comes from the list box's
  // selection.
  g_commands.clear();
  // Index 2 chosen in the list box must reach the combo box, which notifies the dialog under its
  // own id, 1002.
  SendMessageW(list, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, 1002, CB_GETCURSEL, 0, 0), 2) << "the combo box holds the choice";
  ASSERT_FALSE(g_commands.empty());
  EXPECT_EQ(g_commands.back(), (std::pair<UINT, UINT>{1002u, static_cast<UINT>(CBN_SELCHANGE)}));
  WCHAR text[16] = {};
  SendMessageW(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"High");
}

TEST_F(SpinnerTest, DisablingTheComboBoxDisablesItsSpinner) {
  ConvertDialogControls(dialog_, 0, nullptr, 0);
  // Only 1003 is disabled; its two companions follow it, and 1002's up-down control stays enabled.
  EnableWindow(GetDlgItem(dialog_, 1003), FALSE);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, 1003 + KIT_SPINNER_LIST_OFFSET)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, 1003 + KIT_SPINNER_UPDOWN_OFFSET)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, 1002 + KIT_SPINNER_UPDOWN_OFFSET))) << "the other stays";
  EnableWindow(GetDlgItem(dialog_, 1003), TRUE);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, 1003 + KIT_SPINNER_LIST_OFFSET)));
}

// GetWindowRect gives screen coordinates; MapWindowPoints with a null source maps the RECT's two
// corners as POINTs into the dialog's client area.
RECT PlaceOf(HWND dialog, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(SpinnerTest, ALandscapeTemplateMovesTheControlsAndRetitlesThem) {
  const RECT before = PlaceOf(dialog_, 1004);
  EXPECT_TRUE(RelayoutDialog(GetModuleHandleW(nullptr), dialog_, MAKEINTRESOURCEW(201), 0, 0)) << "one unnamed static";
  const RECT after = PlaceOf(dialog_, 1004);
  EXPECT_NE(before.top, after.top);
  // The template's rectangle in dialog units; MapDialogRect converts it to pixels with this
  // dialog's font, and the comparison allows one pixel of rounding.
  RECT units{4, 4, 54, 18};
  MapDialogRect(dialog_, &units);
  EXPECT_NEAR(after.left, units.left, 1) << "the template's place in its own base units";
  EXPECT_NEAR(after.top, units.top, 1);
  WCHAR text[16] = {};
  GetDlgItemTextW(dialog_, 1004, text, 16);
  EXPECT_EQ(std::u16string(text), u"Start") << "the template's title";
  // 0xFFFF is the id under which the unnamed static is looked up here; its text must come from the
  // template.
  GetWindowTextW(GetDlgItem(dialog_, 0xFFFF), text, 16);
  EXPECT_EQ(std::u16string(text), u"Your name:");
}

TEST_F(SpinnerTest, ThreeUnnamedStaticsAreAGuessAndAnswerZero) {
  // With KIT_RELAYOUT_MATCH_UNNAMED, template 202 answers FALSE, yet the controls are still
  // placed, so 1001 and the unnamed static share a left edge.
  EXPECT_FALSE(RelayoutDialog(GetModuleHandleW(nullptr), dialog_, MAKEINTRESOURCEW(202), KIT_RELAYOUT_MATCH_UNNAMED, 0));
  EXPECT_EQ(PlaceOf(dialog_, 1001).left, PlaceOf(dialog_, 0xFFFF).left) << "placed all the same";
  EXPECT_FALSE(RelayoutDialog(GetModuleHandleW(nullptr), dialog_, MAKEINTRESOURCEW(999), 0, 0)) << "no such template";
}

TEST_F(SpinnerTest, TheSpecialControlShowsOnlyWhereTheTemplateHasIt) {
  // With KIT_RELAYOUT_SPECIAL_ID and 1004, template 202 hides control 1004 and template 201 shows
  // it again.
  RelayoutDialog(GetModuleHandleW(nullptr), dialog_, MAKEINTRESOURCEW(202), KIT_RELAYOUT_SPECIAL_ID, 1004);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog_, 1004)));
  RelayoutDialog(GetModuleHandleW(nullptr), dialog_, MAKEINTRESOURCEW(201), KIT_RELAYOUT_SPECIAL_ID, 1004);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog_, 1004)));
}

TEST_F(SpinnerTest, TrackBarsGetAFocusRingOnlyOnSystemsThreeAndFour) {
  struct Case {
    int major;
    bool ring;
  };
  for (const Case c : {Case{4, true}, Case{5, false}}) {
    // The profile gets its [os] major number before the dialog exists, so the conversion below
    // runs under it.
    Profile("[os]\nmajor = " + std::to_string(c.major) + "\n");
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200), parent_, FormProc, 0);
    ASSERT_NE(dialog, nullptr) << GetLastError();
    HWND bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20, 150, 100, 24, dialog,
                               reinterpret_cast<HMENU>(1010), nullptr, nullptr);
    ASSERT_NE(bar, nullptr) << GetLastError();
    ConvertDialogControls(dialog, 0, nullptr, 0);
    // Both cases subclass the bar with TrackbarFocusProc; only whether the ring is painted
    // differs.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongW(bar, GWL_WNDPROC)), TrackbarFocusProc);
    UpdateWindow(dialog);
    // WM_SETFOCUS is sent directly, so the bar paints its focused state without moving the real
    // focus.
    SendMessageW(bar, WM_SETFOCUS, 0, 0);
    HDC dc = GetDC(dialog);
    // (19, 160) is one pixel left of the bar, which starts at x 20, and inside its height from 150
    // to 174, where a ring would be drawn.
    const COLORREF corner = GetPixel(dc, 19, 160);
    ReleaseDC(dialog, dc);
    // The screen keeps 16-bit colour: the highlight's navy reads back close to itself.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const bool ring = std::abs(GetBValue(corner) - GetBValue(highlight)) < 8 && std::abs(GetRValue(corner) - GetRValue(highlight)) < 8 &&
                      std::abs(GetGValue(corner) - GetGValue(highlight)) < 8;
    EXPECT_EQ(ring, c.ring) << "major " << c.major << " pixel " << std::hex << corner;
    DestroyWindow(dialog);
  }
}

// Whatever lay on the screen where a spinner's field is gets painted over once the dialog paints:
// a strip painted by neither the combo box nor the list box behind it shows slivers of it.
TEST_F(SpinnerTest, TheFieldLeavesNothingOfWhatLayUnderIt) {
  struct Case {
    const char* name;
    int dialogWidth;  // 0: as the template has it; else the dialog widened and its rows spanned
  };
  // Case "spanned" widens the dialog to 236 pixels and calls SpanDialogRows, so the field must
  // come out wider than 200 pixels.
  for (const Case c : {Case{"as converted", 0}, Case{"spanned", 236}}) {
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200), parent_, FormProc, 0);
    ASSERT_NE(dialog, nullptr) << GetLastError();
    ASSERT_EQ(ConvertDialogControls(dialog, 0, nullptr, 0), 2);
    // Index 1 is selected, so the field has text to paint.
    SendDlgItemMessageW(dialog, 1002, CB_SETCURSEL, 1, 0);
    if (c.dialogWidth) {
      RECT r;
      GetWindowRect(dialog, &r);
      SetWindowPos(dialog, nullptr, 0, 0, c.dialogWidth, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SpanDialogRows(dialog);
    }
    Pump();
    RECT field, arrows;
    GetWindowRect(GetDlgItem(dialog, 1002), &field);
    GetWindowRect(GetDlgItem(dialog, 1002 + KIT_SPINNER_UPDOWN_OFFSET), &arrows);
    // Braced: an assertion is an if with an else of its own, which g++ takes for a dangling one.
    if (c.dialogWidth) {
      EXPECT_GT(field.right - field.left, 200) << c.name << ": the row spans the dialog";
    }
    // The strip runs from the combo box's left edge to where the arrows begin, so the up-down
    // control's own painting is left out.
    field.right = arrows.left;
    const COLORREF marker = RGB(255, 0, 255);
    HDC screen = GetDC(nullptr);
    HBRUSH brush = CreateSolidBrush(marker);
    // Magenta goes straight onto the screen over the strip; only a repaint by the dialog or its
    // children can cover it.
    FillRect(screen, &field, brush);
    DeleteObject(brush);
    InvalidateRect(dialog, nullptr, TRUE);
    // The dialog and then each child are invalidated with erase and updated, so any pixel no
    // window paints keeps the marker.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(dialog);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) UpdateWindow(child);
    Pump();
    int left = 0, firstRow = -1;
    for (int y = field.top; y < field.bottom; ++y)
      for (int x = field.left; x < field.right; ++x) {
        const COLORREF p = GetPixel(screen, x, y);
        // Near-magenta with margins of 15 on each channel, so the marker still counts after the
        // screen's reduced colour depth changes it slightly.
        if (GetRValue(p) > 240 && GetGValue(p) < 16 && GetBValue(p) > 240) {
          ++left;
          if (firstRow < 0) firstRow = y - field.top;
        }
      }
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(left, 0) << c.name << ": pixels left unpainted, the first in row " << firstRow << " of "
                       << field.bottom - field.top;
    DestroyWindow(dialog);
  }
}

}  // namespace
}  // namespace zb::testing
