// A server that answers a song's URL and then trickles junk, a byte at a time, for as long as the
// player listens: whether the URL names an MP3 or an Ogg file, the window answers another program
// within a second all along, the entry fails within the open's bound with a line that says why,
// play moves on to the next entry and a command posted meanwhile is taken; one SIGTERM in the
// middle of the open ends the player within five seconds with its settings saved.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <ostream>
#include <string>

#include "core/common/answering_open.h"
#include "player_process.h"
#include "product_device.h"
#include "scripted_server.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr WORD kSetAutoResume = 119, kAutoResume = 118;

long long MsSince(Clock::time_point then) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count();
}

struct Song {
  const char* label;
  const char* name;
  const char* type;
};
constexpr Song kSongs[] = {{"Mp3", "/song.mp3", "audio/mpeg"}, {"Ogg", "/song.ogg", "application/ogg"}};
void PrintTo(const Song& song, std::ostream* out) { *out << song.name; }

class TricklingStream : public ::testing::TestWithParam<Song> {
 protected:
  void SetUp() override {
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
  }
  // The debug log's lines that hold `text`.
  int Logged(const std::string& text) {
    std::ifstream log(device.Host(".zonbrel/debug.log"), std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(text) != std::string::npos;
    return count;
  }
  // When the player's request reached the server.
  Clock::time_point Asked() {
    ReadUntil([&] { return static_cast<LRESULT>(asked.load() ? 1 : 0); }, [](LRESULT v) { return v != 0; });
    return askedAt;
  }
  // Whether the window answers a probe within a second, each time for `ms`.
  bool AnswersWithinASecondFor(HWND window, int ms) {
    for (const Clock::time_point start = Clock::now(); MsSince(start) < ms; RealSleep(100)) {
      DWORD_PTR playing = 9;
      if (!SendMessageTimeoutW(window, 1428, 121, 3, SMTO_NORMAL, 1000, &playing) || playing != 0) return false;
    }
    return true;
  }

  // The setting the test changed (autoResume 1), as the player saved it at its end.
  static void ExpectSaved() {
    DWORD autoResume = 0;
    EXPECT_TRUE(ReadSetting(u"autoResume", &autoResume, sizeof autoResume));
    EXPECT_EQ(autoResume, 1u) << "the changed setting was saved";
  }

  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::atomic<bool> asked{false};
  Clock::time_point askedAt;
  ScriptedServer server{[this](ServerConnection& c, int) {
    if (c.ReadHead().empty()) return;
    askedAt = Clock::now();
    asked = true;
    if (c.Send(std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + GetParam().type + "\r\n\r\n"))
      c.SendSlowly(std::string(2000, 'Z'), 200);
  }};
};

// The junk entry first, a good song behind it.
TEST_P(TricklingStream, TheEntryFailsWithinItsBoundAndPlayMovesOnWhileTheWindowAnswers) {
  ASSERT_TRUE(MakeMp3(device.Host("Music/good.mp3"), 30));
  std::ofstream(device.Host("Music/list.m3u"), std::ios::binary)
      << server.Url(GetParam().name) << "\r\n\\Music\\good.mp3\r\n";
  PlayerProcess player({"\\Music\\list.m3u"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const Clock::time_point asked = Asked();
  EXPECT_TRUE(AnswersWithinASecondFor(window, 2000)) << "the window answered within a second while the stream opened";
  PostMessageW(window, 1428, MAKELONG(kSetAutoResume, 1), 3);
  EXPECT_EQ(AskUntil(window, kAutoResume, 1), 1) << "the posted command was taken";
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Logged("Cannot play")); }, [](LRESULT n) { return n > 0; }), 1)
      << "the junk entry failed as a bad entry does";
  // The bound, and what a sanitized player on a loaded machine may take beside it.
  EXPECT_LT(MsSince(asked), static_cast<long long>(kStreamOpenBoundMs) + 6000) << "within the open's bound";
  EXPECT_EQ(Logged("within " + std::to_string(kStreamOpenBoundMs / 1000) + " s"), 1) << "a line says why";
  EXPECT_EQ(AskUntil(window, 123, 1), 1) << "play moved on to the next entry";
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "which plays";
  EXPECT_EQ(player.Stop(), 0);
  ExpectSaved();
}

// The signal in the middle of the open: it does not wait for the open's bound.
TEST_P(TricklingStream, OneSigtermInTheMiddleOfTheOpenEndsThePlayerWithinFiveSecondsSaved) {
  PlayerProcess player({server.Url(GetParam().name)});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  Asked();
  EXPECT_TRUE(AnswersWithinASecondFor(window, 1000)) << "the window answered within a second while the stream opened";
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window, 1428, MAKELONG(kSetAutoResume, 1), 3, SMTO_NORMAL, 1000, &ignored))
      << "a setting changed while the stream opens";
  const Clock::time_point signalled = Clock::now();
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(5000), 0) << "ended cleanly within 5 s of SIGTERM; " << MsSince(signalled) << " ms";
  ExpectSaved();
}

INSTANTIATE_TEST_SUITE_P(Urls, TricklingStream, ::testing::ValuesIn(kSongs),
                         [](const ::testing::TestParamInfo<Song>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zb::testing
