// List boxes and combo boxes, driven by messages and by the stylus and keys: adding sorted and
// in place, finding, the one or several selections, the answers the platform gives for bad
// indexes, LBN_SELCHANGE and CBN_SELCHANGE only for the user's choices, and a drop-down list
// that drops under its combo, takes a tap and closes with the order of notifications the
// platform sends; entries too long for the list or the field wrap where there is room for lines;
// a turn of the screen closes the dropped list.
#include <algorithm>

#include "control_support.h"
#include "turn_support.h"

namespace {

using namespace ctest;

using ListBoxTest = ControlTest;

std::vector<std::u16string> Items(HWND list, UINT countMessage = LB_GETCOUNT, UINT textMessage = LB_GETTEXT) {
  std::vector<std::u16string> out;
  const LRESULT n = SendMessageW(list, countMessage, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char16_t text[128] = {};
    SendMessageW(list, textMessage, i, reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

TEST_F(ListBoxTest, ItemsAreAddedSortedFoundAndRemoved) {
  HWND list = Make(u"LISTBOX", LBS_SORT | LBS_NOTIFY | WS_BORDER, {10, 10, 150, 150}, 20);
  struct Add {
    const char16_t* text;
    LRESULT index;
  };
  // Without regard to case; an equal text goes after the ones already there.
  const Add adds[] = {{u"Pop", 0}, {u"jazz", 0}, {u"Rock", 2}, {u"Blues", 0}, {u"rock", 4}};
  for (const Add& a : adds) EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(a.text)), a.index);
  EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"Blues", u"jazz", u"Pop", u"Rock", u"rock"}));
  struct Find {
    UINT message;
    WPARAM start;
    const char16_t* text;
    LRESULT found;
  };
  const Find finds[] = {
      {LB_FINDSTRING, static_cast<WPARAM>(-1), u"ro", 3},
      {LB_FINDSTRING, 3, u"ro", 4},           // from after the start
      {LB_FINDSTRING, 4, u"ro", 3},           // and round again
      {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"POP", 2},
      {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"Po", LB_ERR},
      {LB_FINDSTRING, static_cast<WPARAM>(-1), u"x", LB_ERR},
  };
  for (const Find& f : finds)
    EXPECT_EQ(SendMessageW(list, f.message, f.start, reinterpret_cast<LPARAM>(f.text)), f.found) << f.start;
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"Folk")), 1) << "inserted in place";
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>(u"x")), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 1, 77), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 1, 0), 4);
  EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 5);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1) << "the selection moves up with its item";
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 1, 0), 4);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR) << "its item is gone";
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 9, 0), LB_ERR);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, TheUsersChoicesAreNotifiedAndTheProgramsAreNot) {
  HWND list = Make(u"LISTBOX", LBS_NOTIFY, {10, 10, 150, 150}, 21);
  for (const char16_t* t : {u"One", u"Two", u"Three", u"Four"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  wtest::Pump();
  Notes().clear();
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  EXPECT_TRUE(Codes(WM_COMMAND).empty());
  RECT second;
  SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&second));
  TapAt(list, {second.left + 5, (second.top + second.bottom) / 2});
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), list);
  dtest::Key(VK_DOWN);
  dtest::Key(VK_DOWN);  // already on the last: nothing more
  dtest::Key(VK_HOME);
  wtest::Pump();
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  const std::vector<int> codes = Codes(WM_COMMAND);
  const std::vector<int> expected{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE};
  EXPECT_EQ(codes, expected);
  // Typing a letter goes to the next item that starts with it.
  SendMessageW(list, WM_CHAR, u't', 1);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  SendMessageW(list, WM_CHAR, u't', 1);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListBoxTest, SeveralSelectionsToggleByTap) {
  HWND list = Make(u"LISTBOX", LBS_MULTIPLESEL, {10, 10, 150, 150}, 22);
  for (const char16_t* t : {u"a", u"b", u"c"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 0, 0), LB_ERR) << "only for one selection";
  SendMessageW(list, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 3);
  RECT first;
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&first));
  TapAt(list, {first.left + 2, first.top + 2});
  EXPECT_EQ(SendMessageW(list, LB_GETSEL, 1, 0), 0);
  int selected[4] = {};
  EXPECT_EQ(SendMessageW(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
  EXPECT_EQ(selected[0], 0);
  EXPECT_EQ(selected[1], 2);
}

TEST_F(ListBoxTest, ScrollsToShowTheSelectionAndByItsBar) {
  HWND list = Make(u"LISTBOX", WS_VSCROLL, {10, 10, 150, 70}, 23);
  for (int i = 0; i < 30; ++i) {
    std::u16string t = u"Item " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  SendMessageW(list, LB_SETCURSEL, 20, 0);
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  EXPECT_GT(top, 10);
  EXPECT_LE(top, 20);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nPos, top);
  EXPECT_EQ(info.nMax, 29);
  // A tap on the bar's upper arrow scrolls one item up.
  wtest::Pump();
  TapAt(list, {135, 3});
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), top - 1);
}

