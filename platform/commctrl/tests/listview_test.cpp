// The list view, driven by messages and by the stylus and keys: items, sub-items and callback
// texts; states with LVN_ITEMCHANGING (which may refuse) and LVN_ITEMCHANGED; check boxes;
// sorting and finding; rows, hit tests and scrolling by whole rows; taps, activation, drags,
// keys, headings and the hold gesture; owner-drawn rows and custom draw; the icon view's large
// images over their labels.
#include "cc_support.h"
#include "gwes/drawing/gdi_host.h"
#include "gwes/controls/scroll_bar.h"

namespace {

using namespace cctest;
using ctest::Notes;

// Every helper sends one message to the list and passes on its answer, so a test reads as a run of
// steps. What the list tells its parent is read back through Only, NotifyCodes and Log, and
// answered through Answer.
class ListViewTest : public CommonControlTest {
 protected:
  // The default style is a report view that keeps its selection shown, with control id 1002.
  // EXPECT_NE only records a failure, so a null handle still reaches the caller and the test goes
  // on.
  HWND MakeList(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS, RECT r = {10, 10, 230, 190}) {
    HWND list = Make(WC_LISTVIEWW, style, r, 1002);
    EXPECT_NE(list, nullptr);
    return list;
  }
  // ASSERT_EQ needs the returned index to match the one asked for, so each test adds its columns
  // in order 0, 1 and so on. Inside a void helper, a failed ASSERT returns from the helper only,
  // not from the test.
  void Column(HWND list, int index, const char16_t* text, int width) {
    LVCOLUMNW c{LVCF_TEXT | LVCF_WIDTH, 0, width, const_cast<LPWSTR>(text), 0, 0, 0, 0};
    ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&c)), index);
  }
  // The default index 0x7FFF is past every count used here, so the item goes at the end. The
  // result is the index where it landed. In the first test "b.mp3" lands at 0, then "a.mp3" at
  // index 0 pushes it to 1, and the third item returns 2.
  int Add(HWND list, const char16_t* text, LPARAM param, int at = 0x7FFF) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<LPWSTR>(text);
    item.lParam = param;
    return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  }
  // The reply of LVM_GETITEMTEXTW is ignored. The 64-unit buffer starts zeroed, so a read that
  // writes nothing returns an empty string.
  std::u16string Text(HWND list, int item, int sub = 0) {
    char16_t text[64] = {};
    LVITEMW get{};
    get.iSubItem = sub;
    get.pszText = text;
    get.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&get));
    return text;
  }
  // Only the bits in mask are changed on the item. An item of -1 applies the change to every item,
  // as the multi-selection list below shows.
  void SetState(HWND list, int item, UINT state, UINT mask) {
    LVITEMW s{};
    s.state = state;
    s.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&s));
  }
  // LVIR_LABEL goes in r.left as the input to LVM_GETITEMRECT. The point is 4 pixels into the
  // label, halfway down, in the list's client coordinates. Callers that deliver raw stylus input
  // convert it with ClientToScreen first.
  POINT RowPoint(HWND list, int item) {
    RECT r{LVIR_LABEL, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 4, (r.top + r.bottom) / 2};
  }
};

