// The small common controls, by messages and by the stylus and keys: the track bar's range,
// page and line sizes and the scroll codes it sends; the up-down's steps through a buddy edit or
// list box, wrapping and refusals; the progress bar's range, steps and drawing; the tab
// control's TCM_ADJUSTRECT and tab choice; the toolbar's buttons as the soft-key bar uses them.
#include "cc_support.h"
#include "gwes/drawing/gdi_host.h"

namespace {

using namespace cctest;
using ctest::Notes;

using BarsTest = CommonControlTest;

// Keeps every WM_HSCROLL and WM_VSCROLL from the log in the order it was heard; for these entries
// oldState carries the scroll code and item the position.
std::vector<std::pair<int, int>> Scrolls() {
  std::vector<std::pair<int, int>> out;  // (code, position)
  for (const Heard& h : Log())
    if (h.code == WM_HSCROLL || h.code == WM_VSCROLL) out.push_back({static_cast<int>(h.oldState), h.item});
  return out;
}

TEST_F(BarsTest, TrackBarKeepsItsRangeAndTellsEveryMove) {
  HWND bar = Make(TRACKBAR_CLASSW, TBS_AUTOTICKS, {10, 10, 210, 40}, 1003);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(-180, 180));
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), -180);
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 180);
  // TBM_SETPAGESIZE returns the old page size: the range -180..180 spans 360, and a fifth of that
  // is 72.
  EXPECT_EQ(SendMessageW(bar, TBM_SETPAGESIZE, 0, 60), 72) << "the page starts as a fifth of the range";
  // The old line size, 1, is returned.
  EXPECT_EQ(SendMessageW(bar, TBM_SETLINESIZE, 0, 5), 1);
  SendMessageW(bar, TBM_SETPOS, TRUE, 500);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 180) << "kept inside the range";
  SendMessageW(bar, TBM_SETPOS, TRUE, 0);
  SendMessageW(bar, TBM_CLEARTICS, TRUE, 0);
  EXPECT_TRUE(SendMessageW(bar, TBM_SETTIC, 0, 90));
  // 400 lies outside the range, so no tick is set; 90 is then the only tick, and index 0 reads it
  // back.
  EXPECT_FALSE(SendMessageW(bar, TBM_SETTIC, 0, 400));
  EXPECT_EQ(SendMessageW(bar, TBM_GETTIC, 0, 0), 90);
  SetFocus(bar);
  wtest::Pump();
  Log().clear();
  // From position 0, the right arrow adds the line size 5 and page down adds the page size 60,
  // giving 65; each key is followed by a TB_ENDTRACK.
  dtest::Key(VK_RIGHT);
  dtest::Key(VK_NEXT);
  wtest::Pump();
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 65);
  const std::vector<std::pair<int, int>> keys{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}, {TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}};
  EXPECT_EQ(Scrolls(), keys);
  for (const Heard& h : Log()) {
    if (h.code == WM_HSCROLL) {
      // For scroll entries, spec holds the message's lParam.
      EXPECT_EQ(reinterpret_cast<HWND>(h.spec), bar) << "lParam is the track bar";
    }
  }
  // Dragging the thumb tracks it and ends where it is let go.
  RECT thumb;
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  RECT channel;
  SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  Log().clear();
  const int y = (thumb.top + thumb.bottom) / 2;
  // The drag ends beyond the channel's right end, so the position is held at the maximum 180, and
  // the last three codes are track, position and end.
  Drag(bar, POINT{(thumb.left + thumb.right) / 2, y}, POINT{channel.right + 20, y});
  const auto moves = Scrolls();
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(moves[moves.size() - 3], std::make_pair(static_cast<int>(TB_THUMBTRACK), 180));
  EXPECT_EQ(moves[moves.size() - 2], std::make_pair(static_cast<int>(TB_THUMBPOSITION), 180));
  EXPECT_EQ(moves.back().first, TB_ENDTRACK);
  // A tap on the channel moves a page toward it.
  Log().clear();
  // A tap left of the thumb moves a page back: 180 - 60 = 120.
  TapAt(bar, POINT{channel.left + 1, y});
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 120);
  EXPECT_EQ(Scrolls().front().first, TB_PAGEUP);
}

