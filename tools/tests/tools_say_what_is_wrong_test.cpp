// The zb tools on what a new user hands them: a file that is no skin package or a package cut
// short, a complete classic skin, files that are no media, the library while the player runs,
// and a scan of nested folders. Each says what is wrong once, on standard error, and ends
// non-zero only for a real error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "player_process.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kBinaries = TOOLS_FOLDER;

ToolRun Zb(const std::string& tool, std::vector<std::string> args) {
  args.insert(args.begin(), (kBinaries / tool).string());
  return RunTool(std::move(args));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ToolsSay : public ::testing::Test {
 protected:
  TestDevice device;
  fs::path work = device.root().string() + "-work";
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  void TearDown() override { fs::remove_all(work); }
};

TEST_F(ToolsSay, ZbskinSaysOnceThatAFileIsNoReadablePackage) {
  const std::string package = Read(SKIN_PACKAGE);
  ASSERT_GT(package.size(), 1000u);
  const struct {
    const char* name;
    std::string bytes;
  } kFiles[] = {
      {"notes.zsz", "these are notes, not a skin\n"},
      {"cut.zsz", package.substr(0, package.size() / 2)},
      {"empty.wsz", ""},
  };
  for (const auto& f : kFiles) {
    const fs::path file = work / f.name;
    Write(file, f.bytes);
    for (const char* command : {"shot", "lint", "dump", "info"}) {
      SCOPED_TRACE(std::string(f.name) + " " + command);
      const fs::path png = work / "shot.png";
      const ToolRun run = Zb("zbskin", {command, file.string(), "--out", png.string()});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "") << "no loader lines for a file that is no package";
      EXPECT_EQ(Lines(run.err), std::vector<std::string>{"zbskin: " + file.string() +
                                                         ": it is not a readable skin package (the archive is damaged, "
                                                         "truncated, empty or no archive at all)"});
      EXPECT_FALSE(fs::exists(png)) << "no picture of nothing";
    }
  }
}

TEST_F(ToolsSay, ZbskinTakesACompleteClassicSkinWithNotesForItsOptionalBitmaps) {
  const ToolRun lint = Zb("zbskin", {"lint", CLASSIC_PACKAGE});
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.err, "");
  for (const std::string& line : Lines(lint.out)) {
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(line \d+: note: unable to extract [a-z_]+\.bmp)"))) << line;
  }
  EXPECT_EQ(lint.out.find("Continue processing script?"), std::string::npos) << "no dialog's question on a command line";

  const ToolRun info = Zb("zbskin", {"info", CLASSIC_PACKAGE});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("a classic skin, composed for 240x320"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("preview: main.bmp"), std::string::npos) << info.out;
  EXPECT_EQ(info.err, "");
}

TEST_F(ToolsSay, ZbtagsSaysWhyAFileGaveNoTags) {
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } kFiles[] = {
      {"noise.mp3", std::string(4000, '\x11'), "no mp3 stream or tags found (the file is damaged or of another kind)"},
      {"empty.ogg", "", "the file cannot be read as ogg (it is damaged or of another kind)"},
      {"letter.txt", "Dear reader,\nthis is no song.\n", "no tags found: not a media file the player reads"},
  };
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.name);
    const fs::path file = work / f.name;
    Write(file, f.bytes);
    const ToolRun run = Zb("zbtags", {file.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zbtags: " + file.string() + ": " + f.why + "\n");
  }
  // A real file still reads, with status 0.
  const fs::path song = work / "song.mp3";
  ASSERT_TRUE(MakeMp3(song, 1));
  const ToolRun good = Zb("zbtags", {song.string()});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_NE(good.out.find("Length = "), std::string::npos) << good.out;
}

