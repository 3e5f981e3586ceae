// Browse > Playlists in the running player lists the playlist files on the device (an M3U in a
// folder of the card and a PLS at its top, after the three rows of its own), whether or not the
// player scans for media by itself; opening one shows its entries, and opening an entry plays the
// file from there.
#include <fstream>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

struct ScanSetting {
  const char* name;
  DWORD disableLocalContent;
};

class BrowsePlaylistsInPlayer : public BrowseOnDisplay, public ::testing::WithParamInterface<ScanSetting> {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    const fs::path card = device.card();
    fs::create_directories(card / "Music");
    fs::create_directories(card / "Mixes");
    ASSERT_TRUE(MakeTaggedMp3(card / "Music" / "a1.mp3", 1, "Morning", "Ruby Lane", "1"));
    ASSERT_TRUE(MakeTaggedMp3(card / "Music" / "a2.mp3", 1, "Evening", "Ruby Lane", "2"));
    std::ofstream(card / "Mixes" / "road.m3u", std::ios::binary)
        << "#EXTM3U\r\n\\Storage Card\\Music\\a1.mp3\r\n\\Storage Card\\Music\\a2.mp3\r\n";
    std::ofstream(card / "calm.pls", std::ios::binary)
        << "[playlist]\r\nFile1=\\Storage Card\\Music\\a2.mp3\r\nFile2=\\Storage Card\\Music\\a1.mp3\r\n"
           "File3=\\Storage Card\\Music\\a2.mp3\r\nNumberOfEntries=3\r\nVersion=2\r\n";
    const DWORD disable = GetParam().disableLocalContent;
    WriteSetting(u"disableLocalContent", REG_DWORD, &disable, sizeof disable);
    ScanCard();
  }

  // Browse's Playlists once it lists `rows` rows or more; null when it never did. The player
  // finds the files as it starts: until it has, the user goes back and looks again.
  HWND OpenPlaylists(int rows) {
    HWND box = OpenBrowse();
    if (!box) return nullptr;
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
  Start({"\\Storage Card\\Music\\a1.mp3"});
  ASSERT_EQ(AskUntil(window, 125, 1), 1);
  // "New Playlist", "Save Current Playlist...", "Organize Playlists" and the two files.
  HWND box = OpenPlaylists(5);
  ASSERT_NE(box, nullptr);
  // By name, each without its extension: "calm" (the PLS), then "road" (the M3U) last. Up on the
  // first row goes round to the last.
  Keys({"Up", "Right"});
  ASSERT_TRUE(TitleBecomes(box, u"road")) << "opened instead: " << Utf8(WindowTitle(box));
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

INSTANTIATE_TEST_SUITE_P(Scanning, BrowsePlaylistsInPlayer,
                         ::testing::Values(ScanSetting{"AutomaticScanOn", 0}, ScanSetting{"AutomaticScanOff", 1}),
                         [](const ::testing::TestParamInfo<ScanSetting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