// A bar lower (or narrower) than a thumb: the thumb is fitted inside it, its frame whole.
TEST_F(BarsTest, TheThumbFitsABarLowerThanItself) {
  // A horizontal bar 12 pixels high and a vertical one 10 wide.
  struct Case {
    DWORD style;
    RECT at;
  } const cases[] = {{TBS_NOTICKS | TBS_TOP, {10, 10, 160, 22}}, {TBS_VERT | TBS_NOTICKS, {10, 40, 20, 160}}};
  for (const Case& c : cases) {
    HWND bar = Make(TRACKBAR_CLASSW, c.style, c.at, 1004);
    RECT client, thumb;
    GetClientRect(bar, &client);
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    EXPECT_GE(thumb.top, client.top) << c.style;
    EXPECT_LE(thumb.bottom, client.bottom) << c.style;
    EXPECT_GE(thumb.left, client.left) << c.style;
    EXPECT_LE(thumb.right, client.right) << c.style;
    DestroyWindow(bar);
  }
}

TEST_F(BarsTest, VerticalTrackBarSendsVerticalScrollsAndCustomDrawParts) {
  HWND bar = Make(TRACKBAR_CLASSW, TBS_VERT | TBS_NOTICKS, {10, 10, 40, 210}, 1002);
  SendMessageW(bar, TBM_SETRANGE, TRUE, 0xA0000);
  // The parent asks for each part's notification, asks a post-paint only for the focused thumb,
  // and in that post-paint fills the part's rectangle with black.
  Answer() = [](NMHDR* h) -> LRESULT {
    if (h->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(h);
    if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == TBCD_THUMB && (cd->uItemState & CDIS_FOCUS))
      return CDRF_NOTIFYPOSTPAINT;
    if (cd->dwDrawStage == CDDS_ITEMPOSTPAINT) FillRect(cd->hdc, &cd->rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return CDRF_DODEFAULT;
  };
  SetFocus(bar);
  wtest::Pump();
  std::vector<std::pair<int, DWORD_PTR>> stages;
  // For custom-draw entries, item holds the draw stage and spec the part.
  for (const Heard& h : Only(NM_CUSTOMDRAW)) stages.push_back({h.item, h.spec});
  const std::vector<std::pair<int, DWORD_PTR>> expected{{CDDS_PREPAINT, 0},
                                                        {CDDS_ITEMPREPAINT, TBCD_TICS},
                                                        {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
                                                        {CDDS_ITEMPREPAINT, TBCD_THUMB},
                                                        {CDDS_ITEMPOSTPAINT, TBCD_THUMB}};
  ASSERT_GE(stages.size(), expected.size());
  // Only the last five stages are compared, those of the paint after focus; paints heard before it
  // are not checked.
  const std::vector<std::pair<int, DWORD_PTR>> last(stages.end() - 5, stages.end());
  EXPECT_EQ(last, expected);
  RECT thumb;
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT middle{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  ClientToScreen(bar, &middle);
  // A black pixel at the thumb's middle shows that the post-paint came after the thumb had been
  // drawn.
  EXPECT_EQ(zb::gdi::ScreenPixel(middle.x, middle.y), RGB(0, 0, 0)) << "the parent painted the focused thumb";
  Log().clear();
  dtest::Key(VK_DOWN);
  wtest::Pump();
  ASSERT_FALSE(Only(WM_VSCROLL).empty());
  // On a vertical bar the down key moves one line toward the maximum.
  EXPECT_EQ(Only(WM_VSCROLL).front().oldState, static_cast<UINT>(TB_LINEDOWN));
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 1);
}

TEST_F(BarsTest, UpDownStepsItsBuddyWrapsAndMayBeRefused) {
  HWND edit = Make(u"EDIT", WS_BORDER, {10, 10, 110, 30}, 1);
  HWND spin = Make(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_WRAP | UDS_ARROWKEYS, {0, 0, 16, 20}, 2);
  // Range 0..3; UDM_SETBUDDY returns the previous buddy, which is none.
  SendMessageW(spin, UDM_SETRANGE32, 0, 3);
  EXPECT_EQ(SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0), 0);
  RECT e, s;
  GetWindowRect(edit, &e);
  GetWindowRect(spin, &s);
  // UDS_ALIGNRIGHT puts the up-down at the edit's old right edge, 110, and narrows the edit by the
  // up-down's width.
  EXPECT_EQ(s.right, 110) << "the up-down sits at the buddy's right edge";
  EXPECT_EQ(e.right, s.left) << "and the buddy gave up the width";
  // The old position, 0, is returned; UDS_SETBUDDYINT writes the new one, "2", into the edit.
  EXPECT_EQ(SendMessageW(spin, UDM_SETPOS32, 0, 2), 0);
  EXPECT_EQ(dtest::TextOf(edit), u"2");
  Log().clear();
  TapAt(spin, POINT{5, 2});  // the upper half
  EXPECT_EQ(dtest::TextOf(edit), u"3");
  // From 3, the top of range 0..3, UDS_WRAP carries the next step up to 0.
  TapAt(spin, POINT{5, 2});
  EXPECT_EQ(dtest::TextOf(edit), u"0") << "wraps past the top";
  // One UDN_DELTAPOS is sent for each tap.
  EXPECT_EQ(Only(UDN_DELTAPOS).size(), 2u);
  const auto scrolls = Scrolls();
  ASSERT_FALSE(scrolls.empty());
  // The first scroll reports SB_THUMBPOSITION with the new position, 3.
  EXPECT_EQ(scrolls.front(), std::make_pair(static_cast<int>(SB_THUMBPOSITION), 3));
  // Arrow keys in the buddy step it; the parent may refuse a step.
  SetFocus(edit);
  // With UDS_ARROWKEYS the down key in the buddy steps down from 0, which wraps to 3.
  dtest::Key(VK_DOWN);
  wtest::Pump();
  EXPECT_EQ(dtest::TextOf(edit), u"3");
  // Nonzero for UDN_DELTAPOS refuses the step, so the text and the position both stay at 3.
  Answer() = [](NMHDR* h) -> LRESULT { return h->code == UDN_DELTAPOS; };
  dtest::Key(VK_DOWN);
  wtest::Pump();
  EXPECT_EQ(dtest::TextOf(edit), u"3");
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 3);
  SetWindowTextW(edit, u"1");
  // After the edit's text is set directly, UDM_GETPOS reports 1, the value now in the buddy.
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS, 0, 0), 1) << "read back from the buddy";
}

