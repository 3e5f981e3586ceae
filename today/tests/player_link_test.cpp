// The Today item's link to the player, against a stand-in player window on a thread of its own:
// what each call sends and answers, with and without a player; the words of a window not set up
// yet; which replies to the title query are taken; mute; the system volume; a hung player; the
// title watcher; the end of a player's process; stopping a watcher that does not end; and
// starting the player.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "player_link.h"
#include "player_process.h"
#include "probe_as_player.h"
#include "stand_in_player.h"
#include "testing/test_clock.h"
#include "testing/message_pump.h"
#include "testing/test_device.h"

namespace {

using zb::testing::PumpUntil;
void Pump() { zb::testing::PumpMessages(); }

using today_test::Reply;
using today_test::StandInPlayer;

CPlayerLink* g_link = nullptr;
std::atomic<int> g_titles{0};
std::atomic<int> g_ended{0};

LRESULT CALLBACK ItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA && g_link) return g_link->OnCopyData(message, wParam, reinterpret_cast<COPYDATASTRUCT*>(lParam));
  if (message == WM_ZBTODAY_TITLE) ++g_titles;
  if (message == WM_ZBTODAY_ENDED) ++g_ended;
  return DefWindowProcW(window, message, wParam, lParam);
}



// Runs `step` on the test clock while another thread moves the clock on by `ms` once `waiters`
// threads wait on it (the link's watcher is one of them).
void WhileClockMoves(uint64_t ms, uint32_t waiters, const std::function<void()>& step) {
  zb::testing::TakeOverClock(1000);
  std::atomic<bool> done{false};
  std::thread mover([&] {
    while (!done && zb::testing::TimedWaiters() < waiters) std::this_thread::yield();
    if (!done) zb::testing::AdvanceClock(ms);
  });
  step();
  done = true;
  mover.join();
  zb::testing::ReleaseClock();
}

class PlayerLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW klass{};
    klass.lpfnWndProc = ItemProc;
    klass.lpszClassName = u"LinkItem";
    RegisterClassW(&klass);
    item_ = CreateWindowExW(0, u"LinkItem", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    g_titles = 0;
    g_ended = 0;
  }
  void TearDown() override {
    link_.reset();
    g_link = nullptr;
    DestroyWindow(item_);
  }
  CPlayerLink& Link(CPlayerLink::WaitFunction wait = nullptr) {
    link_ = std::make_unique<CPlayerLink>(item_, wait);
    g_link = link_.get();
    return *link_;
  }

  zb::testing::TestDevice device_;
  HWND item_ = nullptr;
  std::unique_ptr<CPlayerLink> link_;
};

struct NoPlayerCase {
  const char* name;
  std::function<LRESULT(CPlayerLink&)> call;
  LRESULT answer;
};

TEST_F(PlayerLinkTest, WithoutAPlayerEveryCallAnswersAsNobodyThere) {
  CPlayerLink& link = Link();
  char buffer[16] = "untouched";
  const NoPlayerCase cases[] = {
      {"command", [](CPlayerLink& l) { return l.SendCommand(ZB_API_GET_VOLUME, 0); }, -1},
      {"action", [](CPlayerLink& l) { return l.Next(); }, -1},
      {"the extended command", [](CPlayerLink& l) { return l.SendExtendedCommand(5); }, 0},
      {"copy-data", [](CPlayerLink& l) { return l.SendCopyData(ZB_COPYDATA_PATH, u"x", 4); }, -1},
      {"query", [&](CPlayerLink& l) { return l.SendQuery(ZB_COPYDATA_QUERY, buffer, sizeof buffer); }, -1},
      {"position", [](CPlayerLink& l) { return l.GetPosition(); }, -1},
      {"length", [](CPlayerLink& l) { return l.GetLength(); }, -1},
      {"mute", [](CPlayerLink& l) { return l.SetMute(TRUE); }, -1},
      {"open a path", [](CPlayerLink& l) { return l.OpenPath(u"-"); }, -1},
      {"alive", [](CPlayerLink& l) -> LRESULT { return l.IsPlayerAlive(); }, FALSE},
      {"launch without the install folder", [](CPlayerLink& l) -> LRESULT { return l.LaunchPlayer(TRUE); }, FALSE},
  };
  for (const NoPlayerCase& c : cases) EXPECT_EQ(c.call(link), c.answer) << c.name;
  EXPECT_EQ(link.FindPlayer(), nullptr);
  EXPECT_STREQ(buffer, "untouched");
}

struct CommandCase {
  const char* name;
  std::function<LRESULT(CPlayerLink&)> call;
  std::vector<std::pair<WPARAM, LPARAM>> sent;
};

