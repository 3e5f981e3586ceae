// The browse window's keys as the device sends them to its list: the Action key held for a second
// enqueues the row without opening it while a tap opens it; Up and Down wrap at the ends, or go to
// the search field while it is shown; a held key speeds up by the hold's half seconds; presses
// repeated before a release that is already waiting are dropped; the search field's keys.
#include "browser_fixture.h"
#include "gwes/input/input.h"
#include "plugins/uikit/uberlist/uberlist.h"
#include "testing/test_clock.h"

namespace zb::testing {
namespace {

constexpr LPARAM kRepeat = LPARAM{1} << 30 | 1;

void Press(UINT key, bool repeat = false) { SendMessageW(BrowseList(), WM_KEYDOWN, key, repeat ? kRepeat : 1); }
void Release(UINT key) { SendMessageW(BrowseList(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001)); }
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
std::u16string StatusText(HWND dialog) {
  WCHAR text[300] = {};
  GetDlgItemTextW(dialog, kStatusLine, text, 300);
  return text;
}

class BrowseKeys : public BrowserTest {
 protected:
  // Steps of the device's test clock, with the window's timers run after each.
  static void Step(int ms) {
    AdvanceClock(static_cast<uint64_t>(ms));
    Pump();
  }
};

TEST_F(BrowseKeys, HoldingTheActionKeyEnqueuesTheRowAndATapOpensIt) {
  StartBrowserWith(LibrarySongs());
  struct Held {
    DWORD ms = 0;
    bool marked = false;
    int depth = -1;
    std::string title, status;
    size_t entries = 0;
  } held;
  std::string opened;
  size_t entriesAfterTap = 0;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      [&](HWND dialog) { Open(dialog, u"The Beatles"); },
      [&](HWND dialog) {
        // Held: the row blinks as the press goes on, and after a second the album is enqueued.
        const size_t before = PlaylistPaths().size();
        SelectRow(FindRow(u"Help"));
        const DWORD start = GetTickCount();
        Press(VK_RETURN);
        for (int i = 0; i < 1000 && PlaylistPaths().size() == before; ++i) {
          held.marked |= (UberListGetItemState(BrowseList(), FindRow(u"Help"), 0x100) & 0x100) != 0;
          Pump();
          Sleep(10);
        }
        held.ms = GetTickCount() - start;
        Release(VK_RETURN);
        Pump();
        held.depth = Navigation().depth;
        held.title = Narrow(Title(dialog));
        held.status = Narrow(StatusText(dialog));
        held.entries = PlaylistPaths().size() - before;
        EXPECT_EQ(UberListGetItemState(BrowseList(), FindRow(u"Help"), 0x100), 0u) << "the mark is cleared";
      },
      [&](HWND dialog) {
        // Tapped: the press and the release reach the list, which opens the row.
        const size_t before = PlaylistPaths().size();
        SelectRow(FindRow(u"Abbey Road"));
        Press(VK_RETURN);
        Release(VK_RETURN);
        Pump();
        opened = Narrow(Title(dialog)) + ":" + Joined(Rows());
        entriesAfterTap = PlaylistPaths().size() - before;
      },
  });
  EXPECT_GE(held.ms, 1000u) << "not before the second has passed";
  EXPECT_TRUE(held.marked) << "the press showed on the row";
  EXPECT_EQ(held.entries, 2u) << "the album's two songs were enqueued";
  EXPECT_EQ(held.depth, 2) << "and the row was not opened";
  EXPECT_EQ(held.title, "The Beatles");
  EXPECT_EQ(held.status, "Help added.");
  EXPECT_EQ(opened, "Abbey Road:Come Together");
  EXPECT_EQ(entriesAfterTap, 0u);
}