TEST_F(BarsTest, UpDownOverAListBoxMovesItsSelection) {
  HWND list = Make(u"LISTBOX", 0, {10, 10, 110, 30}, 1);
  for (const char16_t* t : {u"Low", u"Medium", u"High"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  HWND spin = Make(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_WRAP | UDS_HORZ, {110, 10, 140, 30}, 2);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
  // In a UDS_HORZ up-down the right half steps up, moving the selection from 0 to 1.
  TapAt(spin, POINT{25, 5});  // the right half steps up
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  TapAt(spin, POINT{2, 5});
  // Two steps down from 1: 0, then a wrap to the last item, 2.
  TapAt(spin, POINT{2, 5});
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2) << "wraps round the items";
  EXPECT_FALSE(Only(WM_HSCROLL).empty());
}

TEST_F(BarsTest, AListBoxGivenToAnUpDownKeepsItsChoice) {
  HWND list = Make(u"LISTBOX", 0, {10, 10, 110, 30}, 1);
  for (const char16_t* t : {u"Low", u"Medium", u"High"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(list, LB_SETCURSEL, 2, 0);
  HWND spin = Make(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_WRAP | UDS_HORZ, {110, 10, 140, 30}, 2);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2) << "the up-down starts from the list's choice";
  // Down from the list's own choice, 2, gives 1.
  TapAt(spin, POINT{2, 5});  // the left half steps down
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(BarsTest, ProgressBarKeepsItsPositionInsideTheRangeAndDrawsIt) {
  HWND bar = Make(PROGRESS_CLASSW, PBS_SMOOTH, {10, 10, 110, 30}, 1125);
  // PBM_SETRANGE returns the old range packed: low 0, high 100.
  EXPECT_EQ(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 10)), MAKELRESULT(0, 100));
  // PBM_SETPOS returns the old position; 50 is held at the maximum, 10.
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 5, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 50, 0), 5);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 10);
  PBRANGE range{};
  // With TRUE, PBM_GETRANGE returns the low limit, 0, and fills the structure.
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
  EXPECT_EQ(range.iHigh, 10);
  SendMessageW(bar, PBM_SETPOS, 5, 0);
  SendMessageW(bar, PBM_SETSTEP, 3, 0);
  SendMessageW(bar, PBM_STEPIT, 0, 0);
  // 5 + 3 = 8; a further step of 3 would pass 10, and the bar is expected to come back to 1.
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 8);
  SendMessageW(bar, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 1) << "past the end it starts over";
  SendMessageW(bar, PBM_SETPOS, 5, 0);
  wtest::Pump();
  RECT r;
  GetWindowRect(bar, &r);
  const int y = (r.top + r.bottom) / 2;
  // Position 5 of 10 fills half of the 100-pixel bar, so a pixel 10 in from the left is filled and
  // one 10 in from the right is not.
  EXPECT_NE(zb::gdi::ScreenPixel(r.left + 10, y), RGB(255, 255, 255)) << "filled up to the position";
  EXPECT_EQ(zb::gdi::ScreenPixel(r.right - 10, y), RGB(255, 255, 255)) << "and empty after it";
}

