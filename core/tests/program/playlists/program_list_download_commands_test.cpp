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

TEST(ListDownloadCommands, AnEntryRemovedDuringTheDownloadLeavesTheOtherSongsListed) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  KeepClosableWhilePlaying();
  CreateDirectoryW(u"\\Music", nullptr);
  unsigned seed = 112;
  for (const char* name : {"a", "b", "c", "d"}) WriteNoiseWave(device.Host(std::string("Music/") + name + ".wav"), 2, seed++);
  std::atomic<bool> downloading{false}, release{false};
  ScriptedServer server([&](ServerConnection& c, int number) {
    if (c.ReadHead().empty()) return;
    if (!c.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/x-mpegurl\r\n\r\n#EXTM3U\r\n")) return;
    if (number == 0) {  // the open that finds a list, not a song
      c.HoldUntilClosed(30000);
      return;
    }
    downloading = true;
    for (const Deadline deadline(5000); !release && !deadline.Passed() && !c.Stopping();) c.Hold(20);
    c.Send("\\Music\\c.wav\r\n\\Music\\d.wav\r\n");
  });
  std::ofstream(device.Host("Music/list.m3u"), std::ios::binary)
      << server.Url("/list.m3u") << "\r\n\\Music\\a.wav\r\n\\Music\\b.wav\r\n";
  PlayerProcess player({"\\Music\\list.m3u"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(downloading.load()); }, [](LRESULT v) { return v != 0; }), 1)
      << "the list's download began";
  // Another program takes the list's own entry out of the playlist while it downloads.
  EXPECT_EQ(SendMessageW(window, 1428, MAKELONG(kRemoveEntryCommand, 0), 3), 1) << "the entry was removed";
  release = true;
  const std::string text = SavedPlaylistText(window, u"\\Music\\saved.m3u", device.Host("Music/saved.m3u"),
                                             [](const std::string& t) { return t.find("c.wav") != std::string::npos; });
  EXPECT_NE(text.find("a.wav"), std::string::npos) << "the first song stays listed:\n" << text;
  EXPECT_NE(text.find("b.wav"), std::string::npos) << "the second song stays listed:\n" << text;
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