// Three items end up as a.mp3, b.mp3 and a callback item; sub-item 1 of item 0 is set to "4K". The
// texts are then read back, the item count is checked, each item's lParam is read, and deletion is
// tested.
TEST_F(ListViewTest, ItemsSubItemsAndCallbackTexts) {
  HWND list = MakeList();
  Column(list, 0, u"Name", 120);
  Column(list, 1, u"Size", 60);
  EXPECT_EQ(Add(list, u"b.mp3", 2), 0);
  EXPECT_EQ(Add(list, u"a.mp3", 1, 0), 0) << "inserted at the front";
  // LPSTR_TEXTCALLBACKW stores no text, so the list asks the parent with LVN_GETDISPINFOW each
  // time the text is read. The answer below is installed before the first read.
  EXPECT_EQ(Add(list, LPSTR_TEXTCALLBACKW, 3), 2);
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<LPWSTR>(u"4K");
  SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&sub));
  // The answer writes text only when LVIF_TEXT is asked for, and lstrcpynW keeps it within
  // cchTextMax. It picks by iSubItem: sub-item 0 gets "cb-name" and any other sub-item gets
  // "cb-size".
  Answer() = [](NMHDR* h) -> LRESULT {
    if (h->code != LVN_GETDISPINFOW) return 0;
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(h);
    if (info->item.mask & LVIF_TEXT) lstrcpynW(info->item.pszText, info->item.iSubItem ? u"cb-size" : u"cb-name", info->item.cchTextMax);
    return 0;
  };
  EXPECT_EQ(Text(list, 0), u"a.mp3");
  EXPECT_EQ(Text(list, 0, 1), u"4K");
  EXPECT_EQ(Text(list, 1), u"b.mp3");
  EXPECT_EQ(Text(list, 2), u"cb-name") << "asked of the parent";
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  LVITEMW get{};
  get.mask = LVIF_PARAM;
  get.iItem = 1;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.lParam, 2);
  // Index 9 is past the three items, so LVM_GETITEMW reports failure.
  get.iItem = 9;
  EXPECT_FALSE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
  // Deleting tells the parent of each item, unless it asks not to be told.
  Log().clear();
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(Only(LVN_DELETEITEM).size(), 1u);
  // Answering TRUE to LVN_DELETEALLITEMS asks not to be told of each item. So the log holds that
  // one code, although two items remained.
  Answer() = [](NMHDR* h) -> LRESULT { return h->code == LVN_DELETEALLITEMS; };
  Log().clear();
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(NotifyCodes(), std::vector<UINT>{LVN_DELETEALLITEMS});
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, StateChangesAreAskedThenToldAndMayBeRefused) {
  HWND list = MakeList(LVS_REPORT | LVS_SINGLESEL);
  Column(list, 0, u"Name", 200);
  for (int i = 0; i < 4; ++i) Add(list, u"item", i * 10);
  Log().clear();
  // The selected and focused bits change in one call, which gives a single LVN_ITEMCHANGING and
  // LVN_ITEMCHANGED pair for item 1.
  SetState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  // The second selection takes the first away in a single-selection list.
  const std::vector<UINT> codes{LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING, LVN_ITEMCHANGING, LVN_ITEMCHANGED,
                                LVN_ITEMCHANGED};
  // The second call asks twice before it tells twice. changed[1] is item 1, so item 1's loss of
  // the selection is told before item 2 gains it.
  EXPECT_EQ(NotifyCodes(), codes);
  const auto changed = Only(LVN_ITEMCHANGED);
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[0].item, 1);
  EXPECT_EQ(changed[0].newState, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(changed[1].item, 1);
  EXPECT_EQ(changed[1].oldState, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  // Only the selected bit leaves item 1; its focus stays. So the focused item is 1 while the
  // selected item is 2.
  EXPECT_EQ(changed[1].newState, static_cast<UINT>(LVIS_FOCUSED));
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), LVIS_SELECTED);
  // A parent that answers TRUE keeps the item as it is.
  Answer() = [](NMHDR* h) -> LRESULT { return h->code == LVN_ITEMCHANGING; };
  SetState(list, 3, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 3, LVIS_SELECTED), 0);
  // The answer is cleared so the second list's changes are not refused too.
  Answer() = nullptr;
  HWND multi = MakeList(LVS_REPORT, {10, 200, 230, 300});
  Column(multi, 0, u"Name", 200);
  for (int i = 0; i < 3; ++i) Add(multi, u"item", i);
  // This list has no LVS_SINGLESEL, so selecting item -1 can leave all three items selected.
  SetState(multi, -1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(SendMessageW(multi, LVM_GETSELECTEDCOUNT, 0, 0), 3) << "-1 is every item";
}

TEST_F(ListViewTest, CheckBoxesFlipByTapAndBySpace) {
  HWND list = MakeList();
  // Check boxes are drawn as the state image beside each label. Both items start unchecked.
  ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  Column(list, 0, u"Module", 200);
  Add(list, u"Bass Boost", 0);
  Add(list, u"Echo", 1);
  EXPECT_EQ(ListView_GetCheckState(list, 0), 0u) << "unchecked to start";
  wtest::Pump();
  RECT label{LVIR_LABEL, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label));
  // 8 pixels left of item 1's label falls on its state image, the check box. The initialiser fills
  // pt, flags, iItem and iSubItem in that order.
  LVHITTESTINFO hit{{label.left - 8, (label.top + label.bottom) / 2}, 0, -1, 0};
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
  // The tap flips only item 1's box and leaves item 1 focused. That is why the space below acts on
  // item 1.
  TapAt(list, hit.pt);
  EXPECT_EQ(ListView_GetCheckState(list, 1), 1u);
  EXPECT_EQ(ListView_GetCheckState(list, 0), 0u);
  dtest::Key(VK_SPACE);
  wtest::Pump();
  EXPECT_EQ(ListView_GetCheckState(list, 1), 0u) << "space flips the focused item's check";
  ListView_SetCheckState(list, 0, TRUE);
  EXPECT_EQ(ListView_GetCheckState(list, 0), 1u);
}

// The comparison returns b - a, so a larger lParam sorts first. With params 0 to 3 the order
// becomes Blues, Pop, Jazz, Rock.
int CALLBACK ByParamDescending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

