// Browse > Playlists in the running player lists the playlist files on the device (an M3U in a
// folder of the card and a PLS at its top, after the three rows of its own) by their names,
// whether or not the player scans for media by itself, and with the library's default smallest
// media size as with every size: songs of a real size and playlists far smaller than them, at a
// new device's first start, its playlist the device's own music, on a card only the player's own
// scan read or zblibrary's scan as well, at 240x320 and 480x640 (the screens kept). Opening one
// shows its entries, and opening an entry plays the file from there.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

struct ScanSetting {
  const char* name;
  DWORD disableLocalContent;
  bool zblibraryScan;  // the card scanned by zblibrary before the player starts
  bool defaultSizes;   // "minimumSizeAudioFile" as a new device has it, and songs above it
  bool firstStart;     // started with no file, as a new device starts: its playlist is its music
  ScreenSize screen;
};

class BrowsePlaylistsInPlayer : public BrowseOnDisplay, public ::testing::WithParamInterface<ScanSetting> {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    const fs::path card = device.card();
    fs::create_directories(card / "Music");
    fs::create_directories(card / "Mixes");
    if (GetParam().screen.width != 240) UseScreen(device, GetParam().screen);
    // 20 s at 128 kbit/s is past the 307200 bytes a song needs by default.
    const uint32_t seconds = GetParam().defaultSizes ? 20 : 1;
    if (GetParam().defaultSizes) {
      HKEY key = nullptr;
      ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key), ERROR_SUCCESS);
      RegDeleteValueW(key, u"minimumSizeAudioFile");
      RegCloseKey(key);
    }
    ASSERT_TRUE(MakeTaggedMp3(card / "Music" / "a1.mp3", seconds, "Morning", "Ruby Lane", "1"));
    ASSERT_TRUE(MakeTaggedMp3(card / "Music" / "a2.mp3", seconds, "Evening", "Ruby Lane", "2"));
    if (GetParam().defaultSizes) {
      ASSERT_GT(fs::file_size(card / "Music" / "a1.mp3"), 307200u);
    }
    std::ofstream(card / "Mixes" / "road.m3u", std::ios::binary)
        << "#EXTM3U\r\n\\Storage Card\\Music\\a1.mp3\r\n\\Storage Card\\Music\\a2.mp3\r\n";
    std::ofstream(card / "calm.pls", std::ios::binary)
        << "[playlist]\r\nFile1=\\Storage Card\\Music\\a2.mp3\r\nFile2=\\Storage Card\\Music\\a1.mp3\r\n"
           "File3=\\Storage Card\\Music\\a2.mp3\r\nNumberOfEntries=3\r\nVersion=2\r\n";
    const DWORD disable = GetParam().disableLocalContent;
    WriteSetting(u"disableLocalContent", REG_DWORD, &disable, sizeof disable);
    if (GetParam().zblibraryScan) ScanCard();
  }

  // A point of the built-in skin's 240x320 layout on the test's screen.
  POINT On(POINT p) const { return POINT{p.x * GetParam().screen.width / 240, p.y * GetParam().screen.width / 240}; }
  std::string ShotName(const char* what) const {
    return std::string(SCREENSHOT_FOLDER) + "/browse/playlists-" + GetParam().name + "-" + what + ".png";
  }

  // Browse's Playlists once it lists `rows` rows or more; null when it never did. The player
  // finds the files as it starts: until it has, the user goes back and looks again.
  HWND OpenPlaylists(int rows) {
    Tap(On(kListButton));
    HWND box = AwaitWindow(u"Browse");
    if (!box || !ShowsRows(box)) return nullptr;
    Keys({"Up", "Up", "Up", "Up", "Right"});  // round to "Now Playing", then up to "Playlists"
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!TitleBecomes(box, u"Playlists")) return nullptr;
      // The page slides in first.
      for (int look = 0; look < 10; ++look)
        if (RowsShown(box) >= rows) return box;
      Keys({"Left"});
      if (!TitleBecomes(box, u"Browse")) return nullptr;
      Keys({"Right"});
    }
    return nullptr;
  }
};

