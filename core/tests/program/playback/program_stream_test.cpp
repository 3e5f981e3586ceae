// The player program given a URL: an MP3 served over HTTP by a scripted server on 127.0.0.1 plays
// into the WAVE-file device byte for byte as the decoder makes of the file, and an .m3u behind a
// URL expands into its entries, the first of which plays; a stream that stalls while it opens
// leaves the window answering, and a command sent meanwhile ends that open and is carried out; a
// list's download killed half way leaves nothing listed beside the program.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/text.h"
#include "player_process.h"
#include "product_device.h"
#include "scripted_server.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class StreamPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeMp3(folder / "song.mp3", 3));
    mp3 = ReadBytes(folder / "song.mp3");
    ASSERT_EQ(RunTool({ZBDECODE_PATH, (folder / "song.mp3").string(), reference.string()}).status, 0);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Starts the player with `url` and checks what the device got against the decoder's own file.
  void PlaysIntoTheWaveDevice(const std::string& url) {
    const std::vector<char> expected = WaveData(reference);
    ASSERT_GT(expected.size(), 500000u);
    PlayerProcess player({url});
    ASSERT_NE(WaitForShownWindow(), nullptr);
    std::vector<fs::path> written;
    for (int waited = 0; waited < 30000; waited += 50) {
      written = Recordings(recording);
      if (!written.empty() && WaveData(written.front()).size() >= expected.size()) break;
      RealSleep(50);
    }
    EXPECT_EQ(player.Stop(), 0);
    written = Recordings(recording);
    ASSERT_FALSE(written.empty()) << "nothing reached the sound device";
    EXPECT_TRUE(WaveData(written.front()) == expected) << "the whole stream, as the decoder made it of the file";
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  fs::path folder = fs::temp_directory_path() / ("zonbrel-stream-" + std::to_string(getpid()));
  bool made = fs::create_directories(folder);
  fs::path reference = folder / "reference.wav";
  fs::path recording = folder / "out.wav";
  EnvScope audio{"ZONBREL_AUDIO", "wav:" + recording.string()};
  std::string mp3;
};

std::string Ok(const std::string& type, const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

TEST_F(StreamPlayback, AUrlOnTheCommandLinePlaysIntoTheWaveDevice) {
  ScriptedServer server([&](ServerConnection& c, int) {
    c.ReadHead();
    c.Send(Ok("audio/mpeg", mp3));
  });
  PlaysIntoTheWaveDevice(server.Url("/song.mp3"));
}

// The list is fetched and its entries take the list's place in the playlist.
TEST_F(StreamPlayback, AnM3uBehindAUrlExpandsIntoItsEntries) {
  ScriptedServer server([&](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    server.Record(head);
    if (head.find("/list.m3u") != std::string::npos)
      c.Send(Ok("text/plain", "#EXTM3U\r\n#EXTINF:3,Loopback - Song\r\n" + server.Url("/song.mp3") + "\r\n" +
                                  server.Url("/other.mp3") + "\r\n"));
    else
      c.Send(Ok("audio/mpeg", mp3));
  });
  EnvScope silent{"ZONBREL_AUDIO", "null"};
  KeepClosableWhilePlaying();
  PlayerProcess player({server.Url("/list.m3u")});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 125, 2), 2) << "the list's two entries in its place";
  EXPECT_EQ(player.Stop(), 0);
  bool askedForList = false;
  const std::string host = "\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
  for (const std::string& request : server.Requests()) {
    askedForList |= request.rfind("GET /list.m3u ", 0) == 0;
    EXPECT_NE(request.find(host), std::string::npos) << "the server's port is named\n" << request;
  }
  EXPECT_TRUE(askedForList);
}

