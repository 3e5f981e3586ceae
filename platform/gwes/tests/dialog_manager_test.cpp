// The dialog manager: a dialog from a resource template and the same dialog built in memory come
// out alike (windows, places, texts, font, the order the procedure is told things); modal runs
// disable the owner and answer EndDialog's value; dialog units follow the font; WM_CTLCOLORSTATIC
// lets the procedure colour a label; damaged and unknown templates make no dialog.
#include "dialog_support.h"
#include "gwes/dialogs/dlg_template.h"
#include "gwes/drawing/gdi_host.h"
#include "resources/ids.h"

namespace {

using namespace dtest;

// The sample dialog of the resource script, built here the way the resource compiler lays it.
Template SampleInMemory() {
  // The header carries the caption, an item count of 9 that matches the items below, and
  // DS_SETFONT with the default 8-point "System" face, because Template::Dialog adds both whenever
  // the face is non-empty.
  Template t = Template::Dialog(DS_MODALFRAME | WS_POPUP | WS_CAPTION, 10, 20, 140, 90, u"Sample", 9);
  // Each Item call pads to a 4-byte boundary and adds WS_CHILD | WS_VISIBLE itself, so only the
  // control's own styles are listed here; the class is written as 0xFFFF followed by the
  // predefined atom.
  t.Item(SS_LEFT | WS_GROUP, 4, 6, 30, 8, IDC_NAME_LABEL, kStatic, u"Name:");
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 36, 4, 60, 12, IDC_NAME, kEdit, u"");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 4, 36, 12, IDOK, kButton, u"OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 100, 20, 36, 12, IDCANCEL, kButton, u"Cancel");
  t.Item(BS_AUTOCHECKBOX | WS_TABSTOP, 4, 22, 60, 10, IDC_LOUD, kButton, u"Loud");
  t.Item(BS_GROUPBOX, 4, 36, 92, 36, IDC_GROUP, kButton, u"Side");
  t.Item(BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 46, 60, 10, IDC_FIRST, kButton, u"First");
  t.Item(BS_AUTORADIOBUTTON | WS_TABSTOP, 10, 58, 60, 10, IDC_SECOND, kButton, u"Second");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 100, 74, 36, 12, IDC_APPLY, kButton, u"Apply");
  return t;
}

struct Child {
  std::u16string className;
  int id;
  RECT rect;
  LONG_PTR style;
  std::u16string text;
  bool operator==(const Child& o) const {
    return className == o.className && id == o.id && EqualRect(&rect, &o.rect) && style == o.style && text == o.text;
  }
};

// Prints a child in gtest failure messages, narrowing the class name one char16_t per char and
// leaving the text out.
std::ostream& operator<<(std::ostream& out, const Child& c) {
  return out << std::string(c.className.begin(), c.className.end()) << " " << c.id << " (" << c.rect.left << ","
             << c.rect.top << "," << c.rect.right << "," << c.rect.bottom << ") 0x" << std::hex << c.style << std::dec;
}

// Walks the children in z-order from GW_CHILD through GW_HWNDNEXT, so two vectors are equal only
// when the controls were created in the same order. Each rectangle is moved from screen
// coordinates to the dialog's client origin, so dialogs at different screen positions still
// compare equal.
std::vector<Child> Children(HWND dialog) {
  std::vector<Child> out;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char16_t name[64] = {};
    GetClassNameW(c, name, 64);
    RECT r;
    GetWindowRect(c, &r);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    OffsetRect(&r, -origin.x, -origin.y);
    out.push_back({name, GetDlgCtrlID(c), r, GetWindowLongW(c, GWL_STYLE), TextOf(c)});
  }
  return out;
}

using DialogManagerTest = DialogTest;

