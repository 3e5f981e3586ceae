// zbartwork as a person tries it: the thumbnail of a tagged MP3 written as a PNG of the cover at
// the size asked (and at the cover's own size for 0), a second run served from the cache, the
// default picture for a file without art, its usage for wrong arguments, and a library whose
// rows were tampered with, which it reads without a fault, rebuilding the thumbnails that are no
// longer whole instead of showing what is left of them.
#include <gtest/gtest.h>

#include "artwork_fixture.h"
#include "skin/images/image_loader.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class Zbartwork : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryW(u"\\Music", nullptr);
    PutFixture("tagged.mp3", device_, "Music/tagged.mp3");
    PutFixture("plain.mp3", device_, "Music/plain.mp3");
    fs::copy_file(fs::path(DEFAULT_PICTURE_FOLDER) / "small_album.jpg", device_.ProgramFile("small_album.jpg"));
  }
  ToolRun Thumb(const std::string& media, const std::string& size, const std::string& out) {
    return RunTool({ZBARTWORK_PATH, "thumb", media, size, device_.Host(out).string()});
  }
  // The PNG the tool wrote, read back through the player's image loader.
  HBITMAP Written(const char16_t* devicePath) { return LoadImageFileSized(nullptr, devicePath, 4096, 4096); }

  EnvScope audio_{"ZONBREL_AUDIO", "null"};
  ProductDevice device_;
};

TEST_F(Zbartwork, WritesTheCoverAtTheSizeAskedAndThenFromTheCache) {
  struct Case {
    const char* size;
    const char16_t* out;
    SIZE made;
    const char* says;
  };
  const Case cases[] = {{"48", u"\\t48.png", {48, 36}, "decoded and cached"},
                        {"48", u"\\t48b.png", {48, 36}, "from the cache"},
                        {"100x50", u"\\t100.png", {66, 50}, "decoded and cached"},
                        {"0", u"\\t0.png", {120, 90}, "decoded and cached"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const ToolRun run = Thumb("\\Music\\tagged.mp3", c.size, zb::ToUtf8(c.out).substr(1));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    Bitmap png(Written(c.out));
    EXPECT_EQ(SizeOf(png.h).cx, c.made.cx);
    EXPECT_EQ(SizeOf(png.h).cy, c.made.cy);
    EXPECT_TRUE(Shows(png.h, kMp3Cover));
  }
}

TEST_F(Zbartwork, AFileWithoutArtGetsTheDefaultPicture) {
  const ToolRun run = Thumb("\\Music\\plain.mp3", "48", "plain.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("default picture"), std::string::npos) << run.out;
  Bitmap png(Written(u"\\plain.png"));
  EXPECT_EQ(SizeOf(png.h).cx, 48);
}

TEST_F(Zbartwork, ATamperedLibraryIsReadWithoutAFaultAndItsDamagedThumbnailsAreRebuilt) {
  const ToolRun first = Thumb("\\Music\\tagged.mp3", "48", "first.png");
  ASSERT_EQ(first.status, 0) << first.err;
  const fs::path db = device_.ProgramFile("metadata.db");
  const fs::path good = device_.Host("good.db");
  fs::copy_file(db, good);
  // The thumbnail's bits and header rows (tags 0x54E85 and 0x54E84).
  const std::string bits = "blobid in (select blobid from blob_tags where tag=347781)";
  const std::string header = "blobid in (select blobid from blob_tags where tag=347780)";
  struct Case {
    std::string sql;
    const char* says;  // nullptr: either way
  };
  const Case cases[] = {
      {"update blob_data set value=substr(value,1,100) where " + bits, "decoded and cached"},
      {"update blob_data set value=x'' where " + bits, "decoded and cached"},
      {"update blob_data set bsize=2147483647 where " + bits, "decoded and cached"},
      {"update blob_data set value=randomblob(100000), bsize=100000 where " + bits, "decoded and cached"},
      {"update blob_data set value=substr(value,1,20) where " + header, "decoded and cached"},
      {"update blob_data set value=randomblob(84) where " + header, nullptr},
      {"update str_data set value=hex(randomblob(40)), slen=2147483647", nullptr},
      {"update int_tags set value=-9223372036854775808; update media set filesize=-9223372036854775808, "
       "filedatelow=-9223372036854775808, filedatehigh=-9223372036854775808",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    fs::copy_file(good, db, fs::copy_options::overwrite_existing);
    ASSERT_EQ(RunTool({"sqlite3", db.string(), c.sql}).status, 0);
    const ToolRun run = Thumb("\\Music\\tagged.mp3", "48", "tampered.png");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    if (c.says) EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }
}

TEST_F(Zbartwork, WrongArgumentsGetTheUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{ZBARTWORK_PATH}, {ZBARTWORK_PATH, "thumb", "\\Music\\tagged.mp3", "big", "x.png"},
        {ZBARTWORK_PATH, "crop", "\\Music\\tagged.mp3", "48", "x.png"}}) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: zbartwork thumb"), std::string::npos);
  }
  const ToolRun help = RunTool({ZBARTWORK_PATH, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage"), std::string::npos);
  const ToolRun missing = Thumb("\\Music\\none.mp3", "48", "none.png");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos);
}

}  // namespace
}  // namespace zb::testing
