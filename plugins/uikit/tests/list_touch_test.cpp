// Touch on a platform list view as timelines on the device's test clock: a hold sends 1001 every
// 250 ms and 1000 at a second, and the release then activates nothing; a move of the threshold
// keeps the hold and one pixel more ends it; a tap activates its row; a drag is offered to the
// parent first (LVN_BEGINDRAG) and flings only when the parent leaves it and the list has a
// scroll bar; the fling coasts on after the release and ends on whole rows.
#include <atomic>
#include <chrono>
#include <thread>

#include "kit_support.h"
#include "plugins/uikit/list_touch.h"
#include "testing/test_clock.h"

namespace zb::testing {
namespace {

constexpr uint64_t kStart = 5000000;

class TouchTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    TakeOverClock(kStart);
  }
  void TearDown() override {
    StopClockThread();
    if (list_) DestroyWindow(list_);
    ReleaseClock();
    KitTest::TearDown();
  }
  HWND MakeList(int rows) {
    list_ = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 0, 0,
                            200, 200, parent_, reinterpret_cast<HMENU>(77), nullptr, nullptr);
    LVCOLUMNW column{LVCF_WIDTH, 0, 180, nullptr, 0, 0, 0, 0};
    SendMessageW(list_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < rows; ++i) {
      const std::u16string text = u"Track " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.pszText = const_cast<LPWSTR>(text.c_str());
      item.lParam = 100 + i;
      SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    row_ = row.bottom - row.top;
    InstallListViewTouch(list_);
    return list_;
  }
  // Moves the clock by 250 ms each time the hold's loop has slept again: the first time once it
  // sleeps, then once more after each progress note the parent heard, so that a waiter that is
  // still waking up is never taken for a new one. Bounded in real time.
  void StartClockThread() {
    running_ = true;
    progress_ = 0;
    answer_ = [this](const Told& t) -> LRESULT {
      if (t.code == KIT_TOUCH_HOLD_PROGRESS) ++progress_;
      return 0;
    };
    clock_ = std::thread([this] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      for (int steps = 0; running_ && steps < 8 && std::chrono::steady_clock::now() < end;) {
        if (progress_ >= steps && TimedWaiters() > 0) {
          AdvanceClock(250);
          ++steps;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  void StopClockThread() {
    running_ = false;
    if (clock_.joinable()) clock_.join();
  }
  LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  int Y(int rowIndex) { return rowIndex * row_ + row_ / 2; }
  int Top() { return static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0)); }
  std::vector<Told> Only(UINT code) {
    std::vector<Told> out;
    for (const Told& t : told_)
      if (t.message == WM_NOTIFY && t.code == code) out.push_back(t);
    return out;
  }

  HWND list_ = nullptr;
  int row_ = 0;
  std::thread clock_;
  std::atomic<bool> running_{false};
  std::atomic<int> progress_{0};
};

TEST_F(TouchTest, AHoldSendsProgressEveryQuarterSecondThenTheHold) {
  MakeList(5);
  StartClockThread();
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, At(40, Y(2)));
  StopClockThread();
  std::vector<std::pair<UINT, DWORD>> timeline;
  for (const Told& t : told_)
    if (t.message == WM_NOTIFY && t.code >= KIT_TOUCH_HOLD && t.code <= KIT_TOUCH_PRESS_CANCELLED)
      timeline.emplace_back(t.code, static_cast<DWORD>(t.when - kStart));
  EXPECT_EQ(timeline, (std::vector<std::pair<UINT, DWORD>>{{1001, 250}, {1001, 500}, {1001, 750}, {1000, 1000}}));
  const auto hold = Only(KIT_TOUCH_HOLD);
  ASSERT_EQ(hold.size(), 1u);
  EXPECT_EQ(hold[0].item, 2);
  POINT screen{40, Y(2)};
  ClientToScreen(list_, &screen);
  EXPECT_EQ(hold[0].at.y, screen.y) << "the press point on the screen";
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 2) << "the press selected its row at once";
  SendMessageW(list_, WM_LBUTTONUP, 0, At(40, Y(2)));
  EXPECT_TRUE(Only(LVN_ITEMACTIVATE).empty()) << "the release after a hold activates nothing";
}

TEST_F(TouchTest, AMoveOfTheThresholdKeepsTheHoldAndOnePixelMoreEndsIt) {
  MakeList(5);
  const int threshold = row_ / 4;
  ASSERT_GT(threshold, 0);
  PostMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, At(40 + threshold, Y(1) + threshold));
  StartClockThread();
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, At(40, Y(1)));
  StopClockThread();
  EXPECT_EQ(Only(KIT_TOUCH_HOLD).size(), 1u) << "a move of exactly the threshold";
  told_.clear();
  const uint64_t before = GetTickCount();
  PostMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, At(40, Y(1) + threshold + 1));
  answer_ = [](const Told& t) -> LRESULT { return t.code == static_cast<UINT>(LVN_BEGINDRAG) ? 1 : 0; };
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, At(40, Y(1)));
  EXPECT_EQ(GetTickCount(), before) << "the hold ended at once";
  EXPECT_TRUE(Only(KIT_TOUCH_HOLD).empty());
  EXPECT_TRUE(Only(KIT_TOUCH_HOLD_PROGRESS).empty());
  EXPECT_EQ(GetCapture(), nullptr) << "the hold let go of the stylus";
}

