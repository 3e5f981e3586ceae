// Dialog set-up for the device: the shell's initialisation with the kit's conversions (or
// without, when asked), the caption OK box, full screen on a Smartphone, dialogs run from
// resources, the input method's hand-over, and list views whose Up and Down leave them at their
// ends.
#include "kit_support.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/spinner.h"

namespace zb::testing {
namespace {

// Returning TRUE only for WM_INITDIALOG lets the dialog manager set the default focus; every other
// message gets FALSE and is left to default handling.
INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class DialogKitTest : public KitTest {
 protected:
  // Resource 200 holds a drop-down combo box with id 1002, which the first test expects to be
  // converted.
  HWND Form() { return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200), parent_, Quiet, 0); }
};

TEST_F(DialogKitTest, InitialisingConvertsUnlessTheKitFlagSaysNot) {
  HWND converted = Form(), kept = Form();
  // SHIDIF_DONEBUTTON asks for the caption OK box, which shows up as WS_EX_CAPTIONOKBTN on the
  // dialog.
  SHINITDLGINFO first{SHIDIM_FLAGS, converted, SHIDIF_DONEBUTTON};
  EXPECT_TRUE(InitDialogKit(&first));
  EXPECT_NE(GetDlgItem(converted, 1002 + KIT_SPINNER_LIST_OFFSET), nullptr);
  EXPECT_TRUE(GetWindowLongW(converted, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN) << "the Done button asked for";
  // The kit consumes KIT_SHIDIF_NO_CONVERSION itself: dwFlags comes back as 0, and no list box is
  // created at 1002 + KIT_SPINNER_LIST_OFFSET.
  SHINITDLGINFO second{SHIDIM_FLAGS, kept, KIT_SHIDIF_NO_CONVERSION};
  InitDialogKit(&second);
  EXPECT_EQ(second.dwFlags, 0u) << "the kit's flag never reaches the shell";
  EXPECT_EQ(GetDlgItem(kept, 1002 + KIT_SPINNER_LIST_OFFSET), nullptr);
  DestroyWindow(converted);
  DestroyWindow(kept);
}

TEST_F(DialogKitTest, OnASmartphoneTheSizedDialogTakesTheWholeScreen) {
  Profile("[os]\nplatform = SmartPhone\n");
  HWND dialog = Form();
  // On a Smartphone, SHIDIF_SIZEDLG is swapped for SHIDIF_SIZEDLGFULLSCREEN, so the dialog ends up
  // as wide as the screen.
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLG};
  InitDialogKit(&init);
  EXPECT_EQ(init.dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN), static_cast<DWORD>(SHIDIF_SIZEDLGFULLSCREEN));
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  DestroyWindow(dialog);
}

TEST_F(DialogKitTest, ADialogRunsFromItsResource) {
  // No resource 999 exists, so DialogBoxFromResource returns -1.
  EXPECT_EQ(DialogBoxFromResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(999), parent_, Quiet, 0), -1) << "no such dialog";
  // A lambda with no captures converts to a DLGPROC; it ends the dialog with its init parameter,
  // so 42 passed in comes back as 42.
  static auto ends = [](HWND dialog, UINT message, WPARAM, LPARAM parameter) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, static_cast<INT_PTR>(parameter));
    return TRUE;
  };
  EXPECT_EQ(DialogBoxFromResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200), parent_, ends, 42), 42);
}

TEST_F(DialogKitTest, TheInputMethodHelperAnswersTheRequestOnly) {
  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent_, nullptr, nullptr, nullptr);
  // Only this WM_IME_REQUEST code gets 1; a different request code and the focus messages all get
  // 0.
  EXPECT_EQ(ImeFocusHelper(edit, WM_IME_REQUEST, 0x1000, 0, 3), 1);
  EXPECT_EQ(ImeFocusHelper(edit, WM_IME_REQUEST, 0x1001, 0, 3), 0);
  EXPECT_EQ(ImeFocusHelper(edit, WM_SETFOCUS, 0, 0, 3), 0);
  EXPECT_EQ(ImeFocusHelper(edit, WM_KILLFOCUS, reinterpret_cast<WPARAM>(parent_), 0, 3), 0);
  // Under the default profile no input mode is saved, so the saved mode reads 0.
  EXPECT_EQ(GetSavedInputMode(), 0u) << "a device without an input method has no mode to keep";
  DestroyWindow(edit);
}

// With 3 rows, Down on row 2 wraps to row 0 and passes focus on, and Up on row 0 wraps to row 2.
TEST_F(DialogKitTest, UpAndDownLeaveAListViewAtItsEnds) {
  HWND dialog = Form();
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 0, 0, 100,
                              60, dialog, reinterpret_cast<HMENU>(1500), nullptr, nullptr);
  LVCOLUMNW column{LVCF_WIDTH, 0, 90, nullptr, 0, 0, 0, 0};
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 3; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(u"Row");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SubclassListViewKeys(list);
  // The subclass asks for all keys on Down; it wants Enter only on a Smartphone, and the default
  // profile from KitTest::SetUp is not one.
  EXPECT_EQ(SendMessageW(list, WM_GETDLGCODE, VK_DOWN, 0), DLGC_WANTALLKEYS);
  EXPECT_NE(SendMessageW(list, WM_GETDLGCODE, VK_RETURN, 0), DLGC_WANTALLKEYS) << "Enter only on a Smartphone";
  ListView_SetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetFocus(list);
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
  // Pumping lets anything the key posted run before selection and focus are checked.
  Pump();
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 0) << "from the last row to the first";
  EXPECT_NE(GetFocus(), list) << "and the focus moved on";
  SetFocus(list);
  SendMessageW(list, WM_KEYDOWN, VK_UP, 1);
  Pump();
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 2) << "from the first row to the last";
  // Bit 30 of lParam marks an auto-repeated key; the kit leaves that to the list view, so focus
  // moves from row 2 up to row 1 and does not wrap.
  SendMessageW(list, WM_KEYDOWN, VK_UP, 1 | 0x40000000);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 1) << "a repeated key is the list's own: one row up";
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace zb::testing
