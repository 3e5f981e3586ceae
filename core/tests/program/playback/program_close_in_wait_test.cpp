// The task list's close (WM_CLOSE, the close box's 0 and the program's Exit 1) sent while the
// player opens a song and waits with its window answering: for the last song's sound to play out
// before a song of another format, and for an HTTP MP3's first frame from a server that sends
// junk. The close waits for the open to end, and the player ends cleanly, as the sanitizers see it.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "player_process.h"
#include "product_device.h"
#include "scripted_server.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

constexpr WPARAM kCloses[] = {0, 1};

class CloseInWait : public ::testing::Test {
 protected:
  void SetUp() override {
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
  }
  // The close sent as the task list sends it; the player's exit status (-1 while it runs on).
  static int Close(PlayerProcess& player, HWND window, WPARAM kind) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_CLOSE, kind, 0, SMTO_NORMAL, kLoadedMachineMs, &ignored);
    return player.Wait(kLoadedMachineMs);
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
};

// Gapless on: the song in another format opens only once the last one's queued tail has played.
TEST_F(CloseInWait, TheCloseDuringTheLastSongsTailEndsThePlayerCleanly) {
  const FolderBesideDevice recordings(device, "recording");
  const DWORD on = 1;
  WriteSetting(u"gaplessPlayback", REG_DWORD, &on, sizeof on);
  WriteNoiseWave(device.Host("Music/first.wav"), 8, 41);
  WriteNoiseWave(device.Host("Music/second.wav"), 3, 43, "", 22050);
  std::ofstream(device.Host("Music/list.m3u"), std::ios::binary) << "\\Music\\first.wav\r\n\\Music\\second.wav\r\n";
  EnvScope audio{"ZONBREL_AUDIO", "pacedwav:" + (recordings.path() / "out.wav").string()};
  for (const WPARAM kind : kCloses) {
    SCOPED_TRACE("WM_CLOSE " + std::to_string(kind));
    PlayerProcess player({"\\Music\\list.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the first song plays";
    // The second song is the current one and does not play yet: its open waits for the tail.
    const LRESULT opening = ReadUntil(
        [&] { return SendMessageW(window, 1428, 123, 3) * 10 + SendMessageW(window, 1428, 121, 3); },
        [](LRESULT v) { return v == 10; });
    ASSERT_EQ(opening, 10) << "the second song opens";
    EXPECT_EQ(Close(player, window, kind), 0) << "the player ended cleanly";
  }
}

// The server answers at once and then sends junk a byte at a time: the first frame is searched for.
TEST_F(CloseInWait, TheCloseDuringAStreamsFirstFrameSearchEndsThePlayerCleanly) {
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  for (const WPARAM kind : kCloses) {
    SCOPED_TRACE("WM_CLOSE " + std::to_string(kind));
    std::atomic<int> junk{0};
    ScriptedServer server([&](ServerConnection& c, int) {
      if (c.ReadHead().empty() || !c.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n")) return;
      for (int n = 0; n < 2000 && c.SendSlowly("Z", 200); ++n) ++junk;
    });
    PlayerProcess player({server.Url("/junk.mp3")});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    // A second's junk into the search, well within its bound.
    ASSERT_GE(ReadUntil([&] { return static_cast<LRESULT>(junk.load()); }, [](LRESULT n) { return n >= 5; }), 5)
        << "the open began";
    EXPECT_EQ(SendMessageW(window, 1428, 121, 3), 0) << "still opening";
    EXPECT_EQ(Close(player, window, kind), 0) << "the player ended cleanly";
  }
}

}  // namespace
}  // namespace zb::testing
