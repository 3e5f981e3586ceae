// zbartwork as a person tries it: the thumbnail of a tagged MP3 written as a PNG of the cover at
// the size asked (and at the cover's own size for 0), a second run served from the cache, the
// default picture for a file without art, its usage for wrong arguments, and a library whose
// rows were tampered with, which it reads without a fault, rebuilding the thumbnails that are no
// longer whole instead of showing what is left of them; while the player runs it says the
// library is in use, and a signal ends it; its cache is no media of the library, and its runs
// leave the player's list as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "artwork_fixture.h"
#include "player_process.h"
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

// The default picture (64 pixels square) at the size asked for, smaller or larger, whole: its
// blue ground in the corner and the note's white stem in the middle, where they stand in it.
TEST_F(Zbartwork, AFileWithoutArtGetsTheDefaultPictureAtTheSizeAsked) {
  const struct {
    const char* size;
    int side;
  } cases[] = {{"48", 48}, {"64", 64}, {"96", 96}, {"128x96", 96}, {"160", 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string name = std::string("plain") + c.size + ".png";
    const ToolRun run = Thumb("\\Music\\plain.mp3", c.size, name);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("default picture"), std::string::npos) << run.out;
    Bitmap png(Written((u"\\" + zb::FromUtf8(name)).c_str()));
    EXPECT_EQ(SizeOf(png.h).cx, c.side);
    EXPECT_EQ(SizeOf(png.h).cy, c.side);
    EXPECT_TRUE(Near(PixelOf(png.h, 1, 1), 32, 48, 128)) << std::hex << PixelOf(png.h, 1, 1);
    EXPECT_TRUE(Near(PixelOf(png.h, c.side * 65 / 128, c.side * 30 / 64), 240, 240, 240))
        << std::hex << PixelOf(png.h, c.side * 65 / 128, c.side * 30 / 64);
  }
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
    if (c.says) {
      EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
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

// The player keeps its library locked while it runs: the tool says so within seconds (it once
// waited without end, and took no first SIGTERM), and one signal ends it.
TEST_F(Zbartwork, SaysThePlayerHasTheLibraryAndEndsOnASignal) {
  EnvScope headless{"ZONBREL_DISPLAY", "none"};
  PlayerProcess player({});
  ASSERT_NE(WaitForShownWindow(), nullptr);
  const std::string out = device_.Host("busy.png").string();
  {
    ChildProcess tool(ZBARTWORK_PATH, {"thumb", "\\Music\\tagged.mp3", "48", out});
    EXPECT_EQ(tool.Wait(30000), 3) << "ended with its own status, not after the player (-1: still waiting)";
  }
  const ToolRun said = Thumb("\\Music\\tagged.mp3", "48", "busy.png");
  EXPECT_EQ(said.status, 3);
  EXPECT_NE(said.err.find("zbartwork: the library"), std::string::npos) << said.err;
  EXPECT_NE(said.err.find("is in use by the player"), std::string::npos) << said.err;
  {
    ChildProcess tool(ZBARTWORK_PATH, {"thumb", "\\Music\\tagged.mp3", "48", out});
    RealSleep(300);
    tool.Signal(SIGTERM);
    EXPECT_NE(tool.Wait(5000), -1) << "the first SIGTERM ended it";
  }
  EXPECT_EQ(player.Stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The thumbnail cache lives in hidden entries of the library: a query lists the media only.
TEST_F(Zbartwork, ItsCacheIsNoMediaOfTheLibrary) {
  ASSERT_EQ(Thumb("\\Music\\tagged.mp3", "48", "t48.png").status, 0);
  ASSERT_EQ(Thumb("\\Music\\tagged.mp3", "64", "t64.png").status, 0);
  const ToolRun query = RunTool({ZBLIBRARY_PATH, "query"});
  ASSERT_EQ(query.status, 0) << query.err;
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = query.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(query.out.substr(at, end - at));
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("\\Music\\", 0), 0u) << lines[i];
  EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + " items");
  EXPECT_NE(query.out.find("\\Music\\tagged.mp3\n"), std::string::npos) << query.out;
}

// The tool opens the player's core, which restores and keeps the player's list: it once restored
// it twice, and each run doubled the list the player then showed.
TEST_F(Zbartwork, RunsLeaveThePlayersListAsItWas) {
  const std::string kept = "[playlist]\r\nFile1=\\Music\\tagged.mp3\r\nFile2=\\Music\\plain.mp3\r\n"
                           "File3=http://radio.example/live\r\n";
  std::ofstream(device_.ProgramFile("current.dat"), std::ios::binary) << kept;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  const char16_t unbound[] = u"";
  RegSetValueExW(key, u"Source", 0, REG_SZ, reinterpret_cast<const BYTE*>(unbound), sizeof unbound);
  RegCloseKey(key);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Thumb("\\Music\\tagged.mp3", "48", "t.png").status, 0);
    std::ifstream in(device_.ProgramFile("current.dat"), std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(in)), {});
    size_t entries = 0;
    for (size_t at = now.find("File"); at != std::string::npos; at = now.find("File", at + 1)) ++entries;
    EXPECT_EQ(entries, 3u) << now;
  }
}

}  // namespace
}  // namespace zb::testing