// The Action key's hold is the key's own second, from the press's time to the release's: a list
// whose thread was busy while the key was down finds both waiting together, and still enqueues the
// row held for a second and a half, and opens the one tapped.
TEST_F(BrowseKeys, TheActionKeysHoldIsTheKeysOwnSecondWhateverKeptTheListBusy) {
  StartBrowserWith(LibrarySongs());
  // The Action key pressed on `row`, let go `heldMs` later by the test's clock, while the list's
  // thread takes none of it; then the thread takes both.
  auto actionWhileBusy = [](const char16_t* row, uint64_t heldMs) {
    SelectRow(FindRow(row));
    SetFocus(BrowseList());
    TakeOverClock(GetTickCount());
    zb::input::Deliver({zb::input::Kind::KeyDown, 0, 0, VK_RETURN});
    AdvanceClock(heldMs);
    zb::input::Deliver({zb::input::Kind::KeyUp, 0, 0, VK_RETURN});
    Pump();
    ReleaseClock();
  };
  size_t enqueued = 0, enqueuedByTap = 0;
  int depthAfterHold = -1;
  std::string opened;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      [&](HWND dialog) { Open(dialog, u"The Beatles"); },
      [&](HWND) {
        const size_t before = PlaylistPaths().size();
        actionWhileBusy(u"Help", 1500);
        enqueued = PlaylistPaths().size() - before;
        depthAfterHold = Navigation().depth;
      },
      [&](HWND) {
        const size_t before = PlaylistPaths().size();
        actionWhileBusy(u"Abbey Road", 200);
        enqueuedByTap = PlaylistPaths().size() - before;
      },
      [&](HWND dialog) { opened = Narrow(Title(dialog)) + ":" + Joined(Rows()); },
  });
  EXPECT_EQ(enqueued, 2u) << "held a second and a half: the album's two songs enqueued";
  EXPECT_EQ(depthAfterHold, 2) << "and the row not opened";
  EXPECT_EQ(enqueuedByTap, 0u) << "tapped: nothing enqueued";
  EXPECT_EQ(opened, "Abbey Road:Come Together") << "the tapped row opened";
}

// The Action key held past its hold goes on repeating, as a device's keys do: the repeats are the
// same press, which enqueued the row once and opens nothing at its release.
TEST_F(BrowseKeys, TheActionKeysRepeatsAfterItsHoldAreTheSamePress) {
  StartBrowserWith(LibrarySongs());
  size_t enqueued = 0;
  int depth = -1;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      [&](HWND dialog) { Open(dialog, u"The Beatles"); },
      [&](HWND) {
        TakeOverClock(GetTickCount());
        const size_t before = PlaylistPaths().size();
        SelectRow(FindRow(u"Help"));
        Press(VK_RETURN);
        for (int i = 0; i < 11; ++i) {
          AdvanceClock(100);
          Pump();
          if (i >= 4) Press(VK_RETURN, true);  // repeating from half a second on
        }
        AdvanceClock(100);
        Release(VK_RETURN);
        Pump();
        enqueued = PlaylistPaths().size() - before;
        depth = Navigation().depth;
        ReleaseClock();
      },
  });
  EXPECT_EQ(enqueued, 2u) << "the album's two songs enqueued once";
  EXPECT_EQ(depth, 2) << "and the row not opened";
}

