// A server that answers a song's URL and then trickles junk (the start of a real file, for WMA), a
// byte at a time, for as long as the player listens: whether the URL names an MP3, an Ogg, a WAVE
// or a WMA file, the window answers another program within a second all along, the entry fails within
// the open's bound with a line that says why, play moves on to the next entry and a command
// posted meanwhile is taken; one SIGTERM in the middle of the open ends the player within five
// seconds with its settings saved. A playlist behind a URL whose download trickles is given up
// within the same bound, as answering; a Windows Media stream whose connect the server holds
// leaves the window answering, and the signal ends the player as quickly.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include "close_saved.h"
#include "core/common/answering_open.h"
#include "player_process.h"
#include "product_device.h"
#include "scripted_server.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

using Clock = SteadyClock;

// The player under test and the server it asks: what the server does with each request is the
// test's `serve`; the request it notes (`Asked`) is the one the test waits on.
class Trickling : public ::testing::Test {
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
  // When the noted request reached the server.
  Clock::time_point Asked() {
    ReadUntil([&] { return static_cast<LRESULT>(asked.load() ? 1 : 0); }, [](LRESULT v) { return v != 0; });
    return askedAt;
  }
  void NoteAsked() {
    askedAt = Clock::now();
    asked = true;
  }
  // Whether the window answers a probe within a second, each time for `ms`.
  bool AnswersWithinASecondFor(HWND window, int ms) {
    for (const Clock::time_point start = Clock::now(); MsSince(start) < ms; RealSleep(100)) {
      DWORD_PTR playing = 9;
      if (!SendMessageTimeoutW(window, 1428, 121, 3, SMTO_NORMAL, 1000, &playing)) {
        ADD_FAILURE() << "no answer within a second, " << MsSince(start) << " ms in";
        return false;
      }
      if (playing != 0) {
        ADD_FAILURE() << "the state asked is " << playing << ", not stopped";
        return false;
      }
    }
    return true;
  }
  // The player started with `url`: once the noted request came, the window answers for `ms`, a
  // setting changes, and one SIGTERM in the middle of the wait (it does not wait for the bound)
  // ends the player within five seconds with the setting saved.
  void SigtermInTheWaitEndsThePlayerSaved(const std::string& url, int ms) {
    PlayerProcess player({url});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    Asked();
    EXPECT_TRUE(AnswersWithinASecondFor(window, ms)) << "the window answered within a second while the player waited";
    ASSERT_TRUE(ChangeSettingNow(window)) << "a setting changed while the player waits on the server";
    ExpectEndWithinFiveSecondsSaved(player, window, kCloseKinds[0]);
  }

  TestDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::atomic<bool> asked{false};
  Clock::time_point askedAt;
  std::function<void(ServerConnection&, int)> serve;  // set before the player asks
  ScriptedServer server{[this](ServerConnection& c, int number) { serve(c, number); }};
};

// What the server trickles: junk, or for WMA the start of a real file, whose header its decoder
// reads whole before it can tell anything (junk it refuses at its first bytes).
struct Song {
  const char* label;
  const char* name;
  const char* type;
  const char* fixture;  // the file trickled, or none for junk
};
constexpr Song kSongs[] = {{"Mp3", "/song.mp3", "audio/mpeg", nullptr},
                           {"Ogg", "/song.ogg", "application/ogg", nullptr},
                           {"Wave", "/song.wav", "audio/x-wav", nullptr},
                           {"Wma", "/song.wma", "audio/x-ms-wma", "four.wma"}};

