// The Today item's window as the Today screen shows it (zonbreltoday.dll, registered and loaded
// by the screen of the platform), against a stand-in player on a thread of its own: what it shows
// while the player runs and while it does not, with the Show options off, its buttons, seek bar
// and keys, the remaining time of a file and of a stream, its context menu, its height as it
// reports it, its selection, and the title's marquee and refresh on the test clock.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gwes/input/input.h"
#include "gwes/menus/menu_popup.h"
#include "probe_as_player.h"
#include "stand_in_player.h"
#include "testing/test_clock.h"
#include "testing/message_pump.h"
#include "testing/test_device.h"
#include "today/today_items.h"
#include "today/today_screen.h"
#include "today_options.h"

namespace {

using zb::testing::PumpUntil;
void Pump() { zb::testing::PumpMessages(); }

using today_test::StandInPlayer;
using Commands = std::vector<std::pair<WPARAM, LPARAM>>;



RECT ClientRectOn(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// The screen's pixels in a screen rectangle.
std::vector<COLORREF> Pixels(const RECT& r) {
  HDC dc = GetDC(nullptr);
  std::vector<COLORREF> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(GetPixel(dc, x, y));
  ReleaseDC(nullptr, dc);
  return out;
}

class ItemWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.WriteProfile("[program]\nhost = " TODAY_BIN_FOLDER "\n");
    ASSERT_EQ(zb::today::RegisterLibrary(u"zonbreltoday.dll", false), S_OK);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TODAY_ITEMS_KEY u"\\Zonbrel", 0, 0, &key), ERROR_SUCCESS);
    const DWORD on = 1;
    RegSetValueExW(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(key);
  }
  void TearDown() override {
    if (screen_ && IsWindow(screen_)) DestroyWindow(screen_);
    Pump();
    player_.reset();
    zb::wm::ClearPopupMenuScript();
    if (clockHeld_) zb::testing::ReleaseClock();
  }

  // A running stand-in player with a file of 200 s at 61 s.
  void StartPlayer() {
    player_ = std::make_unique<StandInPlayer>();
    player_->Answer(ZB_API_GET_VOLUME, 100);
    player_->SetWords(61000, 200000);
  }
  void ShowScreen() {
    screen_ = zb::today::CreateTodayScreen();
    ASSERT_NE(screen_, nullptr);
    ASSERT_EQ(zb::today::ShownItems(screen_).size(), 1u);
    record_ = zb::today::ShownItems(screen_)[0];
    item_ = record_->hwndCustom;
    Pump();
  }
  HWND Child(int id) { return GetDlgItem(item_, id); }
  std::u16string Title() {
    WCHAR text[512] = {};
    GetWindowTextW(Child(2321), text, 512);
    return text;
  }
  void Key(WPARAM key) {
    SendMessageW(screen_, WM_KEYDOWN, key, 0);
    Pump();
  }
  // The stylus down and up at a screen point; both reach this thread's queue at once.
  void Tap(POINT onScreen) {
    zb::input::Deliver({zb::input::Kind::StylusDown, onScreen.x, onScreen.y});
    Pump();
    zb::input::Deliver({zb::input::Kind::StylusUp, onScreen.x, onScreen.y});
    Pump();
  }
  void HoldClock() {
    zb::testing::TakeOverClock(100000);
    clockHeld_ = true;
  }
  RECT OnScreen(const RECT& inItem) {
    RECT r = inItem;
    MapWindowPoints(item_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  zb::testing::TestDevice device_;
  std::unique_ptr<StandInPlayer> player_;
  HWND screen_ = nullptr;
  HWND item_ = nullptr;
  TODAYLISTITEM* record_ = nullptr;
  bool clockHeld_ = false;
};

TEST_F(ItemWindowTest, WhileThePlayerRunsItShowsTheTitleTheSeekBarAndTheButtons) {
  StartPlayer();
  player_->SetTitle(u"A song of the stand-in");
  ShowScreen();
  EXPECT_EQ(Title(), u"A song of the stand-in");
  // The device is of version 4.21 or later: the title and time lines sit a little lower.
  EXPECT_EQ(record_->cyp, 62u) << "title line, seek bar and buttons at 96 dpi";
  HWND seek = Child(2322);
  EXPECT_TRUE(IsWindowVisible(seek));
  EXPECT_EQ(Text(ClientRectOn(item_, seek)), "28,22,232,42");
  EXPECT_EQ(SendMessageW(seek, TBM_GETRANGEMAX, 0, 0), 200);
  EXPECT_EQ(SendMessageW(seek, TBM_GETPOS, 0, 0), 61);
  const char* buttons[] = {"42,43,73,60", "75,43,106,60", "109,43,140,60", "142,43,173,60", "176,43,207,60"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(IsWindowVisible(Child(2350 + i))) << i;
    EXPECT_EQ(Text(ClientRectOn(item_, Child(2350 + i))), buttons[i]) << i;
  }
}

TEST_F(ItemWindowTest, WithoutAPlayerItShowsTheStartLineAlone) {
  ShowScreen();
  EXPECT_EQ(record_->cyp, 20u);
  EXPECT_FALSE(IsWindowVisible(Child(2322)));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(IsWindowVisible(Child(2350 + i))) << i;
}

// A tap on the item just after the player ended, before the item's next look at the player,
// starts the player: the title line still shown is no player's any more, and showing a player
// that is gone would leave the tap unanswered.
TEST_F(ItemWindowTest, ATapJustAfterThePlayerEndedStartsItAgain) {
  namespace fs = std::filesystem;
  today_test::InstallTheProbeAsThePlayer(device_, true);
  HoldClock();  // the item's next look comes only when the clock moves
  StartPlayer();
  ShowScreen();
  ASSERT_TRUE(IsWindowVisible(Child(2322))) << "the item shows the running player";
  player_.reset();
  const RECT title = OnScreen(RECT{60, 8, 61, 9});
  Tap(POINT{title.left, title.top});
  const fs::path started = device_.Host("cmdline.txt");
  EXPECT_TRUE(PumpUntil([&] { return fs::exists(started); }))
      << "the tap started the player";
}

TEST_F(ItemWindowTest, WithAllThreeShowOptionsOffOnlyTheTimeLineAndTheBackgroundRemain) {
  for (const TodayOption* option : {&kShowTitle, &kShowSeek, &kShowButtons}) WriteTodayOption(*option, 0);
  StartPlayer();
  ShowScreen();
  EXPECT_EQ(record_->cyp, 20u);
  for (int id : {2322, 2350, 2351, 2352, 2353, 2354}) {
    const RECT r = ClientRectOn(item_, Child(id));
    EXPECT_LE(r.right - r.left, 1) << id << " has no room";
    EXPECT_LE(r.right, 0) << id;
  }
  EXPECT_EQ(Text(ClientRectOn(item_, Child(2321))), "0,0,0,0") << "no title line";
}

TEST_F(ItemWindowTest, ItsHeightIsReportedWhenItChangesOnly) {
  StartPlayer();
  ShowScreen();
  TODAYLISTITEM record = *record_;
  record.cyp = 0;
  EXPECT_EQ(SendMessageW(item_, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0), 1) << "no height yet";
  EXPECT_EQ(record.cyp, 62u);
  EXPECT_EQ(SendMessageW(item_, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0), 0);
  WriteTodayOption(kShowButtons, 0);
  EXPECT_EQ(SendMessageW(item_, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0), 1);
  EXPECT_EQ(record.cyp, 42u);
}

TEST_F(ItemWindowTest, TheButtonsSendTheirActions) {
  StartPlayer();
  ShowScreen();
  player_->Take();
  const struct {
    int id;
    WPARAM action;
  } buttons[] = {{2350, 6}, {2351, 2}, {2352, 3}, {2353, 4}, {2354, 5}};
  for (const auto& b : buttons) {
    SendMessageW(Child(b.id), BM_CLICK, 0, 0);
    EXPECT_EQ(player_->TakeCommands(), (Commands{{b.action, 5}, {b.action, 6}})) << b.id;
  }
  // A tap: pressed while the stylus is down on it, the action when it comes up inside.
  const RECT next = OnScreen(ClientRectOn(item_, Child(2354)));
  Tap(POINT{(next.left + next.right) / 2, (next.top + next.bottom) / 2});
  EXPECT_EQ(player_->TakeCommands(), (Commands{{5, 5}, {5, 6}}));
}

TEST_F(ItemWindowTest, ATapOnTheSeekBarSeeksToWhereItWas) {
  StartPlayer();
  ShowScreen();
  player_->Take();
  const RECT bar = OnScreen(ClientRectOn(item_, Child(2322)));
  const int width = bar.right - bar.left;
  Tap(POINT{bar.left + width * 3 / 4, (bar.top + bar.bottom) / 2});
  const int seconds = (width * 3 / 4) * 200 / width;
  EXPECT_EQ(player_->TakeCommands(), (Commands{{MAKELONG(101, seconds), 3}}));
  EXPECT_EQ(SendMessageW(Child(2322), TBM_GETPOS, 0, 0), seconds);
}

struct SeekKeyCase {
  const char* name;
  LONG position, length;
  WPARAM key;
  Commands sent;
};

TEST_F(ItemWindowTest, TheArrowKeysSeekTenSecondsOnTheFocusedSeekBar) {
  StartPlayer();
  ShowScreen();
  Key(VK_DOWN);  // the item takes the selection
  Key(VK_DOWN);  // its focus moves on to the seek bar
  const SeekKeyCase cases[] = {
      {"forward", 20000, 100000, VK_RIGHT, {{MAKELONG(101, 30), 3}}},
      {"back", 20000, 100000, VK_LEFT, {{MAKELONG(101, 10), 3}}},
      {"not past the last second", 95000, 100000, VK_RIGHT, {{MAKELONG(101, 99), 3}}},
      {"not before the start", 5000, 100000, VK_LEFT, {{MAKELONG(101, 0), 3}}},
      {"nothing when it would stay", 0, 100000, VK_LEFT, {}},
      {"nothing on a stream", 20000, 0, VK_RIGHT, {}},
  };
  for (const SeekKeyCase& c : cases) {
    player_->SetWords(c.position, c.length);
    player_->Take();
    Key(c.key);
    EXPECT_EQ(player_->TakeCommands(), c.sent) << c.name;
    EXPECT_EQ(zb::today::SelectedItem(screen_), item_) << c.name;
  }
}

TEST_F(ItemWindowTest, TheRemainingTimeToggleShowsWhatRemainsOfAFileAndThePositionOfAStream) {
  StartPlayer();
  ShowScreen();
  const RECT time = OnScreen(RECT{196, 3, 232, 22});
  for (LONG length : {200000L, 0L}) {
    player_->SetWords(61000, length);
    InvalidateRect(item_, nullptr, TRUE);
    Pump();
    const std::vector<COLORREF> before = Pixels(time);
    Tap(POINT{time.left + 4, time.top + 8});
    Pump();
    const std::vector<COLORREF> after = Pixels(time);
    if (length) {
      EXPECT_NE(before, after) << "01:01 became 02:19";
    } else {
      EXPECT_EQ(before, after) << "a stream has no length to count down";
    }
    Tap(POINT{time.left + 4, time.top + 8});  // back to the position
    Pump();
  }
}

TEST_F(ItemWindowTest, TheContextMenuLeftOfTheTitleDrivesThePlayer) {
  StartPlayer();
  player_->Answer(ZB_API_GET_SHUFFLE, 1);
  player_->Answer(ZB_API_GET_REPEAT, 0);
  ShowScreen();
  // Once dismissed, to learn the menu.
  zb::wm::ClearShownPopupMenus();
  zb::wm::ScriptPopupMenu(0);
  SendMessageW(item_, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  auto shown = zb::wm::ShownPopupMenus();
  ASSERT_EQ(shown.size(), 1u);
  const std::vector<std::u16string> texts = {u"Play", u"Pause", u"Stop", u"", u"Back", u"Next", u"",
                                             u"Open", u"Shuffle", u"Repeat", u"", u"Zonbrel"};
  EXPECT_EQ(shown[0].texts, texts);
  auto id = [&](const char16_t* text) {
    for (size_t i = 0; i < shown[0].texts.size(); ++i)
      if (shown[0].texts[i] == text) return shown[0].ids[i];
    return 0u;
  };
  EXPECT_TRUE(shown[0].states[8] & MF_CHECKED) << "shuffle is on";
  EXPECT_FALSE(shown[0].states[9] & MF_CHECKED) << "repeat is off";
  const struct {
    const char16_t* text;
    Commands sent;
  } choices[] = {
      {u"Play", {{2, 5}, {2, 6}}},      {u"Pause", {{3, 5}, {3, 6}}},          {u"Stop", {{4, 5}, {4, 6}}},
      {u"Back", {{6, 5}, {6, 6}}},      {u"Next", {{5, 5}, {5, 6}}},           {u"Open", {{MAKELONG(120, 0), 3}}},
      {u"Shuffle", {{MAKELONG(109, 0), 3}}},  // on: off
      {u"Repeat", {{MAKELONG(107, 1), 3}}},   // off: on
  };
  for (const auto& c : choices) {
    player_->Take();
    zb::wm::ScriptPopupMenu(id(c.text));
    SendMessageW(item_, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    const Commands sent = player_->TakeCommands();
    // The menu asks for shuffle and repeat before it shows; then comes what the choice sends.
    ASSERT_GE(sent.size(), 2u) << std::string(c.text, c.text + 4);
    EXPECT_EQ(Commands(sent.begin(), sent.begin() + 2), (Commands{{MAKELONG(108, 0), 3}, {MAKELONG(106, 0), 3}}));
    EXPECT_EQ(Commands(sent.begin() + 2, sent.end()), c.sent) << std::string(c.text, c.text + 4);
  }
}

TEST_F(ItemWindowTest, SelectionShowsABandAndTheActionKeyOpensTheMenu) {
  StartPlayer();
  ShowScreen();
  const RECT band = OnScreen(RECT{2, 30, 8, 40});
  const std::vector<COLORREF> plain = Pixels(band);
  Key(VK_DOWN);
  EXPECT_EQ(zb::today::SelectedItem(screen_), item_);
  Pump();
  const std::vector<COLORREF> selected = Pixels(band);
  EXPECT_NE(selected, plain);
  EXPECT_EQ(selected.front(), selected.back()) << "one colour, the highlight";
  zb::wm::ClearShownPopupMenus();
  zb::wm::ScriptPopupMenu(0);
  Key(VK_RETURN);
  EXPECT_EQ(zb::wm::ShownPopupMenus().size(), 1u) << "the action on the item's own area";
  Key(VK_UP);  // the selection leaves the item: nothing above it
  Key(VK_DOWN);
  EXPECT_EQ(zb::today::SelectedItem(screen_), item_);
}

// The title static's offset from the title line's left edge after each tick of the marquee.
std::vector<int> Offsets(HWND item, const RECT& line, int ticks) {
  std::vector<int> offsets;
  for (int i = 0; i < ticks; ++i) {
    zb::testing::AdvanceClock(1500);
    Pump();
    offsets.push_back(line.left - ClientRectOn(item, GetDlgItem(item, 2321)).left);
  }
  return offsets;
}

TEST_F(ItemWindowTest, AWideTitleMovesHalfALineEveryTickAndRestsThreeTicksAtEachEnd) {
  HoldClock();
  StartPlayer();
  player_->SetTitle(u"A title far too long for the line of the Today item, so that it has to move along");
  ShowScreen();
  // Before the first tick the static lies on the title line.
  const RECT line = ClientRectOn(item_, Child(2321));
  EXPECT_EQ(Text(line), "28,3,178,22");
  // One tick shows how wide the title is: the static takes its width.
  const std::vector<int> first = Offsets(item_, line, 1);
  const int width = ClientRectOn(item_, Child(2321)).right - ClientRectOn(item_, Child(2321)).left;
  const int end = width - (line.right - line.left), step = (line.bottom - line.top) / 2;
  ASSERT_GT(end, 3 * step) << "the title is wider than its line";
  // Forward by half the line's height to the end, three ticks there, back to the start, three
  // ticks there, and forward again.
  std::vector<int> expected;
  for (int o = step; o < end; o += step) expected.push_back(o);
  for (int i = 0; i < 3; ++i) expected.push_back(end);
  for (int o = end - step; o > 0; o -= step) expected.push_back(o);
  for (int i = 0; i < 3; ++i) expected.push_back(0);
  expected.push_back(step);
  std::vector<int> offsets = first;
  const std::vector<int> rest = Offsets(item_, line, static_cast<int>(expected.size()) - 1);
  offsets.insert(offsets.end(), rest.begin(), rest.end());
  EXPECT_EQ(offsets, expected);
}

TEST_F(ItemWindowTest, ATitleThatFitsNeverMoves) {
  HoldClock();
  StartPlayer();
  player_->SetTitle(u"Short");
  ShowScreen();
  const RECT line = ClientRectOn(item_, Child(2321));
  EXPECT_EQ(Offsets(item_, line, 12), std::vector<int>(12, 0));
}

TEST_F(ItemWindowTest, TheTitleFollowsThePlayersEventWithoutATimer) {
  HoldClock();  // held still: no timer of the item can fire
  StartPlayer();
  player_->SetTitle(u"First");
  ShowScreen();
  EXPECT_EQ(Title(), u"First");
  player_->SetTitle(u"Second");
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, ZB_TITLE_EVENT);
  ASSERT_TRUE(PumpUntil([] { return zb::testing::TimedWaiters() > 0; })) << "the watcher waits";
  EventModify(event, EVENT_PULSE);
  EXPECT_TRUE(PumpUntil([&] { return Title() == u"Second"; }));
  CloseHandle(event);
}

}  // namespace
