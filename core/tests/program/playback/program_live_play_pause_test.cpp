// A live station played, stopped and played again as a person does with the device's play/pause
// button: every new connection must bring the stream's data, however many came before, and the
// window takes taps between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gwes/input/input.h"
#include "player_process.h"
#include "product_device.h"
#include "scripted_server.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

constexpr int kRounds = 200;
constexpr size_t kMetaInterval = 8192;
constexpr POINT kPlayPause{120, 206};  // the built-in 240x320 skin's play/pause button
constexpr WORD kPlayPauseButton = 1, kPlayButton = 2;

// A metadata block of ICY's: its length in 16-byte units, then the text padded to them.
std::string TitleBlock(const std::string& title) {
  const std::string text = "StreamTitle='" + title + "';";
  const size_t units = (text.size() + 15) / 16;
  std::string block(1, static_cast<char>(units));
  block += text;
  block.append(units * 16 - text.size(), '\0');
  return block;
}

// A station: the song over and over with a new title in every metadata block, a burst for a new
// listener and then about twice the stream's rate, for as long as the listener stays.
void ServeStation(ServerConnection& c, const std::string& mp3) {
  if (!c.Send("ICY 200 OK\r\nicy-name: Loopback Radio\r\nicy-metaint: " + std::to_string(kMetaInterval) +
              "\r\nContent-Type: audio/mpeg\r\n\r\n"))
    return;
  size_t at = 0;
  for (int block = 0; !c.Stopping(); ++block) {
    std::string audio;
    while (audio.size() < kMetaInterval) {
      const size_t n = std::min(kMetaInterval - audio.size(), mp3.size() - at);
      audio.append(mp3, at, n);
      at = (at + n) % mp3.size();
    }
    if (!c.Send(audio + TitleBlock("Loopback - Song " + std::to_string(block)))) return;
    if (block >= 8) c.Hold(250);
  }
}

TEST(LivePlayPause, EachReopenedStreamPlaysAndTheWindowTakesTapsBetween) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  const FolderBesideDevice scratch(device, "live");
  ASSERT_TRUE(MakeMp3(scratch.path() / "song.mp3", 10));
  const std::string mp3 = [&] {
    const std::vector<char> bytes = FileBytes(scratch.path() / "song.mp3");
    return std::string(bytes.begin(), bytes.end());
  }();
  KeepClosableWhilePlaying();
  ScriptedServer server([&](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    if (head.empty()) return;
    server.Record(head);
    ServeStation(c, mp3);
  });
  PlayerProcess player({server.Url("/live")});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the station plays";

  std::mt19937 random(112);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Play/pause stops a stream that cannot pause its server; play follows within 0.2 s.
    PressButton(window, kPlayPauseButton);
    RealSleep(static_cast<int>(random() % 200));
    PressButton(window, kPlayButton);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the reopened station plays";
    ASSERT_EQ(AskUntil(window, 122, 0), 0) << "and is not paused";
    ASSERT_GE(ReadUntil([&] { return SendMessageW(window, 1428, 105, 3); }, [](LRESULT ms) { return ms >= 300; }), 300)
        << "its sound goes on";
    // Taps on the skin's play/pause pause it and play on: the window takes taps between rounds.
    for (const LRESULT paused : {1, 0}) {
      zb::input::Deliver({zb::input::Kind::StylusDown, kPlayPause.x, kPlayPause.y});
      zb::input::Deliver({zb::input::Kind::StylusUp, kPlayPause.x, kPlayPause.y});
      ASSERT_EQ(AskUntil(window, 122, paused), paused) << "a tap on play/pause";
    }
  }
  EXPECT_GE(static_cast<int>(server.Requests().size()), kRounds + 1) << "every round asked the station anew";
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
