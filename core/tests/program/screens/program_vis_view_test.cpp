// The player's built-in spectrum on a display, as a user sees it: with the classic skin (which has
// a small visualisation area) and the spectrum chosen, the bars stand where the tone lies (a low
// tone lights the leftmost bars, a high one a bar in the middle and not the leftmost) and move
// when the tone changes. The screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The classic skin's small visualisation area as the 240x320 screen shows it.
constexpr RECT kVisArea{21, 63, 87, 77};

// A pixel in one of the bar colours of the classic skin's VISCOLOR.TXT (entries 3 to 16: blue
// 60, red from 80 up); the background, the dots and the peak marks are not.
bool BarPixel(uint32_t p) {
  const int r = (p >> 16) & 0xFF, b = p & 0xFF;
  return r >= 80 && b >= 50 && b <= 70;
}

// Bar pixels of each tenth of the area, left to right.
std::vector<int> LitPerTenth(const zb::screen::Picture& p) {
  std::vector<int> lit(10, 0);
  const int w = kVisArea.right - kVisArea.left;
  for (int y = kVisArea.top; y < kVisArea.bottom && y < p.height; ++y)
    for (int x = kVisArea.left; x < kVisArea.right && x < p.width; ++x)
      if (BarPixel(p.pixels[static_cast<size_t>(y) * p.width + x])) ++lit[((x - kVisArea.left) * 10) / w];
  return lit;
}

bool AreaDiffers(const zb::screen::Picture& a, const zb::screen::Picture& b) {
  if (a.width != b.width || a.height != b.height) return true;
  for (int y = kVisArea.top; y < kVisArea.bottom; ++y)
    for (int x = kVisArea.left; x < kVisArea.right; ++x)
      if (a.pixels[static_cast<size_t>(y) * a.width + x] != b.pixels[static_cast<size_t>(y) * b.width + x]) return true;
  return false;
}

std::string Describe(const std::vector<int>& lit) {
  std::string s;
  for (int n : lit) s += std::to_string(n) + " ";
  return s;
}

class SpectrumOnDisplay : public OnXDisplay {
 protected:
  void SetUp() override {
    fs::create_directories(shots);
    fs::copy_file(CLASSIC_SKIN_PACKAGE, device.card() / "classic.wsz");
    ChooseSkin(u"\\Storage Card\\classic.wsz");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const struct {
      const WCHAR* name;
      DWORD value;
    } kSpectrum[] = {{u"visMode", 2}, {u"visSpectrumMode", 0}, {u"visOscilloMode", 0}, {u"visSpeed", 10}};
    for (const auto& v : kSpectrum)
      RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value), sizeof v.value);
    RegCloseKey(key);
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
    fs::copy_file(fs::path(MP3_FIXTURE_FOLDER) / "tones.mp3", device.Host("Music/tones.mp3"));
  }

  // The first screen from `fromMs` into the playing item that `shows` what is wanted, looked at
  // again while the item is still before `untilMs`: on a loaded machine a frame can be painted
  // late, so the first picture may still show the sound before.
  template <typename Shows>
  zb::screen::Picture ShotWhen(HWND window, LRESULT fromMs, LRESULT untilMs, const std::string& name, Shows shows) {
    auto position = [window] { return SendMessageW(window, 1428, 105, 3); };
    ReadUntil(position, [fromMs](LRESULT v) { return v >= fromMs; });
    zb::screen::Picture p = DeviceScreen();
    for (int tries = 0; tries < 100 && !shows(p); ++tries) {
      const LRESULT at = position();
      if (at < fromMs || at > untilMs) break;
      Sleep(20);
      p = DeviceScreen();
    }
    zb::screen::WritePng(p, shots / (name + ".png"));
    return p;
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "vis";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(SpectrumOnDisplay, TheBarsShowWhereTheToneLiesAndMoveWhenItChanges) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  // 440 Hz for 2.5 s, then 5 kHz.
  PlayerProcess player({"\\Music\\tones.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";

  const zb::screen::Picture low =
      ShotWhen(window, 1800, 2300, "1-low-tone", [](const zb::screen::Picture& p) { return LitPerTenth(p)[0] > 0; });
  const zb::screen::Picture high = ShotWhen(window, 2800, 4600, "2-high-tone-a-second-later",
                                            [](const zb::screen::Picture& p) { return LitPerTenth(p)[5] > 0; });
  EXPECT_TRUE(AreaDiffers(low, high)) << "the spectrum moves with the music";

  const std::vector<int> lowLit = LitPerTenth(low);
  EXPECT_GT(lowLit[0], 0) << "440 Hz lights the leftmost bar: " << Describe(lowLit);
  for (int j = 5; j < 10; ++j) EXPECT_LT(lowLit[j], lowLit[0]) << "bar " << j << " stays lower: " << Describe(lowLit);

  // 5 kHz lies in bar 5 (bins 25 to 35 of the 256-point transform at 44.1 kHz).
  const std::vector<int> highLit = LitPerTenth(high);
  EXPECT_GT(highLit[5], 0) << "5 kHz lights the middle bar: " << Describe(highLit);
  EXPECT_GT(highLit[5], highLit[0]) << "and the leftmost bar less: " << Describe(highLit);
  EXPECT_GT(highLit[5], highLit[9]) << "and the rightmost bar less: " << Describe(highLit);
  EXPECT_EQ(player.Stop(), 0);
}

// The album-art view (mode 3) of a playing song: the default music picture, shrunk to the area's
// height and centred in it.
TEST_F(SpectrumOnDisplay, TheAlbumArtViewShowsTheMusicPictureCentredInTheArea) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  const DWORD albumArt = 3;
  RegSetValueExW(key, u"visMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&albumArt), sizeof albumArt);
  RegCloseKey(key);
  fs::copy_file(fs::path(DEFAULT_PICTURE_FOLDER) / "small_album.jpg", device.ProgramFile("small_album.jpg"));
  PlayerProcess player({"\\Music\\tones.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  // 14 rows high: a 14x14 picture at columns 47..60, its background a dark blue.
  auto darkBlue = [](uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r < 64 && g < 80 && b > 100;
  };
  // The picture drawn: its background shows at its sides.
  const zb::screen::Picture p = ShotWhen(window, 1500, std::numeric_limits<LRESULT>::max(), "3-album-art",
                                         [&](const zb::screen::Picture& s) {
                                           return s.height > kVisArea.bottom && darkBlue(At(s, 48, 64)) && darkBlue(At(s, 59, 64));
                                         });
  ASSERT_GT(p.height, kVisArea.bottom);
  auto at = [&p](int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; };
  EXPECT_TRUE(darkBlue(at(48, 64))) << std::hex << at(48, 64);
  EXPECT_TRUE(darkBlue(at(59, 64))) << std::hex << at(59, 64);
  EXPECT_FALSE(darkBlue(at(44, 70))) << "left of the picture: " << std::hex << at(44, 70);
  EXPECT_FALSE(darkBlue(at(63, 70))) << "right of the picture: " << std::hex << at(63, 70);
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
