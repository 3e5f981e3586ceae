// The player going from a song at 44.1 kHz to one at 22.05 kHz, as a real process whose sound
// device plays at a device's pace: the sound device opens again for the new format once the last
// song's tail has played, and the window answers other programs all the while.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// `seconds` of seeded 16-bit stereo noise at `rate` as a WAVE file.
void WriteNoise(const fs::path& file, int seconds, uint32_t rate) {
  std::mt19937 random(rate);
  std::vector<char> samples(static_cast<size_t>(rate) * 4 * static_cast<size_t>(seconds));
  for (char& c : samples) c = static_cast<char>(random() % 64);
  std::ofstream out(file, std::ios::binary);
  auto word = [&](uint32_t v, int bytes) { out.write(reinterpret_cast<const char*>(&v), bytes); };
  out.write("RIFF", 4);
  word(static_cast<uint32_t>(36 + samples.size()), 4);
  out.write("WAVEfmt ", 8);
  word(16, 4), word(1, 2), word(2, 2), word(rate, 4), word(rate * 4, 4), word(4, 2), word(16, 2);
  out.write("data", 4);
  word(static_cast<uint32_t>(samples.size()), 4);
  out.write(samples.data(), static_cast<std::streamsize>(samples.size()));
}

TEST(FormatChange, TheWindowAnswersWhileTheNextSongOpensInAnotherFormat) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  const FolderBesideDevice recordings(device, "recording");
  const fs::path& folder = recordings.path();
  KeepClosableWhilePlaying();
  CreateDirectoryW(u"\\Music", nullptr);
  WriteNoise(device.Host("Music/first.wav"), 8, 44100);
  WriteNoise(device.Host("Music/second.wav"), 3, 22050);
  std::ofstream(device.Host("Music/list.m3u"), std::ios::binary) << "\\Music\\first.wav\r\n\\Music\\second.wav\r\n";

  for (const DWORD gapless : {1u, 0u}) {
    SCOPED_TRACE(gapless ? "gapless on" : "gapless off");
    WriteSetting(u"gaplessPlayback", REG_DWORD, &gapless, sizeof gapless);
    fs::remove_all(folder);
    fs::create_directories(folder);
    EnvScope audio{"ZONBREL_AUDIO", "pacedwav:" + (folder / "out.wav").string()};

    PlayerProcess player({"\\Music\\list.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    // Asked over and over, as the Today item asks, until the second song plays: the longest an
    // answer took is how long the window went unanswered.
    using Clock = std::chrono::steady_clock;
    Clock::duration longest{};
    DWORD_PTR index = 0, playing = 0;
    for (const Deadline deadline; !(index == 1 && playing == 1) && !deadline.Passed(); RealSleep(20)) {
      const Clock::time_point asked = Clock::now();
      ASSERT_NE(SendMessageTimeoutW(window, 1428, 123, 3, SMTO_NORMAL, 20000, &index), 0);
      ASSERT_NE(SendMessageTimeoutW(window, 1428, 121, 3, SMTO_NORMAL, 20000, &playing), 0);
      longest = std::max(longest, Clock::now() - asked);
    }
    ASSERT_EQ(index, 1u) << "the second song is reached";
    ASSERT_EQ(playing, 1u);
    // The wait this guards against lasts the old song's whole queued tail (near 6 s); a sanitized
    // player on a loaded machine may take a moment or two to answer any message.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 4000)
        << "the window answered within 4 s while the songs changed";
    EXPECT_EQ(player.Stop(), 0);
  }
}

}  // namespace
}  // namespace zb::testing