TEST_F(ListViewTest, SortingKeepsStatesAndFindingFollowsThePlatform) {
  HWND list = MakeList();
  Column(list, 0, u"Name", 200);
  const char16_t* names[] = {u"Rock", u"Jazz", u"Pop", u"Blues"};
  for (int i = 0; i < 4; ++i) Add(list, names[i], i);
  // "Pop" has param 2, so after sorting it sits at index 1 and its selection must move with it.
  SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);  // "Pop"
  ASSERT_TRUE(SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByParamDescending)));
  EXPECT_EQ(Text(list, 0), u"Blues");
  EXPECT_EQ(Text(list, 3), u"Rock");
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1) << "the selection moved with Pop";
  struct Case {
    UINT flags;
    const char16_t* text;
    LPARAM param;
    int start;
    int found;
  };
  // The cases search Blues(0), Pop(1), Jazz(2), Rock(3). "jazz" matches Jazz exactly regardless of
  // case. "ja" without LVFI_PARTIAL matches nothing. A search begins after the start index, so "r"
  // from 2 finds Rock at 3. "b" from 2 reaches the end and gives -1 unless LVFI_WRAP brings it
  // round to Blues at 0. LVFI_PARAM 0 finds Rock, whose param was 0.
  const Case cases[] = {
      {LVFI_STRING, u"jazz", 0, -1, 2},
      {LVFI_STRING, u"ja", 0, -1, -1},
      {LVFI_PARTIAL | LVFI_STRING, u"ja", 0, -1, 2},
      {LVFI_PARTIAL | LVFI_STRING, u"r", 0, 2, 3},
      {LVFI_PARTIAL | LVFI_STRING, u"b", 0, 2, -1},
      {LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, u"b", 0, 2, 0},
      {LVFI_PARAM, nullptr, 0, -1, 3},
  };
  for (const Case& c : cases) {
    // The initialiser fills flags, psz, lParam, pt and vkDirection in that order.
    LVFINDINFOW find{c.flags, c.text, c.param, {0, 0}, 0};
    EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&find)), c.found)
        << c.flags << " " << c.start;
  }
}

TEST_F(ListViewTest, RowsHitTestsAndWholeRowScrolling) {
  // The client is only about 100 pixels tall with no header, so 30 rows cannot fit.
  HWND list = MakeList(LVS_REPORT | LVS_NOCOLUMNHEADER, {10, 10, 230, 110});
  Column(list, 0, u"Name", 200);
  for (int i = 0; i < 30; ++i) Add(list, u"Track", i);
  const LRESULT page = SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0);
  EXPECT_GT(page, 2);
  EXPECT_LT(page, 30);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "the bar comes when the rows do not fit";
  RECT first{LVIR_BOUNDS, 0, 0, 0}, second{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  // The pitch is taken between two rows' tops, so any gap between rows is counted.
  const int rowHeight = second.top - first.top;
  ASSERT_GT(rowHeight, 0);
  POINT at{};
  SendMessageW(list, LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&at));
  EXPECT_EQ(at.y, second.top);
  // Scrolling goes by whole rows: a pixel count is rounded to the nearest row.
  SendMessageW(list, LVM_SCROLL, 0, rowHeight * 3);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 3);
  // Half a row plus one pixel rounds up to a whole row, moving the top from 3 to 4.
  SendMessageW(list, LVM_SCROLL, 0, rowHeight / 2 + 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 4);
  // A hundred rows upwards clamps at the first row.
  SendMessageW(list, LVM_SCROLL, 0, -rowHeight * 100);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
  // Making item 20 visible scrolls just far enough to put it on the last full row. For example, a
  // page of 5 gives top 16 and shows rows 16 to 20.
  SendMessageW(list, LVM_ENSUREVISIBLE, 20, FALSE);
  const LRESULT top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
  EXPECT_EQ(top, 20 - page + 1);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  // The vertical bar counts in rows. nPos is the top index, and nMax is the last item's index: 30
  // items give 29.
  EXPECT_EQ(info.nPos, top);
  EXPECT_EQ(info.nMax, 29);
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 21, reinterpret_cast<LPARAM>(&row));
  // The point is one pixel into row 21's bounds and inside the first column, so the hit lands on
  // its label.
  LVHITTESTINFO hit{{row.left + 5, row.top + 1}, 0, -1, 0};
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 21);
  EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMLABEL));
  // y 500 is below every row, so no item is hit and the flag is LVHT_BELOW.
  LVHITTESTINFO below{{5, 500}, 0, -1, 0};
  EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&below)), -1);
  EXPECT_EQ(below.flags, static_cast<UINT>(LVHT_BELOW));
}

