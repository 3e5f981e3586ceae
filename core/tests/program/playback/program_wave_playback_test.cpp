// The player program playing a WAVE file headless, as a real process: the built-in WAVE decoder
// takes the file named on the command line and the WAVE-file device receives its samples, byte
// for byte, since 16-bit stereo at 44.1 kHz needs no conversion.
#include <gtest/gtest.h>

#include <algorithm>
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

// A second of seeded 16-bit stereo noise at 44.1 kHz with a LIST chunk behind the data; the samples.
std::vector<char> WriteWave(const fs::path& file, unsigned seed = 29) {
  return WriteNoiseWave(file, 1, seed, std::string("LIST\x0C\0\0\0INFOINAM\4\0\0\0Tag", 24));
}

TEST(WavePlayback, AWaveFileOnTheCommandLinePlaysToItsEnd) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  const fs::path folder = fs::temp_directory_path() / ("zonbrel-wave-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path recording = folder / "out.wav";
  EnvScope audio{"ZONBREL_AUDIO", "wav:" + recording.string()};
  CreateDirectoryW(u"\\Music", nullptr);
  const std::vector<char> samples = WriteWave(device.Host("Music/song.wav"));

  PlayerProcess player({"\\Music\\song.wav"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  std::vector<fs::path> written;
  for (int waited = 0; waited < 30000; waited += 50) {
    written = Recordings(recording);
    if (!written.empty() && WaveData(written.front()).size() >= samples.size()) break;
    RealSleep(50);
  }
  EXPECT_EQ(AskUntil(window, 121, 0), 0) << "played to its end";
  EXPECT_EQ(player.Stop(), 0);
  written = Recordings(recording);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(WaveData(written.front()) == samples) << WaveData(written.front()).size() << " bytes recorded";
  fs::remove_all(folder);
}

// Each run of the player records into a file of its own: a second run with the same recording
// file, paced or not, leaves the first run's recording as it was and writes the next numbered one.
TEST(WavePlayback, ASecondRunKeepsTheFirstRunsRecording) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  const fs::path folder = fs::temp_directory_path() / ("zonbrel-wave-runs-" + std::to_string(getpid()));
  CreateDirectoryW(u"\\Music", nullptr);
  const std::vector<char> first = WriteWave(device.Host("Music/first.wav"), 31);
  const std::vector<char> second = WriteWave(device.Host("Music/second.wav"), 37);
  for (const char* kind : {"wav:", "pacedwav:"}) {
    SCOPED_TRACE(kind);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path recording = folder / "out.wav";
    EnvScope audio{"ZONBREL_AUDIO", kind + recording.string()};
    const struct {
      const char* song;
      const std::vector<char>* samples;
      const char* file;
    } runs[] = {{"\\Music\\first.wav", &first, "out.wav"}, {"\\Music\\second.wav", &second, "out-2.wav"}};
    for (const auto& run : runs) {
      PlayerProcess player({run.song});
      HWND window = WaitForShownWindow();
      ASSERT_NE(window, nullptr);
      for (int waited = 0; waited < 30000 && WaveData(folder / run.file).size() < run.samples->size(); waited += 50)
        RealSleep(50);
      EXPECT_EQ(AskUntil(window, 121, 0), 0) << run.song << " played to its end";
      EXPECT_EQ(player.Stop(), 0);
    }
    std::vector<fs::path> written = Recordings(recording);
    std::sort(written.begin(), written.end());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].filename(), "out-2.wav");
    EXPECT_EQ(written[1].filename(), "out.wav");
    EXPECT_TRUE(WaveData(written[1]) == first) << "the first run's recording is kept";
    EXPECT_TRUE(WaveData(written[0]) == second) << "the second run's is beside it";
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zb::testing