TEST_F(PlayerLinkTest, CallsSendThePlayersCommandsAndActions) {
  StandInPlayer player;
  CPlayerLink& link = Link();
  const CommandCase cases[] = {
      {"seek", [](CPlayerLink& l) { return l.Seek(30); }, {{MAKELONG(101, 30), 3}}},
      {"set repeat", [](CPlayerLink& l) { return l.SetRepeat(1); }, {{MAKELONG(107, 1), 3}}},
      {"set shuffle", [](CPlayerLink& l) { return l.SetShuffle(0); }, {{MAKELONG(109, 0), 3}}},
      {"open dialog", [](CPlayerLink& l) { return l.OpenDialog(); }, {{MAKELONG(120, 0), 3}}},
      // The system volume arrives as the signed word -666, the player's own value for it.
      {"the system volume", [](CPlayerLink& l) { return l.SetVolume(ZB_SYSTEM_VOLUME); }, {{MAKELONG(111, 0xFD66), 3}}},
      {"a volume", [](CPlayerLink& l) { return l.SetVolume(200); }, {{MAKELONG(111, 200), 3}}},
      {"play/pause", [](CPlayerLink& l) { return l.PlayPause(); }, {{1, 5}, {1, 6}}},
      {"play", [](CPlayerLink& l) { return l.Play(); }, {{2, 5}, {2, 6}}},
      {"pause", [](CPlayerLink& l) { return l.Pause(); }, {{3, 5}, {3, 6}}},
      {"stop", [](CPlayerLink& l) { return l.StopPlayback(); }, {{4, 5}, {4, 6}}},
      {"next", [](CPlayerLink& l) { return l.Next(); }, {{5, 5}, {5, 6}}},
      {"back", [](CPlayerLink& l) { return l.Back(); }, {{6, 5}, {6, 6}}},
      {"the extended command", [](CPlayerLink& l) { return l.SendExtendedCommand(77); }, {{8524, 77}}},
  };
  for (const CommandCase& c : cases) {
    c.call(link);
    EXPECT_EQ(player.TakeCommands(), c.sent) << c.name;
  }
  player.Answer(ZB_API_GET_VOLUME, 140);
  EXPECT_EQ(link.GetVolume(), 140) << "the send's result is the answer";
  player.Answer(ZB_ACTION_NEXT, 9);
  EXPECT_EQ(link.Next(), 9) << "the press's answer";
  player.Take();

  link.OpenPath(u"\\Music\\a.mp3");
  const std::vector<today_test::Got> got = player.Take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_COPYDATA));
  EXPECT_EQ(got[0].dwData, static_cast<ULONG_PTR>(ZB_COPYDATA_PATH));
  EXPECT_EQ(got[0].text, std::u16string(u"\\Music\\a.mp3", 12) + u'\0') << "the path with its terminator";
  EXPECT_EQ(got[0].wParam, reinterpret_cast<WPARAM>(item_)) << "sent as from the item window";
  EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(MAKELONG(103, 0)));
}

struct WordsCase {
  const char* name;
  bool setUp;
  std::vector<std::pair<WPARAM, LPARAM>> sent;
  LRESULT position, length;
};

TEST_F(PlayerLinkTest, PositionAndLengthComeFromTheWordsOnceTheWindowIsSetUp) {
  const WordsCase cases[] = {
      {"set up: the words, no message", true, {}, 61000, 200000},
      {"not set up yet: the commands", false, {{MAKELONG(105, 0), 3}, {MAKELONG(104, 0), 3}}, 5, 6},
  };
  for (const WordsCase& c : cases) {
    StandInPlayer player(c.setUp);
    player.SetWords(61000, 200000);
    player.Answer(ZB_API_GET_POSITION, 5);
    player.Answer(ZB_API_GET_LENGTH, 6);
    CPlayerLink& link = Link();
    EXPECT_EQ(link.GetPosition(), c.position) << c.name;
    EXPECT_EQ(link.GetLength(), c.length) << c.name;
    EXPECT_EQ(player.TakeCommands(), c.sent) << c.name;
  }
}

struct ReplyCase {
  const char* name;
  Reply reply;
  std::u16string buffer;  // what the query's buffer holds afterwards
};