// Columns wider than the list: a horizontal bar comes, and its arrows, its track and its thumb
// move every row and the header across, never past the columns' end; columns as wide as the
// client less the vertical bar need no bar, border or not, and narrowed columns take it away.
TEST_F(ListViewTest, ColumnsWiderThanTheListScrollAcrossByTheBar) {
  const RECT r{10, 10, 230, 190};
  // The columns are sized against the client width less this bar width. With 40 rows the vertical
  // bar takes that width.
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  struct Case {
    const char* what;
    DWORD style;
    int beyond;  // the columns' width past the client less the vertical bar
    int rows;
    bool across;
  };
  // A width of 0 beyond fits exactly and needs no horizontal bar; 1 pixel more needs one. The last
  // case has only 2 rows, so there is no vertical bar, yet its columns still pass the whole client
  // by 60.
  const Case cases[] = {
      {"the client less the bar, bordered", WS_BORDER, 0, 40, false},
      {"the client less the bar", 0, 0, 40, false},
      {"a pixel more, bordered", WS_BORDER, 1, 40, true},
      {"a pixel more", 0, 1, 40, true},
      {"wider than the client, two rows", WS_BORDER, bar + 60, 2, true},
  };
  for (const Case& c : cases) {
    HWND list = MakeList(LVS_REPORT | LVS_NOCOLUMNHEADER | c.style, r);
    RECT client{};
    GetClientRect(list, &client);
    Column(list, 0, u"Name", 100);
    // The two widths sum to client.right - bar + beyond. As an example, a client 216 wide with a
    // 16-pixel bar and beyond 1 gives 100 + 101 = 201.
    Column(list, 1, u"Size", client.right - bar + c.beyond - 100);
    for (int i = 0; i < c.rows; ++i) Add(list, u"Song", i, i);
    wtest::Pump();
    EXPECT_EQ((GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) != 0, c.across) << c.what;
    // The vertical bar comes only for rows that do not fit: 2 rows fit, 40 do not.
    EXPECT_EQ((GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0, c.rows > 2) << c.what;
    // Each case uses a fresh list, so one case's bars cannot carry into the next.
    DestroyWindow(list);
  }

  // The columns are 350 wide in a list about 220 wide, and this time with its header, so the
  // header must scroll too.
  HWND list = MakeList(LVS_REPORT | WS_BORDER, r);
  Column(list, 0, u"Name", 150);
  Column(list, 1, u"Size", 200);
  for (int i = 0; i < 40; ++i) Add(list, u"Song", i, i);
  wtest::Pump();
  ASSERT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
  // The strips are compared with item bounds and used as tap points in the list, so they are taken
  // in the same coordinates.
  const RECT strip = zb::wm::HorizontalBarStrip(list), side = zb::wm::VerticalBarStrip(list);
  EXPECT_EQ(side.bottom, strip.top) << "the bars meet, neither over the other";
  EXPECT_EQ(strip.right, side.left);
  auto bounds = [&](int item) {
    RECT b{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&b));
    return b;
  };
  // The header is a window of its own, so its screen left shows how far it has scrolled.
  auto headerLeft = [&] {
    RECT h{};
    GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), &h);
    return h.left;
  };
  const RECT start = bounds(0);
  const LONG headerStart = headerLeft();
  // The arrows are taken as square, strip-high, so the right arrow's middle is arrow/2 in from
  // strip.right.
  const int middle = (strip.top + strip.bottom) / 2, arrow = strip.bottom - strip.top;
  TapAt(list, POINT{strip.right - arrow / 2, middle});
  EXPECT_LT(bounds(0).left, start.left) << "the right arrow moved the rows left";
  EXPECT_EQ(bounds(0).left - start.left, headerLeft() - headerStart) << "the header moved with them";
  EXPECT_EQ(bounds(5).left, bounds(0).left) << "every row moves alike";
  // Taps on the track, right of the thumb, go a page at a time up to the columns' end.
  for (int i = 0; i < 10; ++i) TapAt(list, POINT{strip.right - arrow - 2, middle});
  EXPECT_EQ(bounds(0).right, strip.right) << "the columns' end shows, and no more";
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
  // The horizontal position counts in pixels: nPos equals how far the first row moved left.
  EXPECT_EQ(info.nPos, start.left - bounds(0).left);
  // The thumb, now at the right end, dragged to the left end: the start again.
  Drag(list, POINT{strip.right - arrow - 2, middle}, POINT{strip.left, middle});
  EXPECT_EQ(bounds(0).left, start.left);
  EXPECT_EQ(headerLeft(), headerStart);
  // Scrolled across, then narrowed to fit: the bar goes and the rows start at the left again.
  SendMessageW(list, WM_HSCROLL, SB_PAGERIGHT, 0);
  ASSERT_LT(bounds(0).left, start.left);
  // Column 1 narrowed to 20 makes 170 pixels in all, which fits the client.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(20, 0));
  wtest::Pump();
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(bounds(0).left, start.left);
}

