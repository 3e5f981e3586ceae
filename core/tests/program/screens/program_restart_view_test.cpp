// The main view after a restart, as a user sees it in the built-in skin: the playlist is the card's
// Local Content, refilled by the scan after the skin shows; the title line, the tag lines and
// "n of m" show the kept entry exactly as they did before the player was closed, at 240x320 and at
// 480x640. The screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSongs = 17, kKept = 7;  // the eighth song is the one kept

// The built-in skin's lines in 240x320 points: the title, artist and album, and "n of m".
constexpr RECT kTitle{8, 30, 232, 50}, kTags{8, 52, 232, 84}, kIndex{10, 124, 166, 138};

class RestartView : public OnXDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    UseScreen(device, GetParam());
    fs::create_directories(shots);
    const fs::path music = device.card() / "Music", tone = music / "tone.wav";
    fs::create_directories(music);
    ASSERT_EQ(RunTool({"sox", "-n", "-r", "22050", "-c", "1", tone.string(), "synth", "2", "sine", "440"}).status, 0);
    for (int i = 1; i <= kSongs; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      ASSERT_EQ(RunTool({"lame", "--quiet", "-b", "32", "--tt", "Title " + n, "--ta", "Artist " + n, "--tl", "Album " + n,
                         tone.string(), (music / ("Song " + n + ".mp3")).string()})
                    .status,
                0);
    }
    fs::remove(tone);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const DWORD any = 0;
    RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&any), sizeof any);
    RegCloseKey(key);
  }

  RECT At(RECT r) const {
    const int k = GetParam().width / 240;
    return RECT{r.left * k, r.top * k, r.right * k, r.bottom * k};
  }
  // The screen once `shows` is true of it, kept for a person to look at.
  template <class Shows>
  zb::screen::Picture ShotShowing(const std::string& what, Shows shows) {
    return ScreenShowing((shots / (what + "-" + SizeName(GetParam()) + ".png")).string(), shows);
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "restart";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(RestartView, TheTitleTagLinesAndPositionShowTheKeptEntryAsBefore) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  zb::screen::Picture kept;
  {
    PlayerProcess player({});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PresenterWindow()) << "no window on the display";
    ASSERT_EQ(AskUntil(window, 125, kSongs), kSongs) << "the scan filled the playlist with the card's music";
    // The start's title line, with no entry current yet.
    const zb::screen::Picture first =
        ShotShowing("1-first-start", [this](const zb::screen::Picture& p) { return !NothingWrittenIn(p, At(kTitle)); });
    SendMessageW(window, 1428, static_cast<WPARAM>(kKept) << 16 | 124, 3);
    ASSERT_EQ(AskUntil(window, 123, kKept), kKept) << "the eighth song is current";
    // The eighth entry's title, artist and album, and "8 of 17", in place of the start's line.
    kept = ShotShowing("2-eighth-song-chosen", [&](const zb::screen::Picture& p) {
      return RegionDiffers(first, p, At(kTitle)) && RegionDiffers(first, p, At(kIndex)) &&
             RegionDiffers(first, p, At(kTags)) && !NothingWrittenIn(p, At(kTags));
    });
    EXPECT_TRUE(RegionDiffers(first, kept, At(kTitle))) << "the title line shows the chosen song";
    EXPECT_TRUE(RegionDiffers(first, kept, At(kIndex))) << "and its place in the list";
    EXPECT_EQ(player.Stop(), 0);
  }
  PlayerProcess again({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 125, kSongs), kSongs) << "the same list after a restart";
  EXPECT_EQ(AskUntil(window, 123, kKept), kKept) << "with the same entry current";
  // The view follows within a refresh or two of the list filling.
  const zb::screen::Picture restarted = ShotShowing("3-after-a-restart", [&](const zb::screen::Picture& p) {
    return !RegionDiffers(kept, p, At(kTitle)) && !RegionDiffers(kept, p, At(kTags)) && !RegionDiffers(kept, p, At(kIndex));
  });
  EXPECT_FALSE(RegionDiffers(kept, restarted, At(kTitle))) << "the title line shows the kept song";
  EXPECT_FALSE(RegionDiffers(kept, restarted, At(kTags))) << "its artist and album";
  EXPECT_FALSE(RegionDiffers(kept, restarted, At(kIndex))) << "and \"8 of 17\"";
  EXPECT_EQ(again.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, RestartView, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