TEST_P(BrowsePlaylistsInPlayer, ListsThePlaylistFilesOfTheDeviceAndPlaysOneFromItsEntry) {
  if (GetParam().firstStart) {
    Start({});
  } else {
    Start({"\\Storage Card\\Music\\a1.mp3"});
    ASSERT_EQ(AskUntil(window, 125, 1), 1);
  }
  // "New Playlist", "Save Current Playlist..." (not while the playlist is the device's music),
  // "Organize Playlists" and the two files.
  HWND box = OpenPlaylists(GetParam().firstStart ? 4 : 5);
  ASSERT_NE(box, nullptr);
  fs::create_directories(fs::path(SCREENSHOT_FOLDER) / "browse");
  KeepScreen(ShotName("list"));
  // By name, each without its extension: "calm" (the PLS), then "road" (the M3U) last. Up on the
  // first row goes round to the last.
  Keys({"Up", "Right"});
  ASSERT_TRUE(TitleBecomes(box, u"road")) << "opened instead: " << Utf8(WindowTitle(box));
  KeepScreen(ShotName("road"));
  Keys({"Left"});
  ASSERT_TRUE(TitleBecomes(box, u"Playlists"));
  Keys({"Up", "Right"});
  ASSERT_TRUE(TitleBecomes(box, u"calm")) << "opened instead: " << Utf8(WindowTitle(box));
  // The file's first entry is selected; opening it plays the file from there.
  Keys({"Right"});
  ASSERT_TRUE(Gone(box));
  EXPECT_EQ(AskUntil(window, 125, 3), 3) << "the PLS's three entries are the playlist";
  EXPECT_EQ(SendMessageW(window, 1428, 123, 3), 0) << "from its first entry";
  EXPECT_EQ(player->Stop(), 0);
}

// A list whose name holds characters the device's names refuse ("Riff*Raff.m3u" on the card, which
// the device holds with a stand-in for "*") is listed and opened under the name its user gave it.
TEST_P(BrowsePlaylistsInPlayer, ListsAListByTheNameItsUserWroteIt) {
  std::ofstream(device.card() / "Mixes" / "Riff*Raff.m3u", std::ios::binary) << "#EXTM3U\r\n\\Storage Card\\Music\\a2.mp3\r\n";
  Start({"\\Storage Card\\Music\\a1.mp3"});
  ASSERT_EQ(AskUntil(window, 125, 1), 1);
  // The three rows of its own and the three files, each opened in turn from the last up.
  HWND box = OpenPlaylists(6);
  ASSERT_NE(box, nullptr);
  std::vector<std::string> opened;
  for (int file = 0; file < 3; ++file) {
    Keys({"Up", "Right"});
    ReadUntil([&] { return static_cast<LRESULT>(WindowTitle(box) != u"Playlists"); }, [](LRESULT v) { return v != 0; });
    opened.push_back(Utf8(WindowTitle(box)));
    Keys({"Left"});
    ASSERT_TRUE(TitleBecomes(box, u"Playlists"));
    StillPicture();  // the page has slid back in, to take the next key
  }
  const std::vector<std::string> inOrder = opened;
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"Riff*Raff", "calm", "road"})) << ::testing::PrintToString(inOrder);
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scanning, BrowsePlaylistsInPlayer,
                         ::testing::Values(ScanSetting{"AutomaticScanOn", 0, true, false, false, {240, 320}},
                                           ScanSetting{"AutomaticScanOff", 1, true, false, false, {240, 320}},
                                           ScanSetting{"FirstStartAtDefaultSizes", 0, false, true, true, {240, 320}},
                                           ScanSetting{"FirstStartAfterZblibraryScan480x640", 0, true, true, true, {480, 640}}),
                         [](const ::testing::TestParamInfo<ScanSetting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