// A scroll step of a row in a list in front moves the rows already on the screen and paints only
// the row it uncovers; the screen then holds what a full repaint draws.
TEST_F(ListViewTest, AScrollStepMovesTheDrawnRowsAndPaintsOnlyTheNewOne) {
  const RECT r{10, 10, 230, 190};
  // LVS_NOSCROLL gives the rows the whole client, with no bar to repaint.
  HWND list = MakeList(LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_NOSCROLL, r);
  Column(list, 0, u"Name", 200);
  // Each label joins a letter from i % 26 and one from i / 26: Row Aa, Row Ba, ..., Row Ab. That
  // makes all 40 rows differ, so any shift shows on the screen.
  for (int i = 0; i < 40; ++i) Add(list, (u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                          std::u16string(1, static_cast<char16_t>(u'a' + i / 26))).c_str(), i);
  // The list's parent is brought to the front so the list's pixels are what the screen holds.
  SetForegroundWindow(GetParent(list));
  wtest::Pump();
  // The closure reads r's pixels straight off the screen, row by row, into one vector for
  // comparison.
  auto screen = [&] {
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pixels.push_back(zb::gdi::ScreenPixel(x, y));
    return pixels;
  };
  const std::vector<COLORREF> before = screen();
  RECT first{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  const int rowHeight = first.bottom - first.top;
  // The steps go down one row, up one, then down two. Each time, the region left to paint must be
  // exactly the uncovered rows; everything else was moved. A full repaint must then give the same
  // pixels.
  for (int step : {1, -1, 2}) {
    SendMessageW(list, LVM_SCROLL, 0, rowHeight * step);
    RECT update{};
    // FALSE asks for the update rectangle without erasing it.
    ASSERT_TRUE(GetUpdateRect(list, &update, FALSE));
    EXPECT_EQ(update.bottom - update.top, rowHeight * std::abs(step)) << "only the uncovered rows wait to be painted";
    wtest::Pump();
    const std::vector<COLORREF> scrolled = screen();
    InvalidateRect(list, nullptr, TRUE);
    wtest::Pump();
    EXPECT_EQ(scrolled, screen()) << "step " << step << ": the moved rows are what a full paint draws";
  }
  // After a net 2 rows down, the screen must differ from the start.
  EXPECT_NE(before, screen()) << "the rows did move";
}

TEST_F(ListViewTest, TapsKeysAndDragsAreTold) {
  HWND list = MakeList();
  Column(list, 0, u"Name", 200);
  for (int i = 0; i < 5; ++i) Add(list, u"Song", i);
  wtest::Pump();
  Log().clear();
  // A tap on row 2's label selects it and sends one NM_CLICK; the logged item is the row.
  TapAt(list, RowPoint(list, 2));
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  auto clicks = Only(NM_CLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, 2);
  // Keys are offered first, then move the selection; Enter activates.
  Log().clear();
  // Down moves the selection from 2 to 3 and Enter activates 3. Each key gives one LVN_KEYDOWN,
  // and the logged item carries the key code.
  dtest::Key(VK_DOWN);
  dtest::Key(VK_RETURN);
  wtest::Pump();
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
  const auto keys = Only(LVN_KEYDOWN);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].item, VK_DOWN);
  const std::vector<UINT> all = NotifyCodes();
  EXPECT_EQ(all.front(), LVN_KEYDOWN) << "the key is offered before the selection moves";
  const auto activated = Only(LVN_ITEMACTIVATE);
  ASSERT_EQ(activated.size(), 1u);
  EXPECT_EQ(activated[0].item, 3);
  EXPECT_EQ(Only(NM_RETURN).size(), 1u);
  // A double tap activates.
  Log().clear();
  POINT p = RowPoint(list, 1);
  ClientToScreen(list, &p);
  // The double click is sent straight to the list in row 1's client coordinates, bypassing stylus
  // input.
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(RowPoint(list, 1).x, RowPoint(list, 1).y));
  ASSERT_EQ(Only(LVN_ITEMACTIVATE).size(), 1u);
  EXPECT_EQ(Only(LVN_ITEMACTIVATE)[0].item, 1);
  // A press that moves starts a drag, and clicks nothing.
  Log().clear();
  // The press is on row 0 and moves straight down to row 3's height.
  Drag(list, RowPoint(list, 0), POINT{RowPoint(list, 0).x, RowPoint(list, 3).y});
  const auto drags = Only(LVN_BEGINDRAG);
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].item, 0);
  EXPECT_TRUE(Only(NM_CLICK).empty());
}

