// Input as timelines on the device's test clock: a tap, a hold, a drag past half a row, the
// momentum and the bounce back from past the end, a swipe, keys with wrap and with a button
// below the list, type-ahead, and the animated selection bar.
#include "testing/test_clock.h"
#include "uberlist_support.h"

namespace zb::testing {
namespace {

constexpr uint64_t kStart = 7000000;

class InputTest : public UberTest {
 protected:
  void SetUp() override {
    UberTest::SetUp();
    TakeOverClock(kStart);
  }
  void TearDown() override {
    UberTest::TearDown();
    ReleaseClock();
  }
  void Step(int ms) {
    AdvanceClock(static_cast<uint64_t>(ms));
    Pump();
  }
  void Press(int x, int y) { SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Move(int x, int y) { SendMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Release(int x, int y) { SendMessageW(list_, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  void Key(UINT key, bool repeat = false) { SendMessageW(list_, WM_KEYDOWN, key, repeat ? (1 << 30) : 0); }
  // The touch and activation notes as (code, item, ms since the start).
  std::vector<std::tuple<UINT, int, DWORD>> Timeline() {
    std::vector<std::tuple<UINT, int, DWORD>> out;
    for (const Told& t : told_)
      if (t.message == WM_NOTIFY && ((t.code >= 1000 && t.code <= 1004) || t.code == static_cast<UINT>(LVN_ITEMACTIVATE)))
        out.emplace_back(t.code, t.item, static_cast<DWORD>(t.when - kStart));
    return out;
  }
  int Y(int row) { return row * Row() + Row() / 2; }
};

using Notes = std::vector<std::tuple<UINT, int, DWORD>>;
const UINT kActivate = static_cast<UINT>(LVN_ITEMACTIVATE);

TEST_F(InputTest, ATapSelectsAtOnceThenActivatesOnRelease) {
  Make(UBERLIST_FINGER);
  Column();
  FillNumbered(10);
  Press(40, Y(3));
  EXPECT_EQ(UberListGetSelection(list_), 3) << "selected at the press";
  EXPECT_EQ(GetFocus(), list_);
  Release(41, Y(3) + 1);
  EXPECT_EQ(Timeline(), (Notes{{1004, 3, 0}, {kActivate, 3, 0}}));
  EXPECT_EQ(Codes().front(), static_cast<UINT>(NM_SETFOCUS));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, AHoldReportsEveryQuarterSecondThenCancelsAndHolds) {
  Make(UBERLIST_FINGER);
  Column();
  FillNumbered(10);
  Press(40, Y(2));
  for (int i = 0; i < 6; ++i) Step(250);
  Release(40, Y(2));
  EXPECT_EQ(Timeline(), (Notes{{1001, 2, 250}, {1001, 2, 500}, {1001, 2, 750}, {1004, 2, 1000}, {1000, 2, 1000}}))
      << "and the release activates nothing";
  POINT row{0, 2 * Row()};
  ClientToScreen(list_, &row);
  for (const Told& t : told_) {
    if (t.code >= 1000 && t.code <= 1004) {
      EXPECT_EQ(t.at.y, row.y) << "the pressed row's top on the screen";
    }
  }
}

// A list whose thread was busy while the stylus was down keeps the hold the user made, and makes
// none of a tap or a drag: what ended the press is timed from the press's own time.
TEST_F(InputTest, AHoldIsTheStylussSecondWhateverKeptTheListBusy) {
  Make(UBERLIST_FINGER);
  Column();
  FillNumbered(10);
  Pump();
  for (const BusyStylus& c : kBusyStylus) {
    SCOPED_TRACE(c.what);
    told_.clear();
    POINT at{40, Y(2) + Offset()};  // where row 2 is, whatever the last case scrolled
    ClientToScreen(list_, &at);
    const DWORD pressed = GetTickCount() - kStart;
    const DWORD ended = pressed + static_cast<DWORD>(c.heldMs);
    ASSERT_NO_FATAL_FAILURE(StylusWhileBusy(at, c));
    Notes expected{{1004, 2, ended}};
    expected.emplace_back(c.held ? 1000 : kActivate, 2, ended);
    if (!c.held && c.movedBy) expected.pop_back();  // a drag activates nothing
    EXPECT_EQ(Timeline(), expected);
    EXPECT_EQ(GetCapture(), nullptr);
    for (int i = 0; i < 10; ++i) Step(200);  // a fling the drag began has settled
  }
}

TEST_F(InputTest, ADragPastHalfARowCancelsThePressAndFlingsOn) {
  Make(UBERLIST_FINGER);
  Column();
  FillNumbered(100);
  const int half = Row() / 2;
  Press(40, 200);
  Move(40, 200 - half);
  EXPECT_TRUE(Timeline().empty()) << "half a row is still a press";
  Step(10);
  Move(40, 180);
  EXPECT_EQ(Timeline(), (Notes{{1004, 200 / Row(), 10}})) << "cancelled once the stylus left half a row behind";
  EXPECT_EQ(Offset(), -20) << "the rows follow the stylus";
  Step(10);
  Move(40, 160);
  Step(10);
  Release(40, 160);
  EXPECT_EQ(Timeline().size(), 1u) << "no activation after a drag";
  EXPECT_EQ(Offset(), -40);
  // 40 pixels up in the 30 ms since the first move: -1333 pixels a second, 26 pixels a 20-ms
  // step, the speed losing 1 % a step.
  std::vector<int> offsets;
  for (int i = 0; i < 3; ++i) {
    Step(20);
    offsets.push_back(Offset());
  }
  EXPECT_EQ(offsets, (std::vector<int>{-66, -92, -118}));
}

// The same stroke twice, the second after the first fling came to rest: both fling alike.
TEST_F(InputTest, EveryDragFlingsAtItsOwnSpeed) {
  Make(UBERLIST_FINGER);
  Column();
  FillNumbered(400);
  std::vector<int> firstSteps;
  for (int stroke = 0; stroke < 2; ++stroke) {
    Press(40, 250);
    Step(10);
    Move(40, 220);
    Step(10);
    Move(40, 190);
    Release(40, 190);
    const int before = Offset();
    Step(20);
    firstSteps.push_back(Offset() - before);
    for (int guard = 0; S().velocity != 0 && guard < 2000; ++guard) Step(20);
    ASSERT_EQ(S().velocity, 0) << "the fling came to rest";
  }
  EXPECT_EQ(firstSteps[0], -120) << "60 pixels in the 10 ms since the first move: 6000 pixels a second";
  EXPECT_EQ(firstSteps[1], firstSteps[0]);
}

TEST_F(InputTest, AFlingPastTheEndBouncesBackInTenthsOfTheOvershoot) {
  Make(UBERLIST_FINGER);
  Column();
  FillNumbered(24);
  const int min = S().minOffset;
  ASSERT_LT(min, 0);
  UberListScroll(list_, 0, -min - 10);  // ten pixels from the end
  Press(40, 300);
  Step(10);
  Move(40, 200);
  Step(10);
  Release(40, 200);
  // The momentum runs past the end, stops there, and the bounce takes over.
  int guard = 0;
  while (S().overshoot == 0 && guard++ < 50) Step(20);
  ASSERT_LT(S().overshoot, 0) << "past the end";
  Step(20);  // the first bounce step covers the time since the last momentum step
  int over = S().overshoot;
  for (guard = 0; over != 0 && guard < 100; ++guard) {
    Step(20);
    const int expected = over - std::min(-1, over * 20 / 200);
    const int now = Offset() - min;
    EXPECT_EQ(now, expected < 0 ? expected : 0) << "from " << over;
    over = S().overshoot;
  }
  EXPECT_EQ(Offset(), min) << "settled at the end";
  told_.clear();
  Step(20);
  EXPECT_EQ(Offset(), min) << "and stays";
}

TEST_F(InputTest, AHorizontalStrokeIsASwipe) {
  struct Case {
    int from, to;
    UINT code;
  };
  const Case cases[] = {{200, 20, 1002}, {20, 200, 1003}, {120, 20, 0}, {200, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    told_.clear();
    Make(UBERLIST_FINGER);
    Column();
    FillNumbered(5);
    Press(c.from, Y(1));
    Move((c.from + c.to) / 2, Y(1) + 2);
    Move(c.to, Y(1) + 3);
    Release(c.to, Y(1) + 3);
    const Notes notes = Timeline();
    if (c.code) {
      // The release is a move to the same point first, and the stroke still holds there.
      EXPECT_EQ(notes, (Notes{{1004, 1, 0}, {c.code, -1, 0}, {c.code, -1, 0}}));
      POINT screen{c.to, Y(1) + 3};
      ClientToScreen(list_, &screen);
      EXPECT_EQ(told_.back().at.x, screen.x) << "the stylus point on the screen";
    } else {
      EXPECT_EQ(notes, (Notes{{1004, 1, 0}, {kActivate, 1, 0}})) << "a tap that wandered sideways";
    }
    DestroyWindow(list_);
  }
}

// A press that became a hold is done: the stylus then drawn across the list's thirds, as a finger
// slides off while it lets go, is no swipe (the browser's goes back a level), as on the kit's
// other lists.
TEST_F(InputTest, AStrokeAfterAHoldIsNoSwipe) {
  for (const auto& [from, to] : {std::pair{200, 20}, std::pair{20, 200}}) {
    SCOPED_TRACE(from);
    told_.clear();
    Make(UBERLIST_FINGER);
    Column();
    FillNumbered(5);
    Press(from, Y(1));
    for (int i = 0; i < 4; ++i) Step(250);
    ASSERT_EQ(std::get<0>(Timeline().back()), 1000u) << "held";
    told_.clear();
    Move((from + to) / 2, Y(1) + 2);
    Move(to, Y(1) + 3);
    Release(to, Y(1) + 3);
    EXPECT_EQ(Timeline(), Notes{}) << "nothing after the hold";
    DestroyWindow(list_);
  }
}

TEST_F(InputTest, KeysMoveWrapAndLeaveForAButtonBelow) {
  Make(UBERLIST_KEYWRAP, 240, 200);
  Column();
  FillNumbered(30);
  Key(VK_DOWN);
  EXPECT_EQ(UberListGetSelection(list_), 0) << "no selection: wrap from nothing to the first";
  Key(VK_UP);
  EXPECT_EQ(UberListGetSelection(list_), 29) << "up on the first row wraps to the last";
  EXPECT_TRUE(UberListIsItemVisible(list_, 29, FALSE));
  Key(VK_DOWN);
  EXPECT_EQ(UberListGetSelection(list_), 0);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(UberListGetSelection(list_), 2);
  // Held down, the step grows by a row after every page of repeats.
  const int page = UberListGetCountPerPage(list_);
  for (int i = 0; i < page; ++i) Key(VK_DOWN, true);
  EXPECT_EQ(UberListGetSelection(list_), 2 + (page - 1) + 2);
  // A button below the list: Up on the first row hands the focus back to the dialog.
  std::vector<WPARAM> moves;
  HookParent([&](UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_NEXTDLGCTL) moves.push_back(wp);
    return std::nullopt;
  });
  HWND button = CreateWindowExW(0, u"BUTTON", u"Play", WS_CHILD | WS_VISIBLE, 0, 210, 80, 30, parent_,
                                reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  UberListSetItemState(list_, 0, LVIS_SELECTED, LVIS_SELECTED);
  UberListEnsureVisible(list_, 0, FALSE);
  Key(VK_UP);
  EXPECT_EQ(moves, (std::vector<WPARAM>{1})) << "to the previous control";
  EXPECT_EQ(UberListGetSelection(list_), 0) << "instead of wrapping";
  UberListSetItemState(list_, 29, LVIS_SELECTED, LVIS_SELECTED);
  UberListEnsureVisible(list_, 29, FALSE);
  Key(VK_DOWN);
  EXPECT_EQ(moves, (std::vector<WPARAM>{1, 0}));
  DestroyWindow(button);
}

TEST_F(InputTest, WithoutWrapDownFromNothingTakesTheTopVisibleRow) {
  Make(0);
  Column();
  FillNumbered(60);
  UberListScroll(list_, 0, 5 * Row() + 3);
  Key(VK_DOWN);
  EXPECT_EQ(UberListGetSelection(list_), 5);
  Key(VK_UP);
  EXPECT_EQ(UberListGetSelection(list_), 4);
  Step(20);
  EXPECT_TRUE(UberListIsItemVisible(list_, 4, FALSE));
}

TEST_F(InputTest, EnterTappedActivatesAndHeldHolds) {
  Make(0);
  Column();
  FillNumbered(5);
  UberListSetItemState(list_, 1, LVIS_SELECTED, LVIS_SELECTED);
  Key(VK_RETURN);
  SendMessageW(list_, WM_KEYUP, VK_RETURN, 0);
  EXPECT_EQ(Timeline(), (Notes{{1004, 1, 0}, {kActivate, 1, 0}}));
  told_.clear();
  Key(VK_RETURN);
  for (int i = 0; i < 4; ++i) Step(250);
  SendMessageW(list_, WM_KEYUP, VK_RETURN, 0);
  EXPECT_EQ(Timeline(), (Notes{{1001, 1, 250}, {1001, 1, 500}, {1001, 1, 750}, {1004, 1, 1000}, {1000, 1, 1000}}));
}

TEST_F(InputTest, TypeAheadStepsThroughALetterAndFindsTwoLetters) {
  Make(UBERLIST_CENTRE);
  Column();
  Fill({u"Apple", u"Avocado", u"Banana", u"Apricot", u"Blueberry", u"Cherry"});
  struct Case {
    WCHAR c;
    int selected;
  };
  const Case typed[] = {{u'a', 0}, {u'a', 1}, {u'a', 3}, {u'a', 0}};
  for (const Case& t : typed) {
    SendMessageW(list_, WM_CHAR, t.c, 0);
    EXPECT_EQ(UberListGetSelection(list_), t.selected);
  }
  Step(1000);  // the type-ahead buffer is emptied
  UberListSetItemState(list_, 3, LVIS_SELECTED, LVIS_SELECTED);
  SendMessageW(list_, WM_CHAR, u'b', 0);
  EXPECT_EQ(UberListGetSelection(list_), 4) << "from the selection on";
  SendMessageW(list_, WM_CHAR, u'A', 0);
  EXPECT_EQ(UberListGetSelection(list_), 2) << "both letters, round past the end";
  SendMessageW(list_, WM_CHAR, u'x', 0);
  EXPECT_EQ(UberListGetSelection(list_), 2) << "no match keeps the selection";
  SendMessageW(list_, WM_CHAR, u' ', 0);
  EXPECT_EQ(S().typed, u"bAx") << "a space is no type-ahead character";
}

TEST_F(InputTest, TheMovingBarGlidesToTheNewRowWithAnEaseIn) {
  Make(UBERLIST_MOVINGBAR);
  Column();
  FillNumbered(10);
  UberListSetItemState(list_, 0, LVIS_SELECTED, LVIS_SELECTED);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(UberListGetSelection(list_), 2) << "the selection moves at once";
  ASSERT_TRUE(S().animation.running);
  const int h = Row();
  std::vector<int> bars;
  for (int i = 0; i < 10; ++i) {
    Step(20);
    bars.push_back(S().animation.running ? S().animation.bar : -1);
  }
  // The second key began from where the first left the bar (row 0, no frame yet) to row 2;
  // p thousandths of 200 ms, eased as p * p / 1000.
  std::vector<int> expected;
  for (int t = 20; t <= 200; t += 20) {
    const int p = t * 1000 / 200;
    expected.push_back(t == 200 ? -1 : (2 * h * (p * p / 1000)) / 1000);
  }
  EXPECT_EQ(bars, expected);
  EXPECT_EQ(S().animation.bar, 2 * h);
}

// The bar: a drag moves the list with it, a tap glides there (here in one frame), and on the
// jump bar a tap on a letter brings that letter's items to the middle of the view.
TEST_F(InputTest, TheBarIsDraggedOrTapped) {
  Make(UBERLIST_FINGER);
  Column();
  FillNumbered(100);
  const RECT bar = S().bar;
  ASSERT_GT(S().thumb, 0);
  const int x = bar.left + 3;
  Press(x, 0);
  Move(x, 100);
  Move(x, 320);
  Release(x, 320);
  EXPECT_EQ(Offset(), S().minOffset) << "dragged to the bottom";
  EXPECT_EQ(UberListGetSelection(list_), 0) << "a bar move selects the first row when none was";
  EXPECT_TRUE(Timeline().empty()) << "no press on a row";
  Press(x, 0);
  Release(x, 0);
  Step(20);
  EXPECT_EQ(Offset(), 0) << "tapped at the top";
}

TEST_F(InputTest, ATapOnALetterOfTheJumpBarShowsItsItems) {
  Make(UBERLIST_FINGER | UBERLIST_JUMPBAR);
  Column();
  for (WCHAR letter = u'A'; letter <= u'Z'; ++letter)
    for (int i = 0; i < 20; ++i) UberListAppendItem(list_, (std::u16string(1, letter) + u" item").c_str(), I_IMAGENONE);
  ASSERT_EQ(S().letterHeight, 11);
  for (WCHAR letter : {u'C', u'M', u'T'}) {
    SCOPED_TRACE(std::string(1, static_cast<char>(letter)));
    const int k = letter - u'A' + 1;  // after "#"
    const int y = 10 + 11 * k + 5;
    Press(S().bar.left + 10, y);
    Release(S().bar.left + 10, y);
    Step(20);
    LVHITTESTINFO hit{};
    hit.pt = POINT{20, 160};
    const int middle = UberListHitTest(list_, &hit);
    ASSERT_GE(middle, 0);
    WCHAR text[16] = {};
    UberListGetItemText(list_, middle, 0, text, 16);
    EXPECT_EQ(text[0], letter);
  }
}

TEST_F(InputTest, WithoutTheMovingBarASelectionMoveTakesAFrame) {
  Make(0);
  Column();
  FillNumbered(10);
  UberListSetItemState(list_, 0, LVIS_SELECTED, LVIS_SELECTED);
  Key(VK_DOWN);
  EXPECT_EQ(UberListGetSelection(list_), 1);
  Step(20);
  EXPECT_FALSE(S().animation.running);
  EXPECT_EQ(S().animation.bar, Row());
}

}  // namespace
}  // namespace zb::testing