TEST_F(PlayerLinkTest, AReplyIsTakenOnlyFromThePlayerAskedWithTheIdAndSizeAsked) {
  StandInPlayer player;
  player.SetTitle(u"Song");
  CPlayerLink& link = Link();
  const ReplyCase cases[] = {
      {"the reply asked for", Reply::Title, u"Song"},
      {"another id", Reply::WrongId, u"empty"},
      {"more than the buffer holds", Reply::TooBig, u"empty"},
      {"from another window", Reply::FromAnotherWindow, u"empty"},
      {"no reply", Reply::None, u"empty"},
  };
  for (const ReplyCase& c : cases) {
    player.SetReply(c.reply);
    char16_t buffer[1000] = u"empty";
    EXPECT_EQ(link.SendQuery(ZB_COPYDATA_QUERY, buffer, sizeof buffer), 1) << c.name;
    EXPECT_EQ(std::u16string(buffer), c.buffer) << c.name;
  }
  // Outside a query nothing is written, and the message still counts as handled.
  COPYDATASTRUCT stray{ZB_COPYDATA_QUERY, 4, const_cast<char16_t*>(u"xy")};
  EXPECT_EQ(link.OnCopyData(WM_COPYDATA, reinterpret_cast<WPARAM>(player.window()), &stray), 1);
  EXPECT_EQ(link.OnCopyData(WM_USER, 0, &stray), 0) << "not a copy-data message";
}

struct MuteCase {
  const char* name;
  LRESULT muted;
  BOOL on;
  std::vector<std::pair<WPARAM, LPARAM>> sent;
  LRESULT answer;
};

TEST_F(PlayerLinkTest, SettingMuteTogglesOnlyWhenTheStateDiffers) {
  StandInPlayer player;
  CPlayerLink& link = Link();
  player.Answer(ZB_ACTION_MUTE, 42);
  const MuteCase cases[] = {
      {"on while muted: nothing", 1, TRUE, {{MAKELONG(131, 0), 3}}, 1},
      {"off while muted: one toggle", 1, FALSE, {{MAKELONG(131, 0), 3}, {7, 5}, {7, 6}}, 42},
      {"on while not muted: one toggle", 0, TRUE, {{MAKELONG(131, 0), 3}, {7, 5}, {7, 6}}, 42},
      {"off while not muted: nothing", 0, FALSE, {{MAKELONG(131, 0), 3}}, 0},
  };
  for (const MuteCase& c : cases) {
    player.Answer(ZB_API_IS_MUTED, c.muted);
    EXPECT_EQ(link.SetMute(c.on), c.answer) << c.name;
    EXPECT_EQ(player.TakeCommands(), c.sent) << c.name;
  }
}

TEST_F(PlayerLinkTest, TheLivenessProbeAsksTheVolumeAtMostEveryTwoSeconds) {
  zb::testing::TakeOverClock(50000);
  {
    StandInPlayer hidden(true, false);
    EXPECT_FALSE(Link().IsPlayerAlive()) << "a hidden window is no running player";
    EXPECT_TRUE(hidden.TakeCommands().empty());
  }
  StandInPlayer player;
  player.Answer(ZB_API_GET_VOLUME, 100);
  CPlayerLink& link = Link();
  EXPECT_TRUE(link.IsPlayerAlive());
  EXPECT_EQ(player.TakeCommands().size(), 1u);
  zb::testing::AdvanceClock(1999);
  EXPECT_TRUE(link.IsPlayerAlive());
  EXPECT_TRUE(player.TakeCommands().empty()) << "the answer of 1999 ms ago";
  player.Answer(ZB_API_GET_VOLUME, -1);
  zb::testing::AdvanceClock(1);
  EXPECT_FALSE(link.IsPlayerAlive()) << "asked again, and a negative answer";
  EXPECT_EQ(player.TakeCommands().size(), 1u);
  zb::testing::ReleaseClock();
}

TEST_F(PlayerLinkTest, AHungPlayerCannotHoldTheItemLongerThanTheSendLimit) {
  StandInPlayer player;
  player.Answer(ZB_API_GET_VOLUME, 100);
  CPlayerLink& link = Link();
  player.HangNext();
  LRESULT answer = 0;
  WhileClockMoves(CPlayerLink::kSendLimitMs, 2, [&] { answer = link.GetVolume(); });
  EXPECT_EQ(answer, -1) << "no answer in time counts as no player";
  player.Release();
  EXPECT_EQ(link.GetVolume(), 100) << "a player that answers again is heard again";
}