TEST_F(ListViewTest, HeadingTapTellsTheColumnAndShowsItsSortArrow) {
  HWND list = MakeList();
  Column(list, 0, u"Name", 110);
  Column(list, 1, u"Size", 90);
  // The header belongs to the list. Its item count follows the list's two columns.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
  wtest::Pump();
  Log().clear();
  RECT size;
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&size));
  // Tapped in the middle of column 1's header rectangle, in the header's own coordinates.
  TapAt(header, POINT{(size.left + size.right) / 2, (size.top + size.bottom) / 2});
  const auto clicks = Only(LVN_COLUMNCLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, 1);
  // An image on the heading, right of its text, as the sort arrows are shown.
  HIMAGELIST arrows = ImageList_Create(8, 8, ILC_COLOR16, 1, 0);
  HDC screen = GetDC(nullptr);
  // The bitmap is made compatible with the screen DC, so it is in colour. A new memory DC starts
  // with a monochrome bitmap.
  HBITMAP red = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, red);
  RECT all{0, 0, 8, 8};
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, brush);
  // The old object is put back and the DC and brush are freed before the bitmap goes to the image
  // list.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(brush);
  ImageList_Add(arrows, red, nullptr);
  DeleteObject(red);
  SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(arrows));
  HDITEMW item{};
  item.mask = HDI_FORMAT | HDI_IMAGE;
  // HDF_BITMAP_ON_RIGHT places the image after the text.
  item.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
  item.iImage = 0;
  SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
  wtest::Pump();
  RECT onScreen;
  GetWindowRect(header, &onScreen);
  int redLeft = -1;
  // The scan goes left to right across the middle of column 1 on the screen, stopping at the first
  // red pixel. size is in header coordinates, so it is offset by the header's screen left.
  for (int x = onScreen.left + size.left; x < onScreen.left + size.right && redLeft < 0; ++x)
    if (zb::gdi::ScreenPixel(x, onScreen.top + (size.top + size.bottom) / 2) == RGB(255, 0, 0)) redLeft = x;
  ASSERT_GE(redLeft, 0) << "the image is drawn";
  // More than 20 pixels into the column means the image sits after the text "Size".
  EXPECT_GT(redLeft - (onScreen.left + size.left), 20) << "after the text";
  ImageList_Destroy(arrows);
}

TEST_F(ListViewTest, OwnerDrawnRowsAreMeasuredOnceAndDrawnByTheParent) {
  HWND list = MakeList(LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS);
  // The measure comes while the list is created, before any column or item exists. The row pitch
  // below is what the parent answered.
  EXPECT_EQ(Only(WM_MEASUREITEM).size(), 1u) << "the row height is asked at creation";
  Column(list, 0, u"", 200);
  for (int i = 0; i < 3; ++i) Add(list, u"Row", 100 + i);
  RECT first{LVIR_BOUNDS, 0, 0, 0}, second{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(second.top - first.top, 30) << "the parent's height";
  SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  Log().clear();
  InvalidateRect(list, nullptr, TRUE);
  wtest::Pump();
  // Each of the three rows is drawn once, in order. newState carries the draw item's state bits
  // and spec its itemData.
  const auto drawn = Only(WM_DRAWITEM);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].item, 1);
  EXPECT_TRUE(drawn[1].newState & ODS_SELECTED);
  EXPECT_FALSE(drawn[0].newState & ODS_SELECTED);
  // The row at index 2 was added with lParam 100 + 2.
  EXPECT_EQ(drawn[2].spec, 102u) << "itemData is the item's lParam";
  EXPECT_TRUE(Only(NM_CUSTOMDRAW).empty()) << "owner-drawn lists take no custom draw";
}

// The owner draws a row across the list up to its scroll bar and never under it: what it puts
// at the right edge (a song's length) stays in sight, with and without a bar.
TEST_F(ListViewTest, OwnerDrawnRowsEndAtTheScrollBar) {
  // WS_VSCROLL is asked for, but with 2 rows the bar may or may not be shown. So the expected
  // right edge follows whatever strip is found.
  HWND list = MakeList(LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER | WS_VSCROLL, RECT{0, 0, 200, 150});
  Column(list, 0, u"", 120);
  RECT client{};
  // The client is measured once, before any rows exist. So client.right is the width with no room
  // kept for a bar.
  GetClientRect(list, &client);
  // 2 rows fit in the 150-pixel list; 40 do not.
  for (int rows : {2, 40}) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < rows; ++i) Add(list, u"Row", i, i);
    Log().clear();
    InvalidateRect(list, nullptr, TRUE);
    wtest::Pump();
    const auto drawn = Only(WM_DRAWITEM);
    ASSERT_FALSE(drawn.empty());
    const RECT bar = zb::wm::VerticalBarStrip(list);
    if (rows > 5) {
      ASSERT_FALSE(IsRectEmpty(&bar)) << "a long list shows its bar";
    }
    // Every drawn row ends at the bar's left edge if a bar is shown, otherwise at the client's
    // right.
    for (const auto& d : drawn) EXPECT_EQ(d.rect.right, IsRectEmpty(&bar) ? client.right : bar.left) << rows << " rows";
  }
}