TEST_F(DialogManagerTest, ResourceAndMemoryTemplatesMakeTheSameDialog) {
  // The final argument 7 comes back as lParam of WM_INITDIALOG, which is checked below for both
  // dialogs.
  HWND fromResource = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SAMPLE), nullptr, Recorder::Proc, 7);
  ASSERT_NE(fromResource, nullptr) << GetLastError();
  // The log is copied before it is cleared, so each vector holds only the messages from one
  // dialog's creation.
  const std::vector<Told> resourceLog = Recorder::Log();
  Recorder::Log().clear();
  Template t = SampleInMemory();
  HWND fromMemory = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, Recorder::Proc, 7);
  ASSERT_NE(fromMemory, nullptr) << GetLastError();
  const std::vector<Told> memoryLog = Recorder::Log();

  EXPECT_EQ(Children(fromResource), Children(fromMemory));
  // Nine is the count written into the in-memory header; equality alone would also pass if both
  // dialogs were equally empty.
  EXPECT_EQ(Children(fromResource).size(), 9u);
  RECT a, b;
  GetWindowRect(fromResource, &a);
  GetWindowRect(fromMemory, &b);
  EXPECT_EQ(a.right - a.left, b.right - b.left);
  EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
  EXPECT_EQ(TextOf(fromResource), u"Sample");
  EXPECT_EQ(TextOf(fromMemory), u"Sample");
  // Both procedures were told the font, then WM_INITDIALOG with the first tab stop and the parameter.
  auto order = [](const std::vector<Told>& log) {
    std::vector<UINT> out;
    for (const Told& t : log)
      if (t.message == WM_SETFONT || t.message == WM_INITDIALOG) out.push_back(t.message);
    return out;
  };
  EXPECT_EQ(order(resourceLog), (std::vector<UINT>{WM_SETFONT, WM_INITDIALOG}));
  EXPECT_EQ(order(memoryLog), order(resourceLog));
  // Pairs each log with its own dialog so the same checks run over both.
  for (const auto& [log, dialog] : {std::pair{&resourceLog, fromResource}, std::pair{&memoryLog, fromMemory}}) {
    auto init = std::find_if(log->begin(), log->end(), [](const Told& t) { return t.message == WM_INITDIALOG; });
    ASSERT_NE(init, log->end());
    // IDC_NAME is the first item with WS_TABSTOP, because the label before it has none.
    EXPECT_EQ(reinterpret_cast<HWND>(init->wParam), GetDlgItem(dialog, IDC_NAME)) << "the first tab stop";
    EXPECT_EQ(init->lParam, 7);
  }
  // Same font for every control, the dialog's own.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(fromResource, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(fromResource, IDOK, WM_GETFONT, 0, 0)), font);
  DestroyWindow(fromResource);
  DestroyWindow(fromMemory);
}

TEST_F(DialogManagerTest, DialogUnitsFollowTheTemplateFont) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SAMPLE), nullptr, Recorder::Proc, 0);
  ASSERT_NE(dialog, nullptr);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE letters{};
  // All 52 letters are measured at once; the width is halved over 26 below, which averages over
  // both cases.
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  LOGFONTW log{};
  GetObjectW(font, sizeof log, &log);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Points are rounded to pixels: (8*96+36)/72 = 804/72 = 11, so the expected height is -11.
  EXPECT_EQ(log.lfHeight, -((8 * 96 + 36) / 72)) << "8 points at 96 dots per inch";
  // The horizontal base unit is the rounded average letter width: for letters.cx = 312, 312/26 =
  // 12 is twice the average, and (12+1)/2 = 6. The vertical base unit is the full character
  // height.
  const int baseX = (letters.cx / 26 + 1) / 2, baseY = tm.tmHeight;
  // Four horizontal and eight vertical dialog units each make one base unit, so the mapped right
  // and bottom must equal the base units.
  RECT r{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &r));
  EXPECT_EQ(r.right, baseX);
  EXPECT_EQ(r.bottom, baseY);
  // The template's 140 by 90 units, and an item's place, in pixels.
  RECT window;
  GetWindowRect(dialog, &window);
  // Adding half the divisor rounds to the nearest pixel: with baseX = 6, (140*6+2)/4 = 210; with
  // baseY = 13, (90*13+4)/8 = 146.
  EXPECT_EQ(window.right - window.left, (140 * baseX + 2) / 4);
  EXPECT_EQ(window.bottom - window.top, (90 * baseY + 4) / 8);
  HWND edit = GetDlgItem(dialog, IDC_NAME);
  RECT item;
  GetWindowRect(edit, &item);
  // The edit box sits at (36,4) units, measured from the corner of the dialog's window rectangle.
  EXPECT_EQ(item.left - window.left, (36 * baseX + 2) / 4);
  EXPECT_EQ(item.top - window.top, (4 * baseY + 4) / 8);
  EXPECT_FALSE(MapDialogRect(nullptr, &r));
  // The system-wide base units pack the width in the low word and the height in the high word, and
  // a character is taller than it is wide.
  const LONG units = GetDialogBaseUnits();
  EXPECT_GT(LOWORD(units), 0);
  EXPECT_GT(HIWORD(units), LOWORD(units));
  DestroyWindow(dialog);
}

