// A playlist kept between runs by an earlier version, which titled songs added from the library by
// their file names ("03 - Añoranza", with their lengths), comes back under the titles the songs'
// tags give once its rows show: a file name with a length no longer counts as a title read, so
// the player reads the songs again. Songs of a real size, tagged in ID3v2 alone, with names
// outside ASCII, in the classic skin, whose playlist area shows every row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

bool NamesBoth(const std::string& text) {
  return text.find(",Los Ñandúes - Añoranza\r\n") != std::string::npos &&
         text.find(",山田 - 夜の歌\r\n") != std::string::npos;
}

class KeptTitles : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path music = device.card() / "Música";
    fs::create_directories(music);
    // 20 s at 128 kbit/s is past the 307200 bytes a song needs by default.
    ASSERT_TRUE(MakeTaggedMp3(music / "03 - Añoranza.mp3", 20, "Añoranza", "Los Ñandúes", "3"));
    ASSERT_TRUE(MakeTaggedMp3(music / "04 - 夜の歌.mp3", 20, "夜の歌", "山田", "4"));
    fs::copy_file(CLASSIC_SKIN_PACKAGE, device.card() / "classic.wsz");
    ChooseSkin(u"\\Storage Card\\classic.wsz");
    CreateDirectoryW(u"\\My Documents", nullptr);
    KeepClosableWhilePlaying();
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope silent{"ZONBREL_AUDIO", "null"};
};

TEST_F(KeptTitles, AListKeptUnderFileNamesComesBackUnderTheTagTitles) {
  // With and without the extension, as the file source and the playlist's view named them.
  std::ofstream(device.ProgramFile("current.dat"), std::ios::binary)
      << "[playlist]\r\nFile1=\\Storage Card\\Música\\03 - Añoranza.mp3\r\nTitle1=03 - Añoranza\r\nLength1=20\r\n"
         "File2=\\Storage Card\\Música\\04 - 夜の歌.mp3\r\nTitle2=04 - 夜の歌.mp3\r\nLength2=20\r\n"
         "NumberOfEntries=2\r\nVersion=2\r\n";
  WriteSettingText(u"Source", u"");
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 125, 2), 2) << "the kept list";
  const std::string saved =
      SavedPlaylistText(window, u"\\My Documents\\kept.m3u8", device.Host("My Documents/kept.m3u8"), NamesBoth);
  EXPECT_TRUE(NamesBoth(saved)) << saved;
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
