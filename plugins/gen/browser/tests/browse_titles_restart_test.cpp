// Songs played from Browse are the playlist's entries under the titles their tags give, not under
// their file names (the library's display title of a file), also the entries that never played:
// the list kept across a restart holds those titles, and a list saved from the running player
// writes them. Songs of a real size, tagged in ID3v2 alone, with names outside ASCII as
// a user's card holds them, in the library at its default sizes.
#include <fstream>
#include <string>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class BrowseTitlesAcrossRestart : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    CreateDirectoryW(u"\\My Documents", nullptr);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key), ERROR_SUCCESS);
    RegDeleteValueW(key, u"minimumSizeAudioFile");
    RegCloseKey(key);
    const fs::path music = device.card() / "Música";
    fs::create_directories(music);
    // 20 s at 128 kbit/s is past the 307200 bytes a song needs by default.
    ASSERT_TRUE(MakeTaggedMp3(music / "03 - Añoranza.mp3", 20, "Añoranza", "Los Ñandúes", "3"));
    ASSERT_TRUE(MakeTaggedMp3(music / "04 - 夜の歌.mp3", 20, "夜の歌", "山田", "4"));
    ASSERT_GT(fs::file_size(music / "03 - Añoranza.mp3"), 307200u);
    // Both in the library before Browse lists All Music, as after an ended scan.
    ScanCard();
  }
  // The running player's playlist as another program has it saved, once it names both songs by
  // their tags.
  std::string SavedListNamingBoth() {
    return SavedPlaylistText(window, u"\\My Documents\\kept.m3u8", device.Host("My Documents/kept.m3u8"), NamesBoth);
  }
  static bool NamesBoth(const std::string& text) {
    return text.find(",Los Ñandúes - Añoranza\r\n") != std::string::npos &&
           text.find(",山田 - 夜の歌\r\n") != std::string::npos;
  }
};

TEST_F(BrowseTitlesAcrossRestart, SongsPlayedFromBrowseKeepTheirTagTitlesAfterARestartAndInASavedList) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  ASSERT_EQ(AskUntil(window, 125, 2), 2) << "the scan found the card's two songs";
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr) << "Browse opened";
  Keys({"Right"});  // All Music, the home list's first row
  ASSERT_TRUE(TitleBecomes(box, u"Song title"));
  ASSERT_TRUE(ShowsRows(box));
  // The first song plays, All Music its playlist; the second is an entry that never played.
  Keys({"Right"});
  ASSERT_TRUE(Gone(box)) << "Browse closed as the song began";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  ASSERT_EQ(AskUntil(window, 125, 2), 2) << "All Music is the playlist";
  ASSERT_EQ(player->Stop(), 0);

  ASSERT_NO_FATAL_FAILURE(Start({}));
  ASSERT_EQ(AskUntil(window, 125, 2), 2) << "the kept list";
  EXPECT_EQ(SendMessageW(window, 1428, 121, 3), 0) << "stopped";
  // Written from the list as it came back, the entry that never played with its tag title too.
  const std::string saved = SavedListNamingBoth();
  EXPECT_TRUE(NamesBoth(saved)) << saved;
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