TEST_F(DialogManagerTest, ExtendedTemplateCarriesWeightAndFace) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SAMPLE_EX), nullptr, Recorder::Proc, 0);
  ASSERT_NE(dialog, nullptr);
  LOGFONTW log{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof log, &log);
  // The extended template's weight and face reach the dialog's font, which a plain template cannot
  // express because it carries only a point size and a face.
  EXPECT_EQ(log.lfWeight, 700);
  EXPECT_EQ(std::u16string(log.lfFaceName), u"Tahoma");
  EXPECT_EQ(log.lfHeight, -12);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_NAME_LABEL)), u"Bold");
  DestroyWindow(dialog);
}

TEST_F(DialogManagerTest, MissingDamagedOrUnknownTemplatesMakeNoDialog) {
  // 999 names no dialog resource, so creation fails with the resource-not-found error.
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, Recorder::Proc, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // The modal form reports the same failure as -1 instead of nullptr.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, Recorder::Proc, 0), -1);
  // A control class nobody registered fails the dialog, and no window is left behind.
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_BROKEN), nullptr, Recorder::Proc, 0), nullptr);
  // No window of the dialog class survives the failed creation.
  EXPECT_EQ(FindWindowW(u"Dialog", nullptr), nullptr);
  // A template whose items run past the end of its resource reads as no template.
  Template t = SampleInMemory();
  zb::wm::DialogTemplate read;
  // The whole template reads with all nine items, so the failures below come only from the cuts.
  EXPECT_TRUE(zb::wm::ReadDialogTemplate(t.bytes().data(), t.bytes().size(), &read));
  EXPECT_EQ(read.items.size(), 9u);
  // The cuts fall inside the style field, inside the fixed header, in the middle of the items, and
  // one byte short of the end, which breaks the last item's trailing zero word. Each cut must be
  // refused.
  for (size_t cut : {size_t{2}, size_t{17}, t.bytes().size() / 2, t.bytes().size() - 1})
    EXPECT_FALSE(zb::wm::ReadDialogTemplate(t.bytes().data(), cut, &read)) << cut;
  // A null template pointer fails with ERROR_INVALID_DATA.
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, nullptr, nullptr, Recorder::Proc, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(DialogManagerTest, ModalRunDisablesTheOwnerAndAnswersEndDialog) {
  HWND owner = wtest::Make(WS_VISIBLE);
  bool ownerDisabledInside = false;
  Recorder::OnMessage() = [&](HWND dialog, UINT m, WPARAM w, LPARAM, INT_PTR*) {
    // Posting WM_APP delays the checks until the modal loop is running, after WM_INITDIALOG has
    // returned.
    if (m == WM_INITDIALOG) PostMessageW(dialog, WM_APP, 0, 0);
    if (m == WM_APP) {
      ownerDisabledInside = !IsWindowEnabled(owner);
      EXPECT_TRUE(IsWindowVisible(dialog));
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME)) << "the first tab stop has the focus";
      EXPECT_EQ(GetForegroundWindow(), dialog);
      EndDialog(dialog, 42);
    }
    // Returning false lets Recorder answer WM_INITDIALOG with Init(), which is TRUE after Reset,
    // so the dialog manager gives the focus to the first tab stop.
    return false;
  };
  Template t = SampleInMemory();
  // The call returns only after EndDialog, and it answers EndDialog's 42.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), owner, Recorder::Proc, 0), 42);
  EXPECT_TRUE(ownerDisabledInside);
  // The owner is enabled again once the run ends.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(FindWindowW(u"Dialog", u"Sample"), nullptr) << "the dialog is gone";
  DestroyWindow(owner);
}

TEST_F(DialogManagerTest, InitAnsweringFalseLeavesTheFocusToTheProcedure) {
  Recorder::OnMessage() = [&](HWND dialog, UINT m, WPARAM, LPARAM, INT_PTR* answer) {
    if (m == WM_INITDIALOG) {
      PostMessageW(dialog, WM_APP, 0, 0);
      // The procedure puts the focus on Cancel itself; answering FALSE tells the dialog manager
      // not to move it to the first tab stop afterwards.
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      *answer = FALSE;
      // Returning true makes Recorder answer with *answer instead of Init().
      return true;
    }
    // The result is the id of the focused control, so IDCANCEL shows the procedure's choice
    // survived, and IDC_NAME would show it was overridden.
    if (m == WM_APP) EndDialog(dialog, GetDlgCtrlID(GetFocus()));
    return false;
  };
  Template t = SampleInMemory();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, Recorder::Proc, 0), IDCANCEL);
}