// Every file and folder under `folder`, by its path inside it.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// The temporary folders the one-file tools made for their devices in `temp`.
std::vector<std::string> ToolDevices(const fs::path& temp) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp)) {
    const std::string name = entry.path().filename().string();
    if (name.find("-device-") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The Japanese title the songs of these tests carry, 春の歌, in UTF-8.
constexpr char kSpringSong[] = "\xe6\x98\xa5\xe3\x81\xae\xe6\xad\x8c";

// A tool that reads a file (a song on the card, in the user's music folder) leaves that folder
// as it was: no device of its own is made beside the file, and none is left anywhere.
TEST_F(ToolsSay, ToolsThatReadAFileWriteNothingBesideIt) {
  const fs::path song = work / "Music" / "song.mp3";
  fs::create_directories(song.parent_path());
  ASSERT_TRUE(MakeTaggedMp3(song, 1, kSpringSong, "Kana", "3"));
  const std::vector<std::string> before = Listing(work);
  // The tools' temporary folder is this test's own: other tools running alongside make and
  // remove their devices in the shared one.
  const fs::path temp = device.root().string() + "-temp";
  fs::create_directories(temp);
  EnvScope tmpdir{"TMPDIR", temp.string()};
  ASSERT_EQ(fs::temp_directory_path(), temp);
  const std::vector<std::vector<std::string>> runs = {
      {"zbtags", song.string()},
      {"zbtitle", "--format", "%title%", "--source", song.string()},
      {"zbdecode", song.string(), "--null"},
  };
  for (const std::vector<std::string>& run : runs) {
    SCOPED_TRACE(run[0]);
    const ToolRun done = Zb(run[0], std::vector<std::string>(run.begin() + 1, run.end()));
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(Listing(work), before) << "nothing new beside the file";
    EXPECT_EQ(ToolDevices(temp), std::vector<std::string>{}) << "and no device left behind";
  }
  fs::remove_all(temp);
}

// zbtitle's source gives the file's own tags, and the short names work in the format as on the
// line, for a file on this machine and for one on the device.
TEST_F(ToolsSay, ZbtitleFormatsTheSourcesTagsByTheirShortNames) {
  const fs::path song = work / "song.mp3";
  fs::create_directories(work);
  ASSERT_TRUE(MakeTaggedMp3(song, 1, kSpringSong, "Kana", "3"));
  fs::create_directories(device.Host("Music"));
  fs::copy_file(song, device.Host("Music/song.mp3"));
  const std::string format = "%track%. %title% (%artist%) %?title%<titled|untitled>";
  for (const std::string& source : {song.string(), std::string("\\Music\\song.mp3")}) {
    SCOPED_TRACE(source);
    const ToolRun run = Zb("zbtitle", {"--format", format, "--source", source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("3. ") + kSpringSong + " (Kana) titled\n");
  }
  // A tag given on the line takes the file's place.
  const ToolRun given = Zb("zbtitle", {"--format", "%title%", "--source", song.string(), "--tag", "title=Other"});
  EXPECT_EQ(given.out, "Other\n") << given.err;
  // A file that is no media says why.
  Write(work / "notes.txt", "no song\n");
  const ToolRun notes = Zb("zbtitle", {"--format", "%title%", "--source", (work / "notes.txt").string()});
  EXPECT_EQ(notes.status, 1);
  EXPECT_NE(notes.err.find("no tags found"), std::string::npos) << notes.err;
}

// A PLS written in UTF-8 (as every other program writes one now) converts with its names whole,
// in every layout that reads it; an ANSI one still reads as ANSI.
TEST_F(ToolsSay, ZbplaylistConvertReadsUtf8ListsAsUtf8) {
  const std::string name = "Caf\xc3\xa9 \xe6\x98\xa5\xe3\x81\xae\xe6\xad\x8c.mp3";  // Café 春の歌
  const struct {
    const char* file;
    std::string text;
    std::string path;  // the entry as written, in UTF-8 (relative to the list in the same folder)
  } kLists[] = {
      {"list.pls", "[playlist]\nFile1=\\Music\\" + name + "\nNumberOfEntries=1\n", "\nMusic\\" + name},
      {"list.m3u", "#EXTM3U\n\\Music\\" + name + "\n", "\nMusic\\" + name},
      {"list.lst", "\\Music\\" + name + "\n", "\nMusic\\" + name},
      {"list.asx", "<asx version=\"3.0\"><entry><ref href=\"http://radio.example/" + name + "\"/></entry></asx>\n",
       "http://radio.example/" + name},
      {"ansi.pls", "[playlist]\nFile1=\\Music\\Caf\xe9.mp3\n", "\nMusic\\Caf\xc3\xa9.mp3"},
  };
  for (const auto& list : kLists) {
    SCOPED_TRACE(list.file);
    Write(device.Host(list.file), list.text);
    const ToolRun run = Zb("zbplaylist", {"convert", std::string("\\") + list.file, "\\out.m3u8"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(Read(device.Host("out.m3u8")).find(list.path), std::string::npos) << Read(device.Host("out.m3u8"));
  }
}

// A tag name the library does not know is answered with the names it knows.
TEST_F(ToolsSay, ZblibraryQueryListsTheTagNamesForAnUnknownOne) {
  fs::create_directories(device.Host("Program Files/Zonbrel"));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"query", "Colour=red"},
                                                std::vector<std::string>{"query", "--values", "Colour"}}) {
    SCOPED_TRACE(args.back());
    const ToolRun run = Zb("zblibrary", args);
    EXPECT_EQ(run.status, args[1] == "--values" ? 2 : 1);
    EXPECT_NE(run.err.find("no tag is called \"Colour\"; the tags are:"), std::string::npos) << run.err;
    for (const char* known : {"Album", "Artist", "Song title", "Track number", "Genre"})
      EXPECT_NE(run.err.find(std::string(known) + ","), std::string::npos) << known << "\n" << run.err;
  }
}

// The player keeps its library locked while it runs: the tool says so and ends, bounded.
TEST_F(ToolsSay, ZblibrarySaysThePlayerHasTheLibraryInsteadOfWaiting) {
  PlayerProcess player({});
  ASSERT_NE(WaitForShownWindow(), nullptr);
  for (const char* command : {"info", "scan"}) {
    SCOPED_TRACE(command);
    ChildProcess tool((kBinaries / "zblibrary").string(), {command});
    EXPECT_EQ(tool.Wait(30000), 3) << "ended with its own status, not after the player (-1: still waiting)";
  }
  EXPECT_EQ(player.Stop(), 0);
  const ToolRun after = Zb("zblibrary", {"info"});
  EXPECT_EQ(after.status, 0) << "once the player is gone the library reads: " << after.err;
}

// The summary says what the scan counted, and what it passed over: files below the smallest size
// Local Content lists are named as not counted, so a folder of short files does not look empty
// for no reason.
TEST_F(ToolsSay, ZblibraryScanMovesForwardAndSaysWhatItCounted) {
  // Folders found one inside the other make the scan's own estimate go back now and then.
  for (const char* song : {"Music/a.mp3", "Music/A/b.mp3", "Music/A/B/c.mp3", "Music/A/B/C/d.mp3", "Music/Z/e.mp3",
                           "Music/Z/Y/f.mp3"}) {
    fs::create_directories(device.Host(song).parent_path());
    ASSERT_TRUE(MakeMp3(device.Host(song), 1)) << song;
  }
  auto says = [](const ToolRun& run, std::vector<std::string> lines) {
    for (const std::string& line : lines)
      EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\n" << run.out;
  };
  // At the smallest size the player keeps by default, every one of these is too short.
  ToolRun run = Zb("zblibrary", {"scan", "\\Music"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  says(run, {"media files found: 0", "entries added: 0",
             "media files smaller than 307200 bytes, not counted: 6 (setting \"minimumSizeAudioFile\")"});

  // Every size counted.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  const DWORD everySize = 0;
  RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&everySize), sizeof everySize);
  RegCloseKey(key);
  run = Zb("zblibrary", {"scan", "\\Music"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::vector<int> shown;
  const std::regex percent(R"(scanning +(\d+)%)");
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), percent), end; it != end; ++it)
    shown.push_back(std::stoi((*it)[1]));
  ASSERT_FALSE(shown.empty()) << run.out;
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << run.out;
  EXPECT_EQ(shown.back(), 100);
  says(run, {"media files found: 6", "entries added: 6", "entries updated: 0", "entries removed: 0",
             "entries in the library: 6"});
  EXPECT_EQ(run.out.find("not counted"), std::string::npos) << "no smallest size, nothing passed over\n" << run.out;

  // Again, with one file more: only that one is added, and the others, as they were, are not
  // updated.
  ASSERT_TRUE(MakeMp3(device.Host("Music/Z/g.mp3"), 1));
  run = Zb("zblibrary", {"scan", "\\Music"});
  ASSERT_EQ(run.status, 0) << run.err;
  says(run, {"media files found: 7", "entries added: 1", "entries updated: 0", "entries removed: 0",
             "entries in the library: 7"});

  // One file changed: its entry is made anew, and the file counts as updated, not as one added
  // and one removed.
  ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 2));
  run = Zb("zblibrary", {"scan", "\\Music"});
  ASSERT_EQ(run.status, 0) << run.err;
  says(run, {"media files found: 7", "entries added: 0", "entries updated: 1", "entries removed: 0",
             "entries in the library: 7"});
}

}  // namespace
}  // namespace zb::testing