TEST_F(BarsTest, TabControlAdjustsRectanglesAndAsksBeforeChangingTab) {
  HWND tabs = Make(WC_TABCONTROLW, TCS_BOTTOM, {0, 0, 240, 200}, 12320);
  for (const char16_t* t : {u"General", u"Library", u"Skins"}) {
    TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(t), 0, -1, 0};
    // An index past the end is clamped to the count, so each tab is appended; the first insert
    // makes tab 0 the selection.
    SendMessageW(tabs, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  RECT display{0, 0, 240, 200};
  // Shrinking takes 2 from each side and the strip height plus 2 from the bottom, so the top moves
  // from 0 to 2.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  EXPECT_EQ(display.top, 2) << "tabs at the bottom leave the top";
  EXPECT_LT(display.bottom, 180);
  RECT window = display;
  // Enlarging reverses each step exactly, giving the window's 0 and 200 again.
  SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&window));
  EXPECT_EQ(window.top, 0);
  EXPECT_EQ(window.bottom, 200) << "and back again";
  RECT second;
  SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  // With TCS_BOTTOM the tabs lie below the display area.
  EXPECT_GE(second.top, display.bottom);
  // The parent refuses a change only while tab 1 is chosen, so the first tap succeeds and the
  // second is refused.
  Answer() = [](NMHDR* h) -> LRESULT { return h->code == TCN_SELCHANGING && SendMessageW(h->hwndFrom, TCM_GETCURSEL, 0, 0) == 1; };
  TapAt(tabs, POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2});
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(NotifyCodes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  RECT third;
  SendMessageW(tabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
  TapAt(tabs, POINT{(third.left + third.right) / 2, (third.top + third.bottom) / 2});
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1) << "the parent kept its tab";
}