TEST_F(DialogManagerTest, LabelTakesTheColoursAndFontTheProcedureChooses) {
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  LOGFONTW bold{};
  bold.lfHeight = -12;
  bold.lfWeight = 700;
  HFONT boldFont = CreateFontIndirectW(&bold);
  HFONT seen = nullptr;
  Recorder::OnMessage() = [&](HWND dialog, UINT m, WPARAM w, LPARAM l, INT_PTR* answer) {
    // Only the name label's colour request is handled; every other message falls through to
    // Recorder's default.
    if (m != WM_CTLCOLORSTATIC || GetDlgCtrlID(reinterpret_cast<HWND>(l)) != IDC_NAME_LABEL) return false;
    HDC dc = reinterpret_cast<HDC>(w);
    // Records the font in the DC before replacing it, to check what the label selected before
    // asking its parent.
    seen = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    SelectObject(dc, boldFont);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    *answer = reinterpret_cast<INT_PTR>(yellow);
    return true;
  };
  Template t = SampleInMemory();
  HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, Recorder::Proc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  // Pumping lets the label paint, which is when it sends WM_CTLCOLORSTATIC to the dialog.
  wtest::Pump();
  EXPECT_EQ(seen, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)))
      << "the label's own font is in the DC when the parent is asked";
  RECT r;
  GetWindowRect(GetDlgItem(dialog, IDC_NAME_LABEL), &r);
  int yellowPixels = 0, redPixels = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      COLORREF c = zb::gdi::ScreenPixel(x, y);
      if (c == RGB(255, 255, 0)) ++yellowPixels;
      // Red is matched by range, not exactly, so text pixels close to red still count.
      if (GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80) ++redPixels;
    }
  }
  // More than half of the label's area must be the yellow brush; the remainder can be text.
  EXPECT_GT(yellowPixels, (r.right - r.left) * (r.bottom - r.top) / 2) << "the background brush";
  EXPECT_GT(redPixels, 5) << "the text colour";
  DestroyWindow(dialog);
  DeleteObject(yellow);
  DeleteObject(boldFont);
}

TEST_F(DialogManagerTest, ItemHelpersReadAndWriteTheControls) {
  Template t = SampleInMemory();
  HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, Recorder::Proc, 0);
  ASSERT_NE(dialog, nullptr);
  struct Case {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  };
  // Leading and trailing blanks are accepted, and a minus sign only when the read is signed.
  // Trailing letters and empty text fail. 4294967295 is the largest UINT, and one more overflows
  // and fails.
  const Case cases[] = {
      {u"42", FALSE, 42, TRUE},     {u" -7 ", TRUE, static_cast<UINT>(-7), TRUE},
      {u"-7", FALSE, 0, FALSE},     {u"12ab", FALSE, 0, FALSE},
      {u"", FALSE, 0, FALSE},       {u"4294967295", FALSE, 4294967295u, TRUE},
      {u"4294967296", FALSE, 0, FALSE},
  };
  for (const Case& c : cases) {
    SetDlgItemTextW(dialog, IDC_NAME, c.text);
    // Starting from the opposite of the expected flag proves that GetDlgItemInt wrote it.
    BOOL translated = !c.translated;
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &translated, c.isSigned), c.value) << std::string(c.text, c.text + 2);
    EXPECT_EQ(translated, c.translated);
  }
  SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-15), TRUE);
  char16_t text[16];
  // A signed write of -15 gives three characters, and GetDlgItemTextW counts them without the
  // terminator.
  EXPECT_EQ(GetDlgItemTextW(dialog, IDC_NAME, text, 16), 3u);
  EXPECT_EQ(std::u16string(text), u"-15");
  // Checking IDC_SECOND within the range IDC_FIRST to IDC_SECOND unchecks IDC_FIRST.
  EXPECT_TRUE(CheckRadioButton(dialog, IDC_FIRST, IDC_SECOND, IDC_SECOND));
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SECOND), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_FIRST), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(CheckDlgButton(dialog, IDC_LOUD, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LOUD), static_cast<UINT>(BST_CHECKED));
  // No control has id 4321, so the lookup fails and sets ERROR_CONTROL_ID_NOT_FOUND.
  EXPECT_EQ(GetDlgItem(dialog, 4321), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  DestroyWindow(dialog);
}

}  // namespace
