// The player ended on a device with a music collection of a user's size (thousands of songs in
// artist and album folders) that its lists follow for changes: the close lets go of the watches
// without walking the collection again, so it ends within five seconds with what the user changed
// saved, however busy the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "close_saved.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kArtists = 150, kAlbumsEach = 6, kSongsEach = 10;  // 9000 songs in 1050 folders

class WatchedClose : public ::testing::TestWithParam<CloseKind> {
 protected:
  void SetUp() override {
    WriteSettingText(u"metadataLocation", u"\\Storage Card\\Library\\");
    fs::create_directories(device.card() / "Library");
    const fs::path song = device.card() / "song.mp3";
    ASSERT_TRUE(MakeTaggedMp3(song, 180, "Song", "Ann Alder", "1"));
    // The same song under every name: stored once, listed and watched as a collection is.
    for (int artist = 0; artist < kArtists; ++artist) {
      for (int album = 0; album < kAlbumsEach; ++album) {
        const fs::path folder =
            device.card() / "Music" / ("Artist " + std::to_string(artist)) / ("Album " + std::to_string(album));
        fs::create_directories(folder);
        for (int track = 0; track < kSongsEach; ++track)
          fs::create_hard_link(song, folder / (std::to_string(track) + " Track.mp3"));
      }
    }
    fs::remove(song);
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(WatchedClose, EndsWithinFiveSecondsSaved) {
  const DWORD off = 0;
  WriteSetting(u"autoResume", REG_DWORD, &off, sizeof off);
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ChangeSettingNow(window));
  ExpectEndWithinFiveSecondsSaved(player, window, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Closes, WatchedClose, ::testing::ValuesIn(kCloseKinds), CloseKindName);

}  // namespace
}  // namespace zb::testing