std::string Trickled(const Song& song) {
  if (!song.fixture) return std::string(2000, 'Z');
  std::ifstream file(std::string(MP3_FIXTURE_FOLDER) + "/" + song.fixture, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
void PrintTo(const Song& song, std::ostream* out) { *out << song.name; }

class TricklingStream : public Trickling, public ::testing::WithParamInterface<Song> {
 protected:
  TricklingStream() {
    serve = [this, body = Trickled(GetParam())](ServerConnection& c, int) {
      if (c.ReadHead().empty()) return;
      NoteAsked();
      // A file is served with its length, as a web server serves it.
      const std::string length = GetParam().fixture ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "";
      if (c.Send(std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + GetParam().type + "\r\n" + length + "\r\n"))
        c.SendSlowly(body, 200);
    };
  }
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
  PostSettingChange(window);
  EXPECT_EQ(AskUntil(window, kAutoResumeQuery, 1), 1) << "the posted command was taken";
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Logged("Cannot play")); }, [](LRESULT n) { return n > 0; }), 1)
      << "the junk entry failed as a bad entry does";
  // The bound, and what a sanitized player on a loaded machine may take beside it.
  EXPECT_LT(MsSince(asked), static_cast<long long>(kStreamOpenBoundMs) + 6000) << "within the open's bound";
  EXPECT_EQ(Logged("within " + std::to_string(kStreamOpenBoundMs / 1000) + " s"), 1) << "a line says why";
  EXPECT_EQ(AskUntil(window, 123, 1), 1) << "play moved on to the next entry";
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "which plays";
  EXPECT_EQ(player.Stop(), 0);
  ExpectSettingSaved();
}

TEST_P(TricklingStream, OneSigtermInTheMiddleOfTheOpenEndsThePlayerWithinFiveSecondsSaved) {
  SigtermInTheWaitEndsThePlayerSaved(server.Url(GetParam().name), 1000);
}

INSTANTIATE_TEST_SUITE_P(Urls, TricklingStream, ::testing::ValuesIn(kSongs),
                         [](const ::testing::TestParamInfo<Song>& info) { return std::string(info.param.label); });

// A list behind a URL: the player's open of the URL finds a list, not a song (the server holds
// that request), and the list is then downloaded, which the server trickles a comment at a time.
class TricklingPlaylist : public Trickling {
 protected:
  TricklingPlaylist() {
    serve = [this](ServerConnection& c, int number) {
      if (c.ReadHead().empty()) return;
      if (!c.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/x-mpegurl\r\n\r\n#EXTM3U\r\n")) return;
      if (number == 0) {
        c.HoldUntilClosed(30000);
        return;
      }
      NoteAsked();
      c.SendSlowly("#" + std::string(4000, ' '), 200);
    };
  }
};

TEST_F(TricklingPlaylist, TheDownloadGivesUpWithinItsBoundWhileTheWindowAnswers) {
  PlayerProcess player({server.Url("/list.m3u")});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const Clock::time_point asked = Asked();
  EXPECT_TRUE(AnswersWithinASecondFor(window, 2000)) << "the window answered within a second while the list downloaded";
  PostSettingChange(window);
  EXPECT_EQ(AskUntil(window, kAutoResumeQuery, 1), 1) << "the posted command was taken";
  const std::string why = "DownloadToFile: the server gave no whole playlist within " +
                          std::to_string(kStreamOpenBoundMs / 1000) + " s";
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(Logged(why)); }, [](LRESULT n) { return n > 0; }), 1)
      << "a line says why";
  EXPECT_LT(MsSince(asked), static_cast<long long>(kStreamOpenBoundMs) + 6000) << "within the bound";
  EXPECT_EQ(player.Stop(), 0);
  ExpectSettingSaved();
}

TEST_F(TricklingPlaylist, OneSigtermInTheMiddleOfTheDownloadEndsThePlayerWithinFiveSecondsSaved) {
  SigtermInTheWaitEndsThePlayerSaved(server.Url("/list.m3u"), 1000);
}

// A WMA URL whose first answer the player's own decoder cannot read goes to the Windows Media
// control, which first connects to the stream to learn its final URL; the server holds that
// connect, which may take up to the connect time.
class StalledWindowsMediaConnect : public Trickling {
 protected:
  StalledWindowsMediaConnect() {
    device.WriteProfile("[libraries]\nwmcore = present\nwmpocx = present\n");
    serve = [this](ServerConnection& c, int number) {
      if (c.ReadHead().empty()) return;
      if (number == 0) {
        const std::string body(512, 'Z');
        c.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/x-ms-wma\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body);
        return;
      }
      NoteAsked();
      c.HoldUntilClosed(60000);
    };
  }
};

TEST_F(StalledWindowsMediaConnect, TheWindowAnswersAndOneSigtermEndsThePlayerWithinFiveSecondsSaved) {
  SigtermInTheWaitEndsThePlayerSaved(server.Url("/clip.wma"), 2000);
}

}  // namespace
}  // namespace zb::testing