TEST_F(ListViewTest, CustomDrawAsksPerRowAndCellAndTakesTheParentsColours) {
  HWND list = MakeList(LVS_REPORT | LVS_NOCOLUMNHEADER);
  Column(list, 0, u"", 110);
  Column(list, 1, u"", 100);
  for (int i = 0; i < 2; ++i) Add(list, u"MMMMMM", i);
  // The parent asks for item and post-paint stages. It skips item 1's default drawing, and for
  // item 0 asks for each cell, setting a green text background on it.
  Answer() = [](NMHDR* h) -> LRESULT {
    if (h->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      case CDDS_ITEMPREPAINT:
        if (cd->nmcd.dwItemSpec == 1) return CDRF_SKIPDEFAULT;
        return CDRF_NOTIFYSUBITEMDRAW;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        cd->clrTextBk = RGB(0, 255, 0);
        return CDRF_DODEFAULT;
      default: return CDRF_DODEFAULT;
    }
  };
  Log().clear();
  InvalidateRect(list, nullptr, TRUE);
  wtest::Pump();
  std::vector<std::pair<int, DWORD_PTR>> stages;
  for (const Heard& h : Only(NM_CUSTOMDRAW)) stages.push_back({h.item, h.spec});
  // The expected order is: prepaint, item 0, item 0's two cells (both logged with item spec 0),
  // item 1 with no cells because it is skipped, then postpaint. The logged item holds the draw
  // stage and spec holds dwItemSpec.
  const std::vector<std::pair<int, DWORD_PTR>> expected{
      {CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0},
      {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0}, {CDDS_ITEMPREPAINT, 1}, {CDDS_POSTPAINT, 0}};
  EXPECT_EQ(stages, expected);
  RECT row{LVIR_BOUNDS, 0, 0, 0}, skipped{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&skipped));
  RECT on;
  GetWindowRect(list, &on);
  // 150 pixels in falls inside the second column, which runs from 110 to 210. The row's client
  // middle is added to the window top, since there is no header.
  EXPECT_EQ(zb::gdi::ScreenPixel(on.left + 150, on.top + (row.top + row.bottom) / 2), RGB(0, 255, 0)) << "the cell's colour";
  // Item 1's default drawing was skipped, so the erased white background stays.
  EXPECT_EQ(zb::gdi::ScreenPixel(on.left + 150, on.top + (skipped.top + skipped.bottom) / 2), RGB(255, 255, 255))
      << "a skipped row is left to the parent";
}

TEST_F(ListViewTest, HoldingARowIsTheContextGesture) {
  HWND list = MakeList();
  Column(list, 0, u"Name", 200);
  for (int i = 0; i < 3; ++i) Add(list, u"Song", i);
  wtest::Pump();
  Log().clear();
  POINT p = RowPoint(list, 1);
  POINT screen = p;
  ClientToScreen(list, &screen);
  // The stylus is pressed at row 1's screen point and held until the gesture is seen. PumpUntil
  // keeps messages flowing meanwhile.
  zb::input::Deliver({zb::input::Kind::StylusDown, screen.x, screen.y});
  ASSERT_TRUE(PumpUntil([] { return !Only(GN_CONTEXTMENU).empty(); }));
  zb::input::Deliver({zb::input::Kind::StylusUp, screen.x, screen.y});
  wtest::Pump();
  const auto gestures = Only(GN_CONTEXTMENU);
  ASSERT_EQ(gestures.size(), 1u);
  // spec carries the item and at the gesture's point, which is in screen coordinates.
  EXPECT_EQ(gestures[0].spec, 1u);
  EXPECT_EQ(gestures[0].at.x, screen.x) << "the point is on the screen";
  EXPECT_EQ(Only(NM_RECOGNIZEGESTURE).size(), 1u) << "the parent is asked first";
  EXPECT_TRUE(Only(NM_CLICK).empty()) << "the release after the gesture clicks nothing";
}

// A hold is the stylus's own second, from the press's time to the release's or the move's: a
// view whose thread was busy meanwhile finds the press and what ended it waiting together, and
// neither loses the hold the user made nor makes one of a tap or a drag.
struct BusyStylus {
  const char* what;
  uint64_t heldMs;  // from the press to what ended it
  int movedBy;      // the stylus moved down this far before it was lifted
  bool held;        // the hold recognised
};
// Holds of 1000 ms or more count, 1000 exactly included. A move after a 1200 ms hold still keeps
// the hold. A move at 300 ms is a drag, and 200 ms still in place is a tap.
constexpr BusyStylus kBusyStylus[] = {
    {"held a second and a half", 1500, 0, true},
    {"held for just the second", 1000, 0, true},
    {"held, then moved away", 1200, 40, true},
    {"tapped", 200, 0, false},
    {"dragged away at once", 300, 40, false},
};