using ComboBoxTest = ControlTest;

TEST_F(ComboBoxTest, DropDownListShowsTheChosenItemAndAnswersForIt) {
  HWND combo = Make(u"COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, {10, 10, 150, 120}, 30);
  for (const char16_t* t : {u"M3U", u"PLS", u"ASX"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(Items(combo, CB_GETCOUNT, CB_GETLBTEXT), (std::vector<std::u16string>{u"ASX", u"M3U", u"PLS"}));
  RECT r;
  GetWindowRect(combo, &r);
  EXPECT_LT(r.bottom - r.top, 40) << "folded, it is as high as its field";
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(GetWindowTextLengthW(combo), 0);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(dtest::TextOf(combo), u"M3U");
  EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"p")), 2);
  EXPECT_EQ(dtest::TextOf(combo), u"PLS");
  EXPECT_TRUE(SetWindowTextW(combo, u"asx"));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"pls")), 2);
  EXPECT_EQ(SendMessageW(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

// A dialog gives its combos its font after making them: the folded combo takes the new field's
// height, so that no strip of it is left unpainted below the field.
TEST_F(ComboBoxTest, AFoldedComboFollowsItsFontsHeight) {
  HWND combo = Make(u"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP, {10, 10, 150, 120}, 31);
  RECT before;
  GetWindowRect(combo, &before);
  LOGFONTW small{};
  small.lfHeight = -8;
  lstrcpyW(small.lfFaceName, u"Tahoma");
  HFONT font = CreateFontIndirectW(&small);
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  RECT after;
  GetWindowRect(combo, &after);
  EXPECT_LT(after.bottom - after.top, before.bottom - before.top) << "a smaller font, a lower field";
  HDC dc = GetDC(combo);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(combo, dc);
  EXPECT_LE(after.bottom - after.top, tm.tmHeight + 12) << "as high as the field, no higher";
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  DestroyWindow(combo);
  DeleteObject(font);
}

TEST_F(ComboBoxTest, DroppingAndTappingAnItemNotifiesInThePlatformsOrder) {
  HWND combo = Make(u"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP, {10, 10, 150, 120}, 31);
  for (const char16_t* t : {u"Open", u"Save As", u"Rename/Move"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  wtest::Pump();
  Notes().clear();
  dtest::Tap(combo);
  wtest::Pump();
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = FindWindowW(u"ComboLBox", nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  RECT field, drop;
  GetWindowRect(combo, &field);
  GetWindowRect(list, &drop);
  EXPECT_EQ(drop.top, field.bottom) << "the list drops under the field";
  EXPECT_EQ(GetForegroundWindow(), parent_) << "the list takes no activation";
  // The third item, tapped in the dropped list.
  const LRESULT itemHeight = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  dtest::Tap(list, 10, static_cast<int>(itemHeight * 2 + itemHeight / 2 + 1));
  wtest::Pump();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  const std::vector<int> codes = Codes(WM_COMMAND);
  const std::vector<int> expected{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP};
  EXPECT_EQ(codes, expected);
}

// A list wider than its combo (names longer than the field) drops as wide as the program asks,
// kept on the screen: it moves left from the combo's edge, and never grows past the screen.
TEST_F(ComboBoxTest, TheDroppedListTakesTheWidthAskedForWithinTheScreen) {
  HWND combo = Make(u"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP, {100, 10, 180, 120}, 33);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A name longer than its field"));
  RECT field;
  GetWindowRect(combo, &field);
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), field.right - field.left) << "the combo's own at first";
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  const struct {
    int asked, width;
  } kWidths[] = {{40, field.right - field.left}, {120, 120}, {screen - field.left + 20, screen - field.left + 20},
                 {screen + 50, screen}};
  for (const auto& w : kWidths) {
    SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(w.asked), 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = FindWindowW(u"ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    RECT drop;
    GetWindowRect(list, &drop);
    EXPECT_EQ(drop.right - drop.left, w.width) << w.asked;
    EXPECT_EQ(drop.left, std::min<LONG>(field.left, screen - w.width)) << w.asked;
    EXPECT_LE(drop.right, screen) << w.asked;
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  }
  DestroyWindow(combo);
}

// Whether any pixel of `r` (screen coordinates) differs from its top left one: something drawn.
bool DrawnIn(const RECT& r) {
  HDC dc = GetDC(nullptr);
  const COLORREF first = GetPixel(dc, r.left, r.top);
  bool drawn = false;
  for (int y = r.top; y < r.bottom && !drawn; ++y)
    for (int x = r.left; x < r.right && !drawn; ++x) drawn = GetPixel(dc, x, y) != first;
  ReleaseDC(nullptr, dc);
  return drawn;
}

int LineHeight(HWND control) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  if (!old) old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return tm.tmHeight;
}

constexpr char16_t kLongEntry[] = u"Kestrane V3 - Album Art (v3.5) with a name longer than any screen row [vis_omnia.dll]";

// An entry wider than the dropped list can be on the screen wraps at its words in rows made high
// enough for it: its row shows the rest on a line of its own and nothing runs on to the list's
// edge. A list whose entries fit keeps rows of one line.
TEST_F(ComboBoxTest, EntriesWiderThanTheScreenWrapInRowsHighEnoughForThem) {
  const struct {
    const char* what;
    const char16_t* entry;
    bool wraps;
  } kCases[] = {{"entries that fit", u"Open", false}, {"an entry wider than the screen", kLongEntry, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    HWND combo = Make(u"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP, {10, 10, 150, 160}, 34);
    for (const char16_t* t : {c.entry, u"Save As"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    const LRESULT oneLine = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(GetSystemMetrics(SM_CXSCREEN) + 50), 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = FindWindowW(u"ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    UpdateWindow(list);
    const LRESULT row = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    if (!c.wraps) {
      EXPECT_EQ(row, oneLine);
    } else {
      EXPECT_GE(row, oneLine + LineHeight(list)) << "a row of two lines at least";
      RECT first{};
      ASSERT_EQ(SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)), 1);
      MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&first), 2);
      EXPECT_TRUE(DrawnIn(RECT{first.left + 2, (first.top + first.bottom) / 2 + 2, first.right - 2, first.bottom - 1}))
          << "the entry's rest on its row's next line";
      RECT drop{};
      GetWindowRect(list, &drop);
      const int bar = drop.right - 1 - GetSystemMetrics(SM_CXVSCROLL);
      EXPECT_FALSE(DrawnIn(RECT{bar - 3, first.top + 1, bar, first.bottom - 1})) << "the entry runs on to the list's edge";
    }
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(combo);
  }
}

// A program makes the folded field as high as it asks (CB_SETITEMHEIGHT with -1): the combo is
// that high, answers it, and shows its chosen entry wrapped over the field's lines, its end clear
// of the drop button; the list's rows keep their height, and a height no field may have is
// refused.
TEST_F(ComboBoxTest, TheFieldTakesTheHeightAskedForAndWrapsItsEntryInIt) {
  HWND combo = Make(u"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP, {10, 10, 150, 160}, 35);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kLongEntry));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  const LRESULT oneLine = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  const LRESULT rows = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  for (LPARAM refused : {0, 256}) {
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), refused), CB_ERR) << refused;
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), oneLine) << refused;
  }
  const int asked = static_cast<int>(oneLine) + 3 * LineHeight(combo);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), asked), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), asked);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), rows) << "the rows keep their height";
  RECT field{};
  GetWindowRect(combo, &field);
  EXPECT_EQ(field.bottom - field.top, asked) << "the folded combo is as high as its field";
  UpdateWindow(combo);
  const int button = field.right - GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_TRUE(DrawnIn(RECT{field.left + 3, field.bottom - LineHeight(combo) - 4, button - 1, field.bottom - 3}))
      << "the entry's end on the field's last lines";
  EXPECT_FALSE(DrawnIn(RECT{button - 4, field.top + 2, button - 1, field.bottom - 2})) << "the entry is cut at the button";
  DestroyWindow(combo);
}