// The first entry of the fetched list plays, whole, into the sound device, whether the server
// calls the list text or gives it a playlist type of its own.
TEST_F(StreamPlayback, TheFirstEntryOfAnM3uBehindAUrlPlays) {
  for (const char* type : {"audio/x-mpegurl", "text/plain"}) {
    SCOPED_TRACE(type);
    ScriptedServer server([&](ServerConnection& c, int) {
      const std::string head = c.ReadHead();
      if (head.find("/list.m3u") != std::string::npos)
        c.Send(Ok(type, "#EXTM3U\r\n#EXTINF:3,Loopback - Song\r\n" + server.Url("/song.mp3") + "\r\n"));
      else
        c.Send(Ok("audio/mpeg", mp3));
    });
    PlaysIntoTheWaveDevice(server.Url("/list.m3u"));
    for (const fs::path& written : Recordings(recording)) fs::remove(written);
  }
}

// A server that takes the request and then says nothing: the stream's first frame is waited for
// off the interface's thread, so the window answers another program while the open goes on.
TEST_F(StreamPlayback, WhileAStalledStreamOpensTheWindowAnswers) {
  ScriptedServer server([&](ServerConnection& c, int) {
    server.Record(c.ReadHead());
    c.Hold(20000);
  });
  PlayerProcess player({server.Url("/stalled.mp3")});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(server.Requests().size()); }, [](LRESULT n) { return n > 0; }), 1)
      << "the open began";
  DWORD_PTR playing = 9;
  EXPECT_NE(SendMessageTimeoutW(window, 1428, 121, 3, SMTO_NORMAL, 2000, &playing), 0)
      << "the window answered within 2 s while the stream opened";
  EXPECT_EQ(playing, 0u) << "nothing plays yet";
  EXPECT_EQ(player.Stop(), 0);
}

// A list of a server that takes the request and says nothing, then a live stream. While the
// first entry's open waits for the silent server, another program sends a command as the Today
// item's buttons or an open would: it ends the open and is carried out at once, and the silent
// server is not asked again; a stop leaves the player stopped rather than moving on.
TEST_F(StreamPlayback, ACommandSentWhileAStreamOpensEndsTheOpenAndIsCarriedOut) {
  EnvScope silent{"ZONBREL_AUDIO", "null"};
  KeepClosableWhilePlaying();
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> sends;  // zbdev's arguments, "LIVE" for the live URL
    LRESULT count, index;                         // the playlist's count and the entry then current
    bool plays;                                   // whether that entry plays
  };
  const Case cases[] = {
      {"next, pressed and released", {{"send", "Zonbrel", "1428", "5", "5"}, {"send", "Zonbrel", "1428", "5", "6"}}, 2, 1, true},
      {"an open of the live stream", {{"copydata", "Zonbrel", "0", "LIVE"}}, 1, 0, true},
      {"stop, pressed and released", {{"send", "Zonbrel", "1428", "4", "1"}, {"send", "Zonbrel", "1428", "4", "2"}}, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedServer server([&](ServerConnection& connection, int) {
      const std::string head = connection.ReadHead();
      server.Record(head);
      if (head.find("/list.m3u") != std::string::npos) {
        connection.Send(Ok("audio/x-mpegurl",
                           "#EXTM3U\r\n" + server.Url("/silent.mp3") + "\r\n" + server.Url("/live.mp3") + "\r\n"));
      } else if (head.find("/live.mp3") != std::string::npos) {
        // No length: a live stream, the song over and over while the player takes it.
        connection.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
        for (int round = 0; round < 60 && !connection.Stopping() && connection.Send(mp3); ++round) {
        }
      } else {
        if (connection.HoldUntilClosed(30000)) server.Record("closed " + head);
      }
    });
    // The requests for `path`, or with `lead` "closed " the connections for it the player let go.
    auto asked = [&server](const char* path, const std::string& lead = "") {
      int n = 0;
      for (const std::string& request : server.Requests()) n += request.rfind(lead + "GET " + path + " ", 0) == 0;
      return n;
    };
    PlayerProcess player({server.Url("/list.m3u")});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(asked("/silent.mp3")); }, [](LRESULT n) { return n > 0; }), 1)
        << "the first entry's open began";
    // The user's moment: two seconds into the silent server's wait.
    RealSleep(2000);
    for (std::vector<std::string> args : c.sends) {
      for (std::string& a : args)
        if (a == "LIVE") a = server.Url("/live.mp3");
      args.insert(args.begin(), ZBDEV_PATH);
      const ToolRun sent = RunTool(args);
      EXPECT_EQ(sent.status, 0) << sent.out;
    }
    if (!c.plays) {
      // The open ended: the player let go of the silent server. A stop it had not heard would
      // leave the open to the server's time-out and then move on to the live stream.
      EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(asked("/silent.mp3", "closed ")); }, [](LRESULT n) { return n > 0; }), 1)
          << "the silent server's connection was let go";
      for (const Deadline deadline(5000); !deadline.Passed() && !asked("/live.mp3");) RealSleep(50);
      EXPECT_EQ(asked("/live.mp3"), 0) << "the player moved on after the stop";
    }
    const LRESULT want = (c.plays ? 100 : 0) + c.index * 10 + c.count;
    const LRESULT state = ReadUntil(
        [&] { return SendMessageW(window, 1428, 121, 3) * 100 + SendMessageW(window, 1428, 123, 3) * 10 + SendMessageW(window, 1428, 125, 3); },
        [&](LRESULT v) { return v == want; });
    EXPECT_EQ(state, want) << "playing (1), the entry (0-based) and the count";
    if (c.plays) {
      EXPECT_GE(asked("/live.mp3"), 1) << "the live stream was asked for";
    }
    EXPECT_EQ(asked("/silent.mp3"), 1) << "the silent server was not asked again";
    EXPECT_EQ(player.Stop(), 0);
  }
}