TEST_F(BrowseKeys, UpOnTheFirstRowWrapsOrGoesToTheSearchFieldWhileItIsShown) {
  StartBrowserWith(LibrarySongs());
  std::vector<std::string> seen;
  RunBrowser({
      [&](HWND dialog) {
        const int last = RowCount() - 1;
        SelectRow(0);
        Press(VK_UP);
        Release(VK_UP);
        seen.push_back("up from the top: " + std::to_string(SelectedRow() == last));
        Press(VK_DOWN);
        Release(VK_DOWN);
        seen.push_back("down from the bottom: " + std::to_string(SelectedRow()));
        // A status line under the list changes nothing: only the search field takes the focus.
        ShowWindow(GetDlgItem(dialog, kStatusLine), SW_SHOWNA);
        Press(VK_UP);
        Release(VK_UP);
        seen.push_back("with the status line: " + std::to_string(SelectedRow() == last) +
                       std::to_string(GetFocus() == BrowseList()));
        ShowWindow(GetDlgItem(dialog, kStatusLine), SW_HIDE);
      },
      [&](HWND dialog) { Open(dialog, u"Search"); },
      [&](HWND dialog) {
        SetDlgItemTextW(dialog, kSearchField, u"he");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSearchField, EN_CHANGE), 0);
        for (int i = 0; i < 100 && RowCount() < 2; ++i) {
          Pump();
          Sleep(20);
        }
        ASSERT_GE(RowCount(), 2);
        SetFocus(BrowseList());
        SelectRow(0);
        Press(VK_UP);
        Release(VK_UP);
        seen.push_back("search shown: " + std::to_string(GetFocus() == GetDlgItem(dialog, kSearchField)) +
                       std::to_string(SelectedRow()));
      },
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"up from the top: 1", "down from the bottom: 0", "with the status line: 11",
                                            "search shown: 10"}));
}

TEST_F(BrowseKeys, TheSearchFieldHandsUpDownBackToTheListAndGoesBackWhenEmpty) {
  StartBrowserWith(LibrarySongs());
  std::vector<std::string> seen;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Search"); },
      [&](HWND dialog) {
        HWND field = GetDlgItem(dialog, kSearchField);
        SetFocus(field);
        SendMessageW(field, WM_KEYDOWN, VK_DOWN, 1);
        seen.push_back("down: " + std::to_string(GetFocus() == BrowseList()));
        SetFocus(field);
        SetWindowTextW(field, u"x");
        SendMessageW(field, WM_KEYDOWN, VK_BACK, 1);
        seen.push_back("backspace with text: " + std::to_string(Navigation().depth));
        SetWindowTextW(field, u"");
        SendMessageW(field, WM_KEYDOWN, VK_BACK, 1);
        seen.push_back("backspace when empty: " + std::to_string(Navigation().depth) + " " + Narrow(Title(dialog)) +
                       " " + std::to_string(SearchFieldShown(dialog)));
      },
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"down: 1", "backspace with text: 1", "backspace when empty: 0 Browse 0"}));
}

TEST_F(BrowseKeys, AHeldKeySpeedsUpAndRepeatsQueuedBeforeAReleaseAreDropped) {
  StartBrowserWith(LibrarySongs());
  std::vector<int> rows;
  RunBrowser({
      [&](HWND) {
        TakeOverClock(GetTickCount());
        HWND list = BrowseList();
        ASSERT_GE(UberListGetCountPerPage(list), 4) << "the steps below stay within a page of repeats";
        SelectRow(0);
        Press(VK_DOWN);  // a fresh press: one row
        rows.push_back(SelectedRow());
        Step(500);  // held half a second: one row more each step
        Press(VK_DOWN, true);
        rows.push_back(SelectedRow());
        Step(500);  // a second and a half: three rows more (each tick is one step)
        Step(500);
        Press(VK_DOWN, true);
        rows.push_back(SelectedRow());
        Release(VK_DOWN);
        for (int i = 0; i < 10; ++i) Step(100);  // the release's steps end
        // A fresh press whose repeats and release are already queued: the repeats go.
        SelectRow(0);
        PostMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
        for (int i = 0; i < 3; ++i) PostMessageW(list, WM_KEYDOWN, VK_DOWN, kRepeat);
        PostMessageW(list, WM_KEYUP, VK_DOWN, static_cast<LPARAM>(0xC0000001));
        Pump();
        rows.push_back(SelectedRow());
        ReleaseClock();
      },
  });
  EXPECT_EQ(rows, (std::vector<int>{1, 3, 7, 1}));
}

}  // namespace
}  // namespace zb::testing