TEST_F(ComboBoxTest, ATapOutsideCancelsTheDropAndKeysStepTheChoice) {
  HWND combo = Make(u"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP, {10, 10, 150, 120}, 32);
  for (const char16_t* t : {u"0", u"1", u"2", u"3"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  wtest::Pump();
  Notes().clear();
  zb::input::Deliver({zb::input::Kind::StylusDown, 220, 300});
  zb::input::Deliver({zb::input::Kind::StylusUp, 220, 300});
  wtest::Pump();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  SetFocus(combo);
  Notes().clear();
  dtest::Key(VK_DOWN);
  dtest::Key(VK_DOWN);
  dtest::Key(VK_DOWN);  // the last item stays
  wtest::Pump();
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
}

// A turn of the screen closes the dropped list, placed for the old screen, as a tap elsewhere
// would, the choice as it was; dropped again on the turned screen, its last row takes a tap. Each
// way, at both sizes.
using ComboBoxTurnTest = wtest::OnTestScreen<ControlTest>;

TEST_P(ComboBoxTurnTest, ATurnOfTheScreenClosesTheDroppedList) {
  const wtest::TestScreen& s = GetParam();
  HWND combo = Make(u"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP, {10, 10, 150, 200}, 36);
  for (const char16_t* t : {u"0", u"1", u"2", u"3"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  HWND list = FindWindowW(u"ComboLBox", nullptr);
  ASSERT_NE(list, nullptr);
  for (DWORD orientation : {DMDO_90, DMDO_0}) {
    SCOPED_TRACE(orientation);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    wtest::Pump();
    Notes().clear();
    ASSERT_EQ(zb::testing::TurnScreen(orientation), DISP_CHANGE_SUCCESSFUL);
    wtest::Pump();
    wtest::KeepScreen("combo-turn", std::string(s.name) + "-turned-" + std::to_string(orientation));
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the list dropped for the old screen still shows";
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    wtest::Pump();
    RECT last{};
    ASSERT_EQ(SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last)), 1);
    TapAt(list, POINT{(last.left + last.right) / 2, (last.top + last.bottom) / 2});
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3) << "a tap on the last row of the list dropped on the turned screen";
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  }
  DestroyWindow(combo);
}

INSTANTIATE_TEST_SUITE_P(Screens, ComboBoxTurnTest, ::testing::ValuesIn(wtest::kTurnScreens), wtest::TestScreenName);

TEST_F(ComboBoxTest, DropDownComboEditsItsOwnText) {
  HWND combo = Make(u"COMBOBOX", CBS_DROPDOWN, {10, 10, 150, 120}, 33);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"\\Storage Card"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(dtest::TextOf(combo), u"\\Storage Card");
  HWND edit = GetWindow(combo, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  SetFocus(combo);
  EXPECT_EQ(GetFocus(), edit) << "the edit takes the combo's focus";
  Notes().clear();
  SendMessageW(edit, WM_CHAR, u'x', 1);
  EXPECT_EQ(dtest::TextOf(combo), u"x");
  const std::vector<int> codes = Codes(WM_COMMAND);
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_EDITCHANGE), codes.end());
  EXPECT_EQ(SendMessageW(combo, CB_LIMITTEXT, 4, 0), TRUE);
}

}  // namespace
