// The visualisation's sample feed in the player program, headless: a chained Ogg Vorbis file whose
// second link is mono at another rate (after a stereo first link) plays with the built-in
// spectrum on, so that the snapshot gathered from the last stereo block meets the first mono one.
// The player takes the change and plays both links to their end into the WAVE-file device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The channel count and the rate in a recording's header.
std::pair<int, int> FormatOf(const fs::path& wave) {
  const std::vector<BYTE> bytes = ReadBytes(wave);
  if (bytes.size() < 44) return {0, 0};
  return {bytes[22] | bytes[23] << 8, bytes[24] | bytes[25] << 8 | bytes[26] << 16 | bytes[27] << 24};
}

class VisFeed : public ::testing::Test {
 protected:
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  fs::path folder = fs::temp_directory_path() / ("zonbrel-vis-feed-" + std::to_string(getpid()));
  bool made = fs::create_directories(folder);
  fs::path recording = folder / "out.wav";
  EnvScope audio{"ZONBREL_AUDIO", "wav:" + recording.string()};
  void TearDown() override { fs::remove_all(folder); }
};

TEST_F(VisFeed, AChainedOggThatTurnsMonoPlaysToItsEndWithTheSpectrumOn) {
  CreateDirectoryW(u"\\Music", nullptr);
  fs::copy_file(fs::path(OGG_FIXTURE_FOLDER) / "chain_formats.ogg", device.Host("Music/chain.ogg"));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  const DWORD spectrum = 2, byRow = 0;
  RegSetValueExW(key, u"visMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&spectrum), sizeof spectrum);
  RegSetValueExW(key, u"visSpectrumMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&byRow), sizeof byRow);
  RegSetValueExW(key, u"PluginFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), sizeof(WCHAR));
  RegCloseKey(key);
  KeepClosableWhilePlaying();

  PlayerProcess player({"\\Music\\chain.ogg"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  // Both links written: the output opens again for the mono link, and the stream ends.
  std::vector<fs::path> written;
  for (int waited = 0; waited < 30000 && written.size() < 2; waited += 50) {
    written = Recordings(recording);
    RealSleep(50);
  }
  EXPECT_EQ(AskUntil(window, 121, 0), 0) << "played to its end";
  EXPECT_EQ(player.Wait(0), -1) << "the player still runs";
  EXPECT_EQ(player.Stop(), 0);
  written = Recordings(recording);
  // "out.wav" for the first link, "out-2.wav" for the second.
  std::sort(written.begin(), written.end(), [](const fs::path& a, const fs::path& b) {
    return a.stem().string().size() < b.stem().string().size();
  });
  ASSERT_EQ(written.size(), 2u) << "one recording per link";
  EXPECT_EQ(FormatOf(written[0]), (std::pair<int, int>{2, 44100}));
  EXPECT_EQ(FormatOf(written[1]), (std::pair<int, int>{1, 22050}));
}

}  // namespace
}  // namespace zb::testing