// Nine pages' tabs on a 240-pixel screen: the arrows at the strip's end bring the hidden ones in,
// and the chosen tab is always shown whole.
TEST_F(BarsTest, TabsWiderThanTheControlScrollAndTheChosenOneShows) {
  HWND tabs = Make(WC_TABCONTROLW, TCS_BOTTOM, {0, 0, 240, 200}, 12321);
  for (const char16_t* t : {u"General", u"Library", u"Skins", u"Buttons", u"Vis", u"DSP", u"Plugins", u"Associations",
                            u"Advanced"}) {
    TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(t), 0, -1, 0};
    SendMessageW(tabs, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
  }
  auto rect = [tabs](int index) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  };
  const RECT first = rect(0), last = rect(8);
  EXPECT_EQ(first.left, 0);
  EXPECT_GT(last.right, 240) << "the last tab lies beyond the control";
  // Each arrow box is a square as wide as the strip is high; back is the middle of the left box
  // and on the middle of the right one.
  const int side = first.bottom - first.top;  // the arrows are as wide as the strip is high
  const POINT back{240 - 2 * side + side / 2, (first.top + first.bottom) / 2}, on{240 - side / 2, back.y};

  // Choosing the last tab brings it in, whole and clear of the arrows.
  SendMessageW(tabs, TCM_SETCURSEL, 8, 0);
  EXPECT_LE(rect(8).right, 240 - 2 * side);
  EXPECT_GE(rect(8).left, 0);
  EXPECT_LT(rect(0).left, 0) << "the first tab went out on the left";
  // The left arrow scrolls back a tab a time, until the first tab is at the edge again.
  for (int i = 0; i < 9; ++i) TapAt(tabs, back);
  EXPECT_EQ(rect(0).left, 0);
  // An arrow tap returns before any tab is hit-tested, so the selection stays 8.
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 8) << "scrolling chooses nothing";
  // The right arrow goes no further than showing the last tab, which then rests against the
  // arrows (no empty slot beside them), the tab before the first whole one showing in part.
  for (int i = 0; i < 20; ++i) TapAt(tabs, on);
  EXPECT_EQ(rect(8).right, 240 - 2 * side);
  // One step back, the layout starts from the left edge again, so tab 8 runs past the arrows.
  TapAt(tabs, back);
  EXPECT_GT(rect(8).right, 240 - 2 * side) << "one tab back, the last no longer fits: no further than needed";
  TapAt(tabs, on);
  // Arrow taps send no TCN notifications.
  EXPECT_TRUE(NotifyCodes().empty()) << "the arrows are no tab";
  // A tap on a tab that shows chooses it.
  const RECT seen = rect(7);
  TapAt(tabs, POINT{(seen.left + seen.right) / 2, (seen.top + seen.bottom) / 2});
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 7);
  // Scrolled to the end again, the tab before the first whole one shows in part.
  for (int i = 0; i < 20; ++i) TapAt(tabs, on);
  int whole = 8;
  while (whole > 0 && rect(whole - 1).left >= 0) --whole;
  ASSERT_GT(whole, 0);
  EXPECT_LT(rect(whole - 1).left, 0);
  EXPECT_GT(rect(whole - 1).right, 0) << "the tab before shows in part";
  wtest::Pump();
  RECT strip{};
  GetWindowRect(tabs, &strip);
  // The pixel just left of the arrows, on the strip's middle row, is tab 8's right frame line;
  // strip.top turns client coordinates into screen ones.
  EXPECT_EQ(zb::gdi::ScreenPixel(strip.left + 240 - 2 * side - 1, (first.top + first.bottom) / 2 + strip.top),
            GetSysColor(COLOR_WINDOWFRAME))
      << "the last tab's edge meets the arrows";
  // A tap on the tab shown in part brings it in whole at the left.
  TapAt(tabs, POINT{rect(whole - 1).right / 2, (first.top + first.bottom) / 2});
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), whole - 1);
  EXPECT_EQ(rect(whole - 1).left, 0);
}

TEST_F(BarsTest, ToolbarButtonsAreReadChangedAndPressed) {
  HWND bar = Make(TOOLBARCLASSNAMEW, 0, {0, 294, 240, 320}, 1);
  TBBUTTON buttons[2] = {};
  buttons[0].iBitmap = I_IMAGENONE;
  buttons[0].idCommand = 1;
  buttons[0].fsState = TBSTATE_ENABLED;
  buttons[0].fsStyle = TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE;
  buttons[0].iString = reinterpret_cast<INT_PTR>(u"OK");
  buttons[1] = buttons[0];
  buttons[1].idCommand = 2;
  buttons[1].iString = reinterpret_cast<INT_PTR>(u"Cancel");
  ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons)));
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
  TBBUTTON read{};
  ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(read.idCommand, 2);
  // Changed by command: the text and the command, as the soft keys are retold.
  TBBUTTONINFOW info{sizeof info, TBIF_TEXT | TBIF_COMMAND, 2401, 0, 0, 0, 0, 0, const_cast<LPWSTR>(u"Browse"), 0};
  EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 2401, 0), 0);
  char16_t text[16] = {};
  TBBUTTONINFOW get{sizeof get, TBIF_TEXT | TBIF_STATE, 0, 0, 0, 0, 0, 0, text, 16};
  // TB_GETBUTTONINFOW by command returns the button's index, 0, or -1 for an unknown command such
  // as 77.
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 2401, reinterpret_cast<LPARAM>(&get)), 0);
  EXPECT_EQ(std::u16string(text), u"Browse");
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 77, reinterpret_cast<LPARAM>(&get)), -1);
  wtest::Pump();
  Notes().clear();
  RECT cancel;
  SendMessageW(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&cancel));
  TapAt(bar, POINT{(cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2});
  ASSERT_EQ(Notes().size(), 1u);
  // Cancel keeps command 2, so the tap reports 2.
  EXPECT_EQ(Notes()[0].id, 2);
  // A greyed (indeterminate) button takes no tap.
  SendMessageW(bar, TB_INDETERMINATE, 2, TRUE);
  Notes().clear();
  TapAt(bar, POINT{(cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2});
  EXPECT_TRUE(Notes().empty());
}

}  // namespace
