// Every control bounds the counts, ranges, sizes and indexes it is told, whoever tells it: this
// process's own code here, sending what a careless or hostile caller would (a count of
// 0x41414141 to make room for, a range to the ends of int, a step that overflows, an index past
// the items). Each control takes it without an abort, an overflow or a walk past its items,
// paints, and still answers with a position inside its range.
#include <climits>
#include <functional>
#include <string>

#include "cc_support.h"

namespace {

using namespace cctest;

using ControlBoundsTest = CommonControlTest;

// One message sent to the control right after it is made, before its check runs. The message and
// both parameters are passed as they stand.
struct Told {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// One control under test. The name is shown by SCOPED_TRACE when a check fails, the class and
// style go to Make, and the told messages are sent in order before the check.
struct Case {
  const char* name;
  const char16_t* klass;
  DWORD style;
  std::vector<Told> told;
  // Checks the control once it was told all of it and painted.
  std::function<void(HWND)> check;
};

// The ends of int, used as LPARAM and, cast, as WPARAM. A control that reads wParam back as a
// signed int sees INT_MIN again for kLeast.
constexpr LPARAM kMost = INT_MAX, kLeast = INT_MIN;
// Used as a count, an item count or an index far beyond anything a control holds or any array
// passed with it.
constexpr WPARAM kHuge = 0x41414141;
// Twenty lines give EM_LINESCROLL a place to stop. The edit check expects the first visible line
// to land strictly between 0 and 20.
constexpr const char16_t* kTwentyLines = u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19\r\n20";

// A thin wrapper over SendMessageW, so checks read as questions. The parameters default to zero
// for the getters.
LRESULT Ask(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageW(control, message, wParam, lParam);
}

// A position the control reports lies between the ends it reports.
void ExpectInside(HWND control, UINT getPos, UINT getLow, UINT getHigh) {
  // Each end is asked for separately. With min and max, a control that reports its ends swapped
  // (low 10, high 0) still accepts a position of 5.
  const LRESULT pos = Ask(control, getPos), low = Ask(control, getLow), high = Ask(control, getHigh);
  EXPECT_LE(std::min(low, high), pos);
  EXPECT_LE(pos, std::max(low, high));
}

TEST_F(ControlBoundsTest, CountsRangesAndIndexesAreBoundedWhoeverTellsThem) {
  // These are static so the capture-less check lambdas can refer to them. Each is a single
  // element, while the counts sent with them claim kHuge.
  static UDACCEL accel{0, 1};
  static TBBUTTON button{0, 100, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
  const Case cases[] = {
      {"list box: room for 0x41414141 items", u"LISTBOX", LBS_STANDARD, {{LB_INITSTORAGE, kHuge, kHuge}},
       [](HWND c) { EXPECT_EQ(Ask(c, LB_GETCOUNT), 0); }},
      {"combo box: room for 0x41414141 items", u"COMBOBOX", CBS_DROPDOWNLIST,
       {{CB_INITSTORAGE, kHuge, kHuge}, {CB_SETDROPPEDWIDTH, static_cast<WPARAM>(kMost), 0}, {CB_SHOWDROPDOWN, TRUE, 0}},
       [](HWND c) {
         // CB_INITSTORAGE only reserves room, so the box must still hold no items.
         EXPECT_EQ(Ask(c, CB_GETCOUNT), 0);
         // Closes the drop-down opened by CB_SHOWDROPDOWN before the control is painted and
         // destroyed.
         SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
       }},
      {"list view: room for 0x41414141 items, scrolls and marks past the ends", WC_LISTVIEWW, LVS_REPORT,
       {{LVM_SETITEMCOUNT, kHuge, 0},
        {LVM_SCROLL, static_cast<WPARAM>(kMost), kMost},
        {LVM_SETSELECTIONMARK, 0, kMost},
        {LVM_GETNEXTITEM, static_cast<WPARAM>(kMost), LVNI_ALL},
        {LVM_GETNEXTITEM, static_cast<WPARAM>(kLeast), LVNI_ABOVE}},
       [](HWND c) {
         // LVM_SETITEMCOUNT on a list view without LVS_OWNERDATA only reserves room, so there are
         // no items and a mark at INT_MAX must not stick.
         EXPECT_EQ(Ask(c, LVM_GETSELECTIONMARK), -1) << "a mark past the items is no mark";
         LVITEMW item{};
         item.mask = LVIF_TEXT;
         item.pszText = const_cast<LPWSTR>(u"one");
         // Inserting into the still-empty list must yield index 0, showing that the reserved count
         // left no items behind.
         EXPECT_EQ(Ask(c, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
         // Searching after index INT_MAX finds nothing, even with one item present.
         EXPECT_EQ(Ask(c, LVM_GETNEXTITEM, static_cast<WPARAM>(kMost), LVNI_ALL), -1);
         LVFINDINFOW find{};
         find.flags = LVFI_STRING | LVFI_WRAP;
         find.psz = u"one";
         // With LVFI_WRAP, a search starting past the end wraps round to item 0 and finds "one".
         EXPECT_EQ(Ask(c, LVM_FINDITEMW, static_cast<WPARAM>(kMost), reinterpret_cast<LPARAM>(&find)), 0);
       }},
      {"track bar: a range to the ends of int, automatic ticks, pages and steps", TRACKBAR_CLASSW, TBS_AUTOTICKS,
       {{TBM_SETTICFREQ, 3, 0},
        {TBM_SETRANGEMAX, TRUE, kMost},
        {TBM_SETRANGEMIN, TRUE, kLeast},
        {TBM_SETPAGESIZE, 0, kMost},
        {TBM_SETLINESIZE, 0, kLeast},
        {TBM_SETPOS, TRUE, kMost},
        {WM_KEYDOWN, VK_NEXT, 0},
        {WM_KEYDOWN, VK_LEFT, 0}},
       [](HWND c) {
         // With a range from INT_MIN to INT_MAX and a tick every 3, uncapped automatic ticks would
         // number about 1.43 billion.
         EXPECT_LE(Ask(c, TBM_GETNUMTICS), 4098) << "no more ticks than a bar can show";
         // The max is set before the min, each to an opposite end of int, and the min must still
         // lie below the max.
         EXPECT_LT(Ask(c, TBM_GETRANGEMIN), Ask(c, TBM_GETRANGEMAX));
         // The position was set to INT_MAX, then paged down by INT_MAX and moved a line by
         // INT_MIN. None of this may carry it outside the range.
         ExpectInside(c, TBM_GETPOS, TBM_GETRANGEMIN, TBM_GETRANGEMAX);
         // Index kHuge is past any tick, so TBM_GETTIC answers -1.
         EXPECT_EQ(Ask(c, TBM_GETTIC, static_cast<WPARAM>(kHuge)), -1);
       }},
      {"progress bar: a range to the ends of int and steps past it", PROGRESS_CLASSW, 0,
       {{PBM_SETRANGE32, static_cast<WPARAM>(kLeast), kMost},
        {PBM_SETSTEP, static_cast<WPARAM>(kMost), 0},
        {PBM_STEPIT, 0, 0},
        {PBM_STEPIT, 0, 0},
        {PBM_DELTAPOS, static_cast<WPARAM>(kMost), 0},
        {PBM_DELTAPOS, static_cast<WPARAM>(kMost), 0}},
       [](HWND c) {
         // The step and the delta are each INT_MAX and are each applied twice, so adding them
         // unchecked would overflow int. PBM_GETRANGE with TRUE answers the low limit and with
         // FALSE the high.
         const LRESULT pos = Ask(c, PBM_GETPOS);
         EXPECT_LE(Ask(c, PBM_GETRANGE, TRUE), pos);
         EXPECT_LE(pos, Ask(c, PBM_GETRANGE, FALSE));
       }},
      {"up-down: a range to the ends of int, and 0x41414141 accelerators in an array of one", UPDOWN_CLASSW, 0,
       {{UDM_SETRANGE32, static_cast<WPARAM>(kLeast), kMost}, {UDM_SETPOS32, 0, kMost}},
       [](HWND c) {
         // kHuge accelerators pointing at a single UDACCEL must be refused rather than read past
         // it.
         EXPECT_FALSE(Ask(c, UDM_SETACCEL, kHuge, reinterpret_cast<LPARAM>(&accel)));
         int low = 0, high = 0;
         // UDM_GETRANGE32 writes the two ends through the pointers in wParam and lParam.
         Ask(c, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
         EXPECT_LT(low, high);
         // The position was set to INT_MAX, the top of the range, and must still read as inside
         // it.
         const LRESULT pos = Ask(c, UDM_GETPOS32);
         EXPECT_TRUE(low <= pos && pos <= high) << pos;
       }},
      {"toolbar: 0x41414141 buttons in an array of one", TOOLBARCLASSNAMEW, 0, {},
       [](HWND c) {
         // kHuge buttons pointing at a single TBBUTTON must be refused and leave the toolbar
         // empty.
         EXPECT_FALSE(Ask(c, TB_ADDBUTTONSW, kHuge, reinterpret_cast<LPARAM>(&button)));
         EXPECT_EQ(Ask(c, TB_BUTTONCOUNT), 0);
         // A count of one on the same array is accepted, which shows the refusal came from the
         // count.
         EXPECT_TRUE(Ask(c, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button)));
       }},
      {"header: two headings as wide as int", WC_HEADERW, 0, {},
       [](HWND c) {
         HDITEMW heading{};
         heading.mask = HDI_WIDTH;
         // With two headings of INT_MAX width, the second one's edges would overflow int if widths
         // were summed unchecked.
         heading.cxy = INT_MAX;
         Ask(c, HDM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&heading));
         Ask(c, HDM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&heading));
         RECT r{};
         EXPECT_TRUE(Ask(c, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
         EXPECT_LT(r.left, r.right) << "the second heading lies after the first";
       }},
      {"tree view: an item height and indent past any screen", WC_TREEVIEWW, TVS_HASLINES,
       {{TVM_SETITEMHEIGHT, 0x41410001, 0}, {TVM_SETINDENT, static_cast<WPARAM>(kMost), 0}},
       [](HWND c) { EXPECT_LT(Ask(c, TVM_GETITEMHEIGHT), 0x10000); }},
      {"edit: scrolled by int's most lines, twice", u"EDIT", ES_MULTILINE | WS_VSCROLL,
       {{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kTwentyLines)}, {EM_LINESCROLL, 0, kMost}, {EM_LINESCROLL, 0, kMost}},
       [](HWND c) {
         // After two scrolls of INT_MAX lines, the first visible line must neither wrap to 0 or
         // below nor run past the twentieth line.
         const LRESULT first = Ask(c, EM_GETFIRSTVISIBLELINE);
         EXPECT_TRUE(first > 0 && first < 20) << first;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh visible control, made with the same rectangle and the number 1000.
    HWND control = Make(c.klass, c.style | WS_VISIBLE, {10, 10, 210, 110}, 1000);
    ASSERT_NE(control, nullptr);
    // The results of the told messages are ignored; only the check inspects what they did.
    for (const Told& t : c.told) SendMessageW(control, t.message, t.wParam, t.lParam);
    c.check(control);
    // The control is painted after the check, so drawing happens with the extreme values still in
    // place. IsWindow afterwards shows that painting and pumping left the control alive.
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    wtest::Pump();
    EXPECT_TRUE(IsWindow(control));
    // The control is destroyed on each pass, so no case sees another case's state.
    DestroyWindow(control);
  }
}

}  // namespace