TEST_F(PlayerLinkTest, TheTitleEventBecomesAMessageToTheItemWindow) {
  CPlayerLink& link = Link();
  HANDLE title = CreateEventW(nullptr, TRUE, FALSE, ZB_TITLE_EVENT);
  ASSERT_NE(title, nullptr);
  for (int pulses = 1; pulses <= 2; ++pulses) {
    // The player pulses the event: only a watcher waiting at that moment hears it.
    ASSERT_TRUE(PumpUntil([&] { return zb::testing::TimedWaiters() > 0; }));
    EventModify(title, EVENT_PULSE);
    EXPECT_TRUE(PumpUntil([&] { return g_titles == pulses; })) << pulses;
  }
  link.Stop();
  EventModify(title, EVENT_PULSE);
  Sleep(50);
  Pump();
  EXPECT_EQ(g_titles, 2) << "a stopped watcher is quiet";
  CloseHandle(title);
}

// The watcher waits on the process of the player the link found: its end, asked for or killed,
// is a message to the item window as soon as the device knows of it, and the link finds no
// player from then on; a player started again is followed in its turn.
TEST_F(PlayerLinkTest, ThePlayersEndIsAMessageToTheItemWindowForEachPlayerFound) {
  CPlayerLink& link = Link();
  constexpr int kEnds[] = {SIGTERM, SIGKILL};
  for (int round = 0; round < 2; ++round) {
    zb::testing::ChildProcess player(GWES_HELPER_PATH, {"player", device_.Host("player.log").string()});
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(PumpUntil([&] { return link.FindPlayer() != nullptr; }, zb::testing::kLoadedMachineMs)) << round;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(player.Pid()));
    ASSERT_NE(process, nullptr);
    player.Signal(kEnds[round]);
    EXPECT_NE(player.Wait(zb::testing::kLoadedMachineMs), -1) << round;
    EXPECT_EQ(WaitForSingleObject(process, zb::testing::kLoadedMachineMs), WAIT_OBJECT_0) << round;
    CloseHandle(process);
    EXPECT_TRUE(PumpUntil([&] { return g_ended == round + 1; }, zb::testing::kLoadedMachineMs)) << round;
    EXPECT_EQ(link.FindPlayer(), nullptr) << round;
    EXPECT_FALSE(link.IsPlayerAlive()) << round;
  }
}

std::atomic<bool> g_waitReleased{false};
std::atomic<bool> g_waitLeft{false};
std::atomic<bool> g_waitEntered{false};
HANDLE g_release = nullptr;

// A watcher's wait that ignores the stop event until the test lets it go.
DWORD StubbornWait(const HANDLE* events, DWORD count, DWORD) {
  g_waitEntered = true;
  WaitForSingleObject(g_release, INFINITE);
  g_waitLeft = true;
  return WaitForMultipleObjects(count, events, FALSE, 0);
}

TEST_F(PlayerLinkTest, StopReturnsAfterTwoSecondsWhenTheWatcherDoesNotEndAndFreesNothingUnderIt) {
  g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_waitLeft = false;
  g_waitEntered = false;
  CPlayerLink& link = Link(StubbornWait);
  // On a loaded machine the watcher may not have reached its wait before the test clock runs out.
  ASSERT_TRUE(PumpUntil([] { return g_waitEntered.load(); })) << "the watcher waits";
  // Stop's wait for the watcher is the one timed wait: two seconds on the test clock end it.
  WhileClockMoves(CPlayerLink::kStopWaitMs, 1, [&] { link.Stop(); });
  EXPECT_FALSE(g_waitLeft) << "the watcher still waits";
  link_.reset();  // the link is gone; the watcher's events are not
  SetEvent(g_release);
  EXPECT_TRUE(PumpUntil([] { return g_waitLeft.load(); }));
  Sleep(20);  // the watcher sees the stop event and ends with what it holds
  CloseHandle(g_release);
}

TEST_F(PlayerLinkTest, LaunchingStartsTheProgramOfTheInstallFolderSilentOrNot) {
  namespace fs = std::filesystem;
  today_test::InstallTheProbeAsThePlayer(device_, false);
  CPlayerLink& link = Link();
  EXPECT_FALSE(link.LaunchPlayer(FALSE)) << "the key without the value";
  today_test::InstallTheProbeAsThePlayer(device_, true);
  for (BOOL silent : {TRUE, FALSE}) {
    const std::string expected = silent ? "/SILENT" : "";
    const fs::path written = device_.Host("cmdline.txt");
    fs::remove(written);
    EXPECT_TRUE(link.LaunchPlayer(silent));
    ASSERT_TRUE(PumpUntil([&] {
      std::error_code ec;
      return fs::exists(written, ec) && fs::file_size(written, ec) == expected.size();
    })) << silent;
    Sleep(50);  // the program has ended by now
    std::ifstream in(written);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), expected) << silent;
  }
}

}  // namespace