// A playlist behind a URL is downloaded into a scratch file beside the program. A player killed
// while the download waits on its server leaves nothing the Open dialog would list there, and the
// file goes once its player is gone.
TEST_F(StreamPlayback, AListsDownloadKilledHalfWayLeavesNothingListed) {
  EnvScope silent{"ZONBREL_AUDIO", "null"};
  // Without a length, neither read takes the body up again. The first request is the player's
  // open, which finds no audio and gives up within its bound; the second is the list's
  // download, trickled a comment so that it goes on waiting for the rest.
  ScriptedServer server([&](ServerConnection& connection, int number) {
    server.Record(connection.ReadHead());
    connection.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/x-mpegurl\r\n\r\n#EXTM3U\r\n");
    if (number == 0) connection.HoldUntilClosed(30000);
    else connection.SendSlowly("#" + std::string(4000, ' '), 100);
  });
  const fs::path scratch = device.ProgramFile("tmpplaylist[1].tmp");
  {
    PlayerProcess player({server.Url("/list.m3u")});
    ASSERT_NE(WaitForShownWindow(), nullptr);
    // The scratch file is there: the download waits on the server (its reads hand on what came
    // in pieces, so the file may still be empty).
    std::error_code absent;
    ASSERT_GE(ReadUntil([&] { return static_cast<LRESULT>(fs::file_size(scratch, absent) + 1) - 1; },
                        [](LRESULT bytes) { return bytes >= 0; }),
              0)
        << "the download began";
    player.Signal(SIGKILL);
    ASSERT_NE(player.Wait(kLoadedMachineMs), -1);
  }
  std::vector<std::u16string> listed;
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(u"\\Program Files\\Zonbrel\\*", &found);
  for (BOOL more = listing != INVALID_HANDLE_VALUE; more; more = FindNextFileW(listing, &found)) listed.push_back(found.cFileName);
  if (listing != INVALID_HANDLE_VALUE) FindClose(listing);
  for (const std::u16string& name : listed) EXPECT_EQ(name.find(u"tmpplaylist"), std::u16string::npos) << ToUtf8(name);
  EXPECT_FALSE(fs::exists(scratch)) << "the killed download's file is gone";
}

}  // namespace
}  // namespace zb::testing
