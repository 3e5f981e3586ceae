// End to end under Xvfb: the player with gen_omnia in its folder and a library scanned from the
// card (songs with their covers), the browse window opened from the player's "Browse" soft key
// command, driven by keys from the home list to an album's songs through the albums with their
// thumbnails, and the search field. The screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

bool Reddish(uint32_t p) { return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90; }
bool Bluish(uint32_t p) { return ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 120 && (p & 0xFF) > 150; }

int Count(const zb::screen::Picture& p, bool (*test)(uint32_t)) {
  int n = 0;
  for (uint32_t pixel : p.pixels) n += test(pixel);
  return n;
}

class BrowseWindowOnDisplay : public BrowseOnDisplay {
 protected:
  void Prepare(int width, int height) {
    // A VGA device draws at twice the dpi of a QVGA one.
    if (width != 240)
      device.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[screen]\nwidth = " + std::to_string(width) +
                          "\nheight = " + std::to_string(height) + "\ndpi = " + std::to_string(96 * width / 240) + "\n");
    CreateDirectoryW(u"\\Program Files", nullptr);
    CreateDirectoryW(u"\\Program Files\\Zonbrel", nullptr);
    fs::create_directories(shots);
    fs::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"), fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(DEFAULT_PICTURE_FOLDER) / "small_album.jpg", device.ProgramFile("small_album.jpg"),
                  fs::copy_options::overwrite_existing);
    const fs::path card = device.card();
    Shell("ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=96x96 -frames:v 1 '" + (card / "red.jpg").string() + "'");
    Shell("ffmpeg -loglevel error -y -f lavfi -i color=c=blue:s=96x96 -frames:v 1 '" + (card / "blue.jpg").string() + "'");
    Shell("sox -n -r 8000 -c 1 -b 16 '" + (card / "tone.wav").string() + "' synth 0.4 sine 440");
    struct Song {
      const char *file, *title, *artist, *album, *cover;
    };
    const Song songs[] = {{"a1.mp3", "Morning", "Ruby Lane", "Red Album", "red.jpg"},
                          {"a2.mp3", "Evening", "Ruby Lane", "Red Album", "red.jpg"},
                          {"b1.mp3", "Harbour", "Deep Blue", "Blue Album", "blue.jpg"},
                          {"c1.mp3", "Plain", "Nobody", "Bare Album", nullptr}};
    for (const Song& s : songs) {
      int status = 0;
      Shell(std::string("lame --quiet -b 32 --id3v2-only --tt '") + s.title + "' --ta '" + s.artist + "' --tl '" +
                s.album + "' --tv 'TPE2=" + s.artist + "'" +
                (s.cover ? std::string(" --ti '") + (card / s.cover).string() + "'" : std::string()) + " '" +
                (card / "tone.wav").string() + "' '" + (card / s.file).string() + "'",
            &status);
      ASSERT_EQ(status, 0) << s.file;
    }
    fs::remove(card / "tone.wav");
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const DWORD any = 0;
    RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&any), sizeof any);
    RegCloseKey(key);
    KeepClosableWhilePlaying();
    int status = 0;
    const std::string out = Shell(std::string(ZBLIBRARY_PATH) + " scan", &status);
    ASSERT_EQ(status, 0) << out;
  }

  void KeysOneByOne(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      RunTool({"xdotool", "key", "--window", shownOn, key});
      RealSleep(150);
    }
  }

  // The screen once `shows` holds, as long as a loaded machine needs, kept as `name`.png.
  template <class Shows>
  zb::screen::Picture ShotWhen(const std::string& name, Shows shows) {
    return ScreenShowing((shots / (name + ".png")).string(), shows);
  }

  // Keys sent before a list shows its rows would find it empty: each step waits for them.
  void Walk(int width, int height) {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    Prepare(width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ASSERT_NO_FATAL_FAILURE(Start({"\\Storage Card\\c1.mp3"}));
    // Opened with the list button, as a user opens it.
    Tap(POINT{kListButton.x * width / 240, kListButton.y * width / 240});
    HWND box = AwaitWindow(u"Browse");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(ShowsRows(box)) << "the home list";
    ShotWhen("1-home-" + size, [&](const zb::screen::Picture& p) { return RowsIn(box, p) > 0; });
    // Down to "Album" (the fourth row), opened with Right: the albums with their covers.
    KeysOneByOne({"Down", "Down", "Down", "Right"});
    const auto albums = ShotWhen("2-albums-" + size, [](const zb::screen::Picture& p) {
      return Count(p, Reddish) > 200 && Count(p, Bluish) > 200;
    });
    EXPECT_GT(Count(albums, Reddish), 200) << "the red cover's thumbnail";
    EXPECT_GT(Count(albums, Bluish), 200) << "the blue cover's thumbnail";
    // The red album is the third row (Bare, Blue, Red).
    KeysOneByOne({"Down", "Down", "Right"});
    const auto songs = ShotWhen("3-songs-" + size, [&](const zb::screen::Picture& p) { return p.pixels != albums.pixels; });
    EXPECT_NE(songs.pixels, albums.pixels);
    // Back to the home list, where "Album" is selected again, then down to "Search": the search
    // field comes up under the list.
    KeysOneByOne({"Left", "Left"});
    ASSERT_TRUE(TitleBecomes(box, u"Browse")) << "the home list again, built with its title";
    KeysOneByOne({"Down", "Down", "Down", "Down", "Down", "Down", "Right"});
    HWND field = GetDlgItem(box, kSearchFieldId);
    for (const Deadline deadline; !deadline.Passed() && !IsWindowVisible(field);) RealSleep(50);
    ASSERT_TRUE(IsWindowVisible(field)) << "the search field";
    RunTool({"xdotool", "type", "--window", shownOn, "mo"});
    for (const Deadline deadline; !deadline.Passed() && WindowTitle(field) != u"mo";) RealSleep(50);
    ShotWhen("4-search-" + size, [](const zb::screen::Picture&) { return true; });
    EXPECT_EQ(player->Stop(), 0);
  }

  static constexpr int kSearchFieldId = 1006;
  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "browser";
};

TEST_F(BrowseWindowOnDisplay, FromTheHomeListToAnAlbumsSongsAndASearchAt240x320) { Walk(240, 320); }

TEST_F(BrowseWindowOnDisplay, FromTheHomeListToAnAlbumsSongsAndASearchAt480x640) { Walk(480, 640); }

}  // namespace
}  // namespace zb::testing
