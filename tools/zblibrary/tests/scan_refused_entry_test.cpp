// `zblibrary scan` when the library refuses to store one entry (a row in the way of the
// replacement it writes beside the old entry: a constraint fails): that entry alone is left as it
// was, and every other file of the same batch is stored, whether the refused one comes first, in
// the middle or last. Once the row is out of the way the next scan stores it too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "card_scan_fixture.h"

namespace {

using namespace libtest;

class ScanWithARefusedEntry : public CardScanTest {
 protected:
  static constexpr int kFiles = 30;  // one batch: a batch ends after 80 stored entries

  void SetUp() override {
    CardScanTest::SetUp();
    fs::create_directories(work_);
    const fs::path wav = work_ / "tone.wav";
    ASSERT_TRUE(RunQuietly("sox -n -r 8000 -c 1 -b 16 '" + wav.string() + "' synth 0.2 sine 440"));
    // Two versions of every song, of different sizes: each scan finds every file changed.
    for (int v = 0; v < 2; ++v) {
      const std::string title = v == 0 ? "First" : "The second version";
      ASSERT_TRUE(RunQuietly("lame --quiet -b 32 --tt '" + title + "' '" + wav.string() + "' '" + Version(v).string() + "'"));
    }
    ASSERT_NE(fs::file_size(Version(0)), fs::file_size(Version(1)));
  }
  void TearDown() override {
    CardScanTest::TearDown();
    fs::remove_all(work_);
  }

  fs::path Version(int v) const { return work_ / ("version " + std::to_string(v) + ".mp3"); }
  static std::string Name(int k) { return "song " + std::to_string(100 + k) + ".mp3"; }

  void PutAll(int version) {
    fs::create_directories(device_.card() / "Music");
    for (int k = 0; k < kFiles; ++k)
      fs::copy_file(Version(version), device_.card() / "Music" / Name(k), fs::copy_options::overwrite_existing);
  }

  // How many of the songs' entries hold a file of this size.
  int StoredAt(uintmax_t size) {
    return std::atoi(ShellValue(database_, "select count(*) from media where source like '%\\Music\\song %' and "
                                           "source not like '~TEMP~%' and filesize=" + std::to_string(size) + ";")
                         .c_str());
  }

  fs::path work_ = device_.root().parent_path() / (device_.root().filename().string() + "-work");
};

TEST_F(ScanWithARefusedEntry, OnlyTheRefusedEntryStaysAsItWasAndTheRestOfItsBatchIsStored) {
  PutAll(0);
  std::string out;
  ASSERT_EQ(Scan(&out), 0) << out;
  ASSERT_EQ(StoredAt(fs::file_size(Version(0))), kFiles) << out;

  int version = 0;
  for (const int refused : {0, kFiles / 2, kFiles - 1}) {
    SCOPED_TRACE("the refused song is number " + std::to_string(refused));
    const std::string source = ShellValue(database_, "select source from media where source like '%" + Name(refused) + "';");
    ASSERT_FALSE(source.empty());
    // The row a replacement of this entry is written as, left in the file.
    ASSERT_EQ(Shell(database_, "insert into media (source, valid, filesize) values ('~TEMP~" + source + "~TEMP~', 1, 0);"), "");
    const uintmax_t before = fs::file_size(Version(version));
    version = 1 - version;
    const uintmax_t now = fs::file_size(Version(version));
    PutAll(version);

    EXPECT_EQ(Scan(&out), 0) << out;
    EXPECT_EQ(StoredAt(now), kFiles - 1) << "every song but the refused one is stored as it is now\n" << out;
    EXPECT_EQ(ShellValue(database_, "select filesize from media where source='" + source + "';"), std::to_string(before))
        << "the refused song keeps the entry it had";
    EXPECT_EQ(ShellValue(database_, "PRAGMA integrity_check;"), "ok");

    // With the row out of the way, the next scan stores the refused song as well.
    ASSERT_EQ(Shell(database_, "update media set source = source || '.old' where source like '~TEMP~%';"), "");
    EXPECT_EQ(Scan(&out), 0) << out;
    EXPECT_EQ(StoredAt(now), kFiles) << out;
    EXPECT_EQ(ShellValue(database_, "select count(*), count(distinct source) from media where source like '\\%';"),
              std::to_string(kFiles) + "|" + std::to_string(kFiles));
  }
}

}  // namespace
