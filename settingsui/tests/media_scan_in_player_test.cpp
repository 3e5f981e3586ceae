// "Perform Media Scan" in the real player, as a user runs it from the Library page: when the
// scan has passed over files for being small, the dialog says how many, below which size, and
// which setting does it, at 240x320 and at 480x640 (kept as PNG files to look at).
#include "options_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

struct Screen {
  const char* name;
  int width, height, dpi;
};

constexpr int kLibraryPage = 1, kAutoScan = 1029, kScan = 1044, kStatus = 1126;

class MediaScanInPlayer : public OptionsInPlayer, public ::testing::WithParamInterface<Screen> {
 protected:
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

std::u16string TextOf(HWND control) {
  WCHAR text[400] = {};
  GetWindowTextW(control, text, 400);
  return text;
}

TEST_P(MediaScanInPlayer, TheScanSaysHowManySmallFilesItPassedOverAndWhy) {
  const Screen& s = GetParam();
  UseScreen(s.width, s.height, s.dpi);
  fs::create_directories(device.card() / "Music");
  // Three songs of 20 s pass the smallest size (300 KB); two of a second each do not.
  ASSERT_TRUE(MakeMp3(device.card() / "Music" / "long 1.mp3", 20));
  ASSERT_TRUE(MakeMp3(device.card() / "Music" / "short 1.mp3", 1));
  for (const char* name : {"long 2.mp3", "long 3.mp3"}) fs::copy_file(device.card() / "Music" / "long 1.mp3", device.card() / "Music" / name);
  fs::copy_file(device.card() / "Music" / "short 1.mp3", device.card() / "Music" / "short 2.mp3");
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(AskUntil(window, 125, 3), 3) << "the scan at start-up listed the long songs";

  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND page = ShowPage(sheet, kLibraryPage);
  ASSERT_NE(page, nullptr);
  // "Perform Media Scan" is there once automatic scanning is off.
  TapWindow(GetDlgItem(page, kAutoScan));
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindowEnabled(GetDlgItem(page, kScan))); },
                      [](LRESULT on) { return on != 0; }),
            TRUE);
  TapWindow(GetDlgItem(page, kScan));
  HWND dialog = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(dialog = FindWindowW(nullptr, u"Update")); },
            [](LRESULT w) { return w != 0; });
  ASSERT_NE(dialog, nullptr) << "the scan dialog opened";
  std::u16string status;
  ReadUntil(
      [&] {
        status = TextOf(GetDlgItem(dialog, kStatus));
        return static_cast<LRESULT>(status.find(u"has been updated") != std::u16string::npos);
      },
      [](LRESULT done) { return done != 0; });
  RealSleep(500);  // the last tick painted
  Shot(std::string("scan-") + s.name);
  EXPECT_NE(status.find(u"The library has been updated."), std::u16string::npos);
  EXPECT_NE(status.find(u"2 files smaller than 300 KB were left out"), std::u16string::npos)
      << std::string(status.begin(), status.end());
  EXPECT_NE(status.find(u"\"Hide small files from Local Content\" (Advanced)"), std::u16string::npos) << "and why";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, MediaScanInPlayer,
                         ::testing::Values(Screen{"240x320", 240, 320, 96}, Screen{"480x640", 480, 640, 192}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return "Screen" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace zb::testing
