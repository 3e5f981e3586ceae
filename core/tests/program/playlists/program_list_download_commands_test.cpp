// A playlist behind a URL is downloaded while the window answers other programs, so a command
// another program sends then runs before the download ends. The list's entries take the place of
// the entry that named it once they come: a command that changed the playlist meanwhile must not
// make them take the place of another entry, nor lose the user's songs.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "player_process.h"
#include "product_device.h"
#include "scripted_server.h"
#include "testing/deadline.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

constexpr WORD kRemoveEntryCommand = 130;
constexpr WORD kPlayKey = 2, kNextKey = 5;
constexpr LPARAM kKeyDown = 5, kKeyUp = 6, kRemote = 3;  // keys as a plug-in hands them on

struct Send {
  WPARAM command;
  LPARAM source;
};

struct DownloadCase {
  const char* what;
  Send sends[2];       // a zero command ends the list
  LRESULT answer;      // what the first send answers
  LRESULT index;       // the entry that then plays (0-based), in [c, d, a, b] or [a, b, c, d]
};

// The local list is [the list's URL, a, b]; its URL gives [c, d]; the user's songs stay listed
// whatever came during the download, and one play follows it, of the entry the command chose.
TEST(ListDownloadCommands, AnEntryRemovedDuringTheDownloadLeavesTheOtherSongsListed) {
  const DownloadCase cases[] = {
      {"the list's own entry removed by another program: its entries are appended, the next song plays",
       {{MAKELONG(kRemoveEntryCommand, 0), kRemote}}, 1, 0},
      {"next, pressed and released: the song after the list's entry plays once the list is in",
       {{kNextKey, kKeyDown}, {kNextKey, kKeyUp}}, 0, 2},
      {"play: the list's first entry plays, once", {{kPlayKey, kKeyDown}, {kPlayKey, kKeyUp}}, 0, 0},
  };
  for (const DownloadCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProductDevice device;
    EnvScope display{"ZONBREL_DISPLAY", "none"};
    EnvScope audio{"ZONBREL_AUDIO", "null"};
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
    unsigned seed = 112;
    for (const char* name : {"a", "b", "c", "d"}) WriteNoiseWave(device.Host(std::string("Music/") + name + ".wav"), 2, seed++);
    std::atomic<bool> downloading{false}, release{false};
    ScriptedServer server([&](ServerConnection& connection, int number) {
      if (connection.ReadHead().empty()) return;
      if (!connection.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/x-mpegurl\r\n\r\n#EXTM3U\r\n")) return;
      if (number == 0) {  // the open that finds a list, not a song
        connection.HoldUntilClosed(30000);
        return;
      }
      downloading = true;
      for (const Deadline deadline(5000); !release && !deadline.Passed() && !connection.Stopping();) connection.Hold(20);
      connection.Send("\\Music\\c.wav\r\n\\Music\\d.wav\r\n");
    });
    std::ofstream(device.Host("Music/list.m3u"), std::ios::binary)
        << server.Url("/list.m3u") << "\r\n\\Music\\a.wav\r\n\\Music\\b.wav\r\n";
    PlayerProcess player({"\\Music\\list.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(downloading.load()); }, [](LRESULT v) { return v != 0; }), 1)
        << "the list's download began";
    EXPECT_EQ(SendMessageW(window, 1428, c.sends[0].command, c.sends[0].source), c.answer) << "the command's answer";
    for (const Send& send : c.sends) {
      if (&send != &c.sends[0] && send.command) SendMessageW(window, 1428, send.command, send.source);
    }
    release = true;
    const std::string text = SavedPlaylistText(window, u"\\Music\\saved.m3u", device.Host("Music/saved.m3u"),
                                               [](const std::string& t) { return t.find("c.wav") != std::string::npos; });
    for (const char* song : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
      const size_t at = text.find(song);
      EXPECT_NE(at, std::string::npos) << song << " is listed:\n" << text;
      EXPECT_EQ(text.find(song, at + 1), std::string::npos) << song << " is listed once:\n" << text;
    }
    const LRESULT state = ReadUntil(
        [&] { return SendMessageW(window, 1428, 121, kRemote) * 100 + SendMessageW(window, 1428, 123, kRemote) * 10 + SendMessageW(window, 1428, 125, kRemote); },
        [&](LRESULT v) { return v == 100 + c.index * 10 + 4; });
    EXPECT_EQ(state, 100 + c.index * 10 + 4) << "playing (1), the entry (0-based) and the count";
    EXPECT_EQ(player.Stop(), 0);
  }
}

}  // namespace
}  // namespace zb::testing