TEST_F(ListViewTest, AHoldIsTheStylussSecondWhateverKeptTheViewBusy) {
  HWND list = MakeList();
  Column(list, 0, u"Name", 200);
  for (int i = 0; i < 3; ++i) Add(list, u"Song", i);
  wtest::Pump();
  const HeldClock clock;
  for (const BusyStylus& c : kBusyStylus) {
    SCOPED_TRACE(c.what);
    Log().clear();
    POINT at = RowPoint(list, 1);
    ClientToScreen(list, &at);
    // The press at row 1 and its end, heldMs later and movedBy lower, reach the list together.
    StylusWhileBusy(clock, at, c.heldMs, POINT{at.x, at.y + c.movedBy});
    const auto gestures = Only(GN_CONTEXTMENU);
    ASSERT_EQ(gestures.size(), c.held ? 1u : 0u);
    if (c.held) {
      EXPECT_EQ(gestures[0].spec, 1u) << "the pressed row";
      EXPECT_EQ(gestures[0].at.y, at.y) << "where it was pressed";
    }
    // A tap clicks only when neither held nor moved. A drag starts only when the stylus moved
    // without a hold.
    EXPECT_EQ(Only(NM_CLICK).size(), !c.held && !c.movedBy ? 1u : 0u) << "a tap clicks; a hold or a drag does not";
    EXPECT_EQ(Only(LVN_BEGINDRAG).size(), !c.held && c.movedBy ? 1u : 0u) << "only a move before the hold drags";
    // The capture is released after every case, so the next case starts clean.
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// A picture list (LVS_ICON with large images, as the Artwork page is) shows each item's image,
// its label centred under it, one item under the other; taps on the image hit its item.
TEST_F(ListViewTest, AnIconViewShowsEachLargeImageOverItsLabel) {
  HWND list = MakeList(LVS_ICON | LVS_SINGLESEL, {0, 0, 200, 300});
  // 64 by 64 images, room for 2 to start and growing by 1.
  HIMAGELIST images = ImageList_Create(64, 64, ILC_COLOR, 2, 1);
  HDC screen = GetDC(nullptr);
  // Image 0 is red and image 1 is blue; each item uses the image at its own index.
  for (COLORREF colour : {RGB(255, 0, 0), RGB(0, 0, 255)}) {
    HBITMAP picture = CreateCompatibleBitmap(screen, 64, 64);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, picture);
    RECT all{0, 0, 64, 64};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SelectObject(memory, old);
    DeleteDC(memory);
    ImageList_Add(images, picture, nullptr);
    DeleteObject(picture);
  }
  ReleaseDC(nullptr, screen);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  for (int i = 0; i < 2; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = i;
    // Item 0 is labelled "Other" and item 1 "Back".
    item.pszText = const_cast<LPWSTR>(i ? u"Back" : u"Other");
    item.iImage = i;
    ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
  }
  InvalidateRect(list, nullptr, TRUE);
  wtest::Pump();
  RECT on;
  GetWindowRect(list, &on);
  for (int i = 0; i < 2; ++i) {
    RECT icon{LVIR_ICON, 0, 0, 0}, label{LVIR_LABEL, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&icon));
    SendMessageW(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&label));
    EXPECT_EQ(icon.right - icon.left, 64) << i;
    EXPECT_EQ(icon.bottom - icon.top, 64) << i;
    // The list is 200 wide, so the image's middle is near 100. The 12-pixel slack leaves room for
    // the frame.
    EXPECT_NEAR((icon.left + icon.right) / 2, 100, 12) << "centred across the list: " << i;
    EXPECT_GE(label.top, icon.bottom) << "the label under its image: " << i;
    // Item rects are in client coordinates, so the window's screen left and top are added to read
    // the screen.
    EXPECT_EQ(zb::gdi::ScreenPixel(on.left + (icon.left + icon.right) / 2, on.top + (icon.top + icon.bottom) / 2),
              i ? RGB(0, 0, 255) : RGB(255, 0, 0))
        << "the item's own image: " << i;
    // Every non-white pixel inside the label rectangle is counted; more than 10 means text was
    // drawn there.
    int inked = 0;
    for (int y = label.top; y < label.bottom; ++y)
      for (int x = label.left; x < label.right; ++x)
        inked += zb::gdi::ScreenPixel(on.left + x, on.top + y) != RGB(255, 255, 255);
    EXPECT_GT(inked, 10) << "the label's text: " << i;
    if (i == 1) {
      LVHITTESTINFO hit{{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2}, 0, -1, 0};
      EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
      EXPECT_TRUE(hit.flags & LVHT_ONITEMICON);
    }
  }
}

TEST_F(ListViewTest, PaintWithADcDrawsThereAndLeavesTheUpdateRegion) {
  HWND list = MakeList(LVS_REPORT | LVS_NOCOLUMNHEADER, {10, 10, 130, 110});
  Column(list, 0, u"Name", 100);
  for (int i = 0; i < 3; ++i) Add(list, u"Track", i);
  // The blue background tells the list's paint apart from the white-filled bitmap.
  SendMessageW(list, LVM_SETBKCOLOR, 0, RGB(0, 0, 255));
  // The list is invalidated first, so there is an update region to find still pending after the
  // paint.
  InvalidateRect(list, nullptr, TRUE);
  RECT client;
  GetClientRect(list, &client);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The bitmap starts white, so only the list's own drawing can turn a pixel blue.
  PatBlt(memory, 0, 0, client.right, client.bottom, WHITENESS);
  // A DC passed in wParam makes the list paint into it. The test expects the window's own update
  // region to be left as it was.
  SendMessageW(list, WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
  // The bottom-right corner lies below the three rows and right of the 100-pixel column, so it
  // shows plain background.
  EXPECT_EQ(GetPixel(memory, client.right - 2, client.bottom - 2), RGB(0, 0, 255)) << "the list's background in the DC";
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(list, &update, FALSE)) << "the list still waits for its own paint";
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace
