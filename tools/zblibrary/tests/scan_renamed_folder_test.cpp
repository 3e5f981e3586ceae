// `zblibrary scan` of a card on which an album's folder was renamed since the last scan, or of the
// whole device whose own folder at its root was: the songs are added under their new names and
// their old entries reported removed, so the library holds each song once; a scan of the device
// as it then is changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "card_scan_fixture.h"

namespace {

using namespace libtest;

class ScanOfARenamedFolder : public CardScanTest {
 protected:
  static constexpr int kAlbums = 6, kSongs = 20;  // a card of a hundred and twenty songs

  void SetUp() override {
    CardScanTest::SetUp();
    fs::create_directories(work_);
    const fs::path wav = work_ / "tone.wav", song = work_ / "song.mp3";
    ASSERT_TRUE(RunQuietly("sox -n -r 8000 -c 1 -b 16 '" + wav.string() + "' synth 0.2 sine 440"));
    ASSERT_TRUE(RunQuietly("lame --quiet -b 32 --tt 'A Song' --ta 'The Band' '" + wav.string() + "' '" + song.string() + "'"));
    song_ = song;
    for (int a = 0; a < kAlbums; ++a) {
      const fs::path album = device_.card() / ("Album " + std::to_string(a));
      fs::create_directories(album);
      for (int s = 0; s < kSongs; ++s) fs::copy_file(song, album / ("song " + std::to_string(s) + ".mp3"));
    }
  }
  void TearDown() override {
    CardScanTest::TearDown();
    fs::remove_all(work_);
  }

  // The report's lines from "entries added" to the end of "entries in the library".
  static std::string Report(const std::string& out) {
    const size_t from = out.find("entries added:"), to = out.find('\n', out.find("entries in the library:"));
    return from == std::string::npos || to == std::string::npos ? out : out.substr(from, to + 1 - from);
  }

  fs::path work_ = device_.root().parent_path() / (device_.root().filename().string() + "-work");
  fs::path song_;
};

TEST_F(ScanOfARenamedFolder, TheOldEntriesAreReportedRemovedAndEachSongIsHeldOnce) {
  std::string out;
  ASSERT_EQ(Scan(&out), 0) << out;
  ASSERT_EQ(Report(out), "entries added: 120\nentries updated: 0\nentries removed: 0\nentries in the library: 120\n");
  fs::rename(device_.card() / "Album 3", device_.card() / "Album Three");

  EXPECT_EQ(Scan(&out), 0) << out;
  EXPECT_EQ(Report(out), "entries added: 20\nentries updated: 0\nentries removed: 20\nentries in the library: 120\n");
  EXPECT_EQ(ShellValue(database_, "select count(*) from media where valid > 0 and source like '%\\Album 3\\%';"), "0");
  EXPECT_EQ(ShellValue(database_, "select count(*) from media where valid > 0 and source like '%\\Album Three\\%';"), "20");
  EXPECT_EQ(ShellValue(database_, "select count(*) from media where valid = 0;"), "20") << "kept, marked missing";

  EXPECT_EQ(Scan(&out), 0) << out;
  EXPECT_EQ(Report(out), "entries added: 0\nentries updated: 0\nentries removed: 0\nentries in the library: 120\n");
}

// A folder at the device's root is no card: gone from there, its songs are gone, where the songs
// of a card that is out stay.
TEST_F(ScanOfARenamedFolder, AFolderRenamedAtTheDevicesRootLeavesEachSongOnce) {
  fs::create_directories(device_.Host("Music"));
  for (int s = 0; s < kSongs; ++s) fs::copy_file(song_, device_.Host("Music/tune " + std::to_string(s) + ".mp3"));
  std::string out;
  ASSERT_EQ(Scan(&out, ""), 0) << out;
  ASSERT_EQ(Report(out), "entries added: 140\nentries updated: 0\nentries removed: 0\nentries in the library: 140\n");
  fs::rename(device_.Host("Music"), device_.Host("Tunes"));

  EXPECT_EQ(Scan(&out, ""), 0) << out;
  EXPECT_EQ(Report(out), "entries added: 20\nentries updated: 0\nentries removed: 20\nentries in the library: 140\n");
  EXPECT_EQ(ShellValue(database_, "select count(*) from media where valid > 0 and source like '\\Music\\%';"), "0");
  EXPECT_EQ(ShellValue(database_, "select count(*) from media where valid > 0 and source like '\\Tunes\\%';"), "20");

  EXPECT_EQ(Scan(&out, ""), 0) << out;
  EXPECT_EQ(Report(out), "entries added: 0\nentries updated: 0\nentries removed: 0\nentries in the library: 140\n");
}

}  // namespace