// A list whose thread was busy while the stylus was down keeps the hold the user made, and makes
// none of a tap or a drag.
TEST_F(TouchTest, AHoldIsTheStylussSecondWhateverKeptTheListBusy) {
  MakeList(5);
  Pump();
  for (const BusyStylus& c : kBusyStylus) {
    SCOPED_TRACE(c.what);
    told_.clear();
    POINT at{40, Y(1)};
    ClientToScreen(list_, &at);
    ASSERT_NO_FATAL_FAILURE(StylusWhileBusy(at, c));
    const auto holds = Only(KIT_TOUCH_HOLD);
    ASSERT_EQ(holds.size(), c.held ? 1u : 0u);
    if (c.held) {
      EXPECT_EQ(holds[0].item, 1) << "the pressed row";
      EXPECT_EQ(holds[0].at.y, at.y) << "where it was pressed";
    }
    EXPECT_EQ(Only(LVN_ITEMACTIVATE).size(), !c.held && !c.movedBy ? 1u : 0u) << "a tap activates; a hold or a drag does not";
    EXPECT_EQ(Only(LVN_BEGINDRAG).size(), !c.held && c.movedBy ? 1u : 0u) << "only a move before the hold drags";
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(TouchTest, ATapActivatesItsRowWithTheItemsData) {
  MakeList(5);
  PostMessageW(list_, WM_LBUTTONUP, 0, At(40, Y(3)));
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, At(40, Y(3)));
  Pump();
  const auto activated = Only(LVN_ITEMACTIVATE);
  ASSERT_EQ(activated.size(), 1u);
  EXPECT_EQ(activated[0].item, 3);
  EXPECT_EQ(activated[0].at.y, Y(3));
  EXPECT_TRUE(Only(KIT_TOUCH_HOLD).empty());
}

TEST_F(TouchTest, WithoutAScrollBarADragOnlyReachesTheParent) {
  MakeList(3);
  ASSERT_FALSE(GetWindowLongW(list_, GWL_STYLE) & WS_VSCROLL);
  PostMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, At(40, Y(1) + row_));
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, At(40, Y(1)));
  Pump();
  const auto drags = Only(LVN_BEGINDRAG);
  ASSERT_FALSE(drags.empty());
  EXPECT_EQ(drags[0].item, 1);
  EXPECT_FALSE(IsListViewFlinging());
}

TEST_F(TouchTest, AParentThatTakesTheDragKeepsTheKitFromScrolling) {
  MakeList(40);
  answer_ = [](const Told& t) -> LRESULT { return t.code == static_cast<UINT>(LVN_BEGINDRAG) ? 1 : 0; };
  PostMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, At(40, Y(4) - row_));
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, At(40, Y(4)));
  Pump();
  for (int y = Y(4) - row_; y > 0; y -= row_ / 2) SendMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, At(40, y));
  EXPECT_FALSE(Only(LVN_BEGINDRAG).empty());
  EXPECT_FALSE(IsListViewFlinging());
  EXPECT_EQ(Top(), 0);
}

TEST_F(TouchTest, ADragFollowsTheFingerAndTheFlingCoastsOnToWholeRows) {
  MakeList(60);
  ASSERT_TRUE(GetWindowLongW(list_, GWL_STYLE) & WS_VSCROLL);
  const int startY = Y(6);
  PostMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, At(100, startY - row_));
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, At(100, startY));
  Pump();
  ASSERT_TRUE(IsListViewFlinging()) << "the parent left the drag to the kit";
  EXPECT_EQ(GetCapture(), list_);
  // The finger goes up three rows in steps of a third of a row, 20 ms apart.
  int y = startY - row_;
  for (int step = 0; step < 6; ++step) {
    AdvanceClock(20);
    y -= row_ / 3;
    SendMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, At(100, y));
  }
  const int dragged = Top();
  EXPECT_GE(dragged, 2) << "the list followed the finger";
  EXPECT_LE(dragged, 4);
  AdvanceClock(20);
  SendMessageW(list_, WM_LBUTTONUP, 0, At(100, y - row_ / 3));
  int steps = 0;
  for (; IsListViewFlinging() && steps < 500; ++steps) {
    AdvanceClock(20);
    Pump();
  }
  EXPECT_FALSE(IsListViewFlinging()) << "the fling ended by itself after " << steps << " steps";
  EXPECT_GT(Top(), dragged) << "it coasted on after the release";
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(Only(LVN_ITEMACTIVATE).empty()) << "a drag activates nothing";
}

TEST(KitSwipe, ThirdsOfTheWidthMakeASwipe) {
  struct Case {
    int downX, x;
    UINT code;
  };
  for (const Case c : {Case{200, 20, KIT_TOUCH_SWIPE_LEFT}, Case{200, 100, 0u}, Case{120, 20, 0u},
                       Case{20, 200, KIT_TOUCH_SWIPE_RIGHT}, Case{20, 150, 0u}})
    EXPECT_EQ(SwipeCode(c.downX, c.x, 240), c.code) << c.downX << " -> " << c.x;
  TouchDistance d;
  d.Add(5, 100);
  d.Add(3, 120);
  EXPECT_EQ(d.distance, 8);
  EXPECT_EQ(d.since, 100u);
  d.Add(-2, 140);
  EXPECT_EQ(d.distance, -2);
  EXPECT_EQ(d.since, 140u);
}

}  // namespace
}  // namespace zb::testing
