// End to end under Xvfb: the player with gen_omnia in its folder plays the tagged MP3 with the
// album-art view on, and the view's area shows the cover; a file without art still shows the
// default picture. The screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <fstream>

#include "artwork_fixture.h"
#include "device_screen.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The classic skin's small visualisation area on the 240x320 screen.
constexpr RECT kVisArea{21, 63, 87, 77};

bool CoverRed(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > 150 && g < 90 && b < 90;
}
bool FolderCyan(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r < 90 && g > 150 && b > 150;
}
bool DefaultBlue(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r < 64 && g < 80 && b > 100;
}

int Count(const zb::screen::Picture& p, const RECT& in, bool (*test)(uint32_t)) {
  int n = 0;
  for (int y = in.top; y < in.bottom && y < p.height; ++y)
    for (int x = in.left; x < in.right && x < p.width; ++x) n += test(p.pixels[static_cast<size_t>(y) * p.width + x]);
  return n;
}

class AlbumArtOnDisplay : public OnXDisplay {
 protected:
  void Prepare(int width, int height) {
    if (width != 240)
      device.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[screen]\nwidth = " + std::to_string(width) +
                          "\nheight = " + std::to_string(height) + "\n");
    CreateDirectoryW(u"\\Program Files", nullptr);
    CreateDirectoryW(u"\\Program Files\\Zonbrel", nullptr);
    fs::create_directories(shots);
    fs::copy_file(CLASSIC_SKIN_PACKAGE, device.card() / "classic.wsz", fs::copy_options::overwrite_existing);
    fs::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"), fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(DEFAULT_PICTURE_FOLDER) / "small_album.jpg", device.ProgramFile("small_album.jpg"),
                  fs::copy_options::overwrite_existing);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    WCHAR name[64];
    wsprintfW(name, u"skin.%d.%d", width, height);
    const std::u16string chosen = u"\\Storage Card\\classic.wsz";
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(chosen.c_str()),
                   static_cast<DWORD>((chosen.size() + 1) * sizeof(WCHAR)));
    const DWORD albumArt = 3;
    RegSetValueExW(key, u"visMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&albumArt), sizeof albumArt);
    RegCloseKey(key);
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
    PutFixture("tagged.mp3", device, "Music/tagged.mp3");
    PutFixture("plain.mp3", device, "Music/plain.mp3");
  }

  // The started player playing its song again and again: the song lasts six seconds, and on a
  // loaded machine the cover can take longer than that to show.
  void PlayOnRepeat() {
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    SendMessageW(window, 1428, MAKELONG(107, 1), 3);
    ASSERT_EQ(AskUntil(window, 106, 1), 1) << "repeat on";
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  }

  // The screen once `shows` holds, looked at for up to twenty seconds of playing (the cover is
  // decoded on the side, slowly on a loaded machine), kept as `name`.png.
  template <class Shows>
  zb::screen::Picture ShotWhen(const std::string& name, Shows shows) {
    zb::screen::Picture p = DeviceScreen();
    for (int tries = 0; tries < 1000 && !shows(p); ++tries) {
      RealSleep(20);
      p = DeviceScreen();
    }
    zb::screen::WritePng(p, shots / (name + ".png"));
    return p;
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "artwork";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(AlbumArtOnDisplay, TheTaggedSongShowsItsCoverAndAPlainOneTheDefaultPicture) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  Prepare(240, 320);
  {
    PlayerProcess player({"\\Music\\tagged.mp3"});
    ASSERT_NO_FATAL_FAILURE(PlayOnRepeat());
    const auto p = ShotWhen("1-cover-240x320", [](const zb::screen::Picture& p) { return Count(p, kVisArea, CoverRed) > 100; });
    // The 120 x 90 cover fitted to the area's height, centred, its top-left quarter white.
    EXPECT_GT(Count(p, kVisArea, CoverRed), 100) << "the cover fills its place in the area";
    EXPECT_EQ(Count(p, kVisArea, DefaultBlue), 0) << "not the default picture";
    EXPECT_EQ(player.Stop(), 0);
  }
  {
    PlayerProcess player({"\\Music\\plain.mp3"});
    ASSERT_NO_FATAL_FAILURE(PlayOnRepeat());
    const auto p = ShotWhen("2-default-240x320", [](const zb::screen::Picture& p) { return Count(p, kVisArea, DefaultBlue) > 50; });
    EXPECT_GT(Count(p, kVisArea, DefaultBlue), 50) << "the default music picture";
    EXPECT_EQ(Count(p, kVisArea, CoverRed), 0);
    EXPECT_EQ(player.Stop(), 0);
  }
}

// A playlist written on another system names its songs with "/" between folders: the song it
// plays shows the folder's picture beside it all the same.
TEST_F(AlbumArtOnDisplay, ASongAPlaylistNamesWithSlashesShowsItsFolderPicture) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  Prepare(240, 320);
  PutFixture("plain.mp3", device, "Music/Bare Album/plain.mp3");
  PutFixture("Folder.jpg", device, "Music/Bare Album/Folder.jpg");
  std::ofstream(device.Host("Music/evening.m3u"), std::ios::binary) << "#EXTM3U\nBare Album/plain.mp3\n";
  PlayerProcess player({"\\Music\\evening.m3u"});
  ASSERT_NO_FATAL_FAILURE(PlayOnRepeat());
  const auto p = ShotWhen("4-folder-picture-240x320", [](const zb::screen::Picture& p) { return Count(p, kVisArea, FolderCyan) > 50; });
  EXPECT_GT(Count(p, kVisArea, FolderCyan), 50) << "the folder's picture";
  EXPECT_EQ(Count(p, kVisArea, DefaultBlue), 0) << "not the default picture";
  EXPECT_EQ(player.Stop(), 0);
}

TEST_F(AlbumArtOnDisplay, TheCoverShowsOnTheLargeScreenToo) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  Prepare(480, 640);
  PlayerProcess player({"\\Music\\tagged.mp3"});
  ASSERT_NO_FATAL_FAILURE(PlayOnRepeat());
  const RECT all{0, 0, 480, 640};
  const auto p = ShotWhen("3-cover-480x640", [&](const zb::screen::Picture& p) { return Count(p, all, CoverRed) > 100; });
  EXPECT_EQ(p.width, 480);
  EXPECT_GT(Count(p, all, CoverRed), 100);
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
