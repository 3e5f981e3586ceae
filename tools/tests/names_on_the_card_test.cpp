// A user's card as Linux tools leave it: songs in folders with accents, a playlist that names
// them with "/" between folders, and file names with characters the device's names refuse
// ("AC:DC", "Où es-tu ?"). The scan, the player and the tools reach every song by one name: the
// playlist's songs are the scan's entries (not a second entry each) with the scan's file names and
// folders, and a song whose name holds such a character is scanned, read, played and listed like
// any other, under a name the device accepts, while its file keeps its own name on the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/text.h"
#include "player_process.h"
#include "testing/fixture_cache.h"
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

// The lines of a text that begin with `prefix`.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Host names (UTF-8) and the names the device shows for them: "?" and ":" stand in as their
// small forms U+FE56 and U+FE55.
const std::string kArtist = "\xc3\x89mile Durand";                        // Émile Durand
const std::string kAlbum = "Caf\xc3\xa9 du Matin";                        // Café du Matin
const std::string kCreme = "02 - Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e.mp3";  // 02 - Crème brûlée.mp3
const std::string kJour = "01 - Le Jour.mp3";
const std::string kOuHost = "04 - O\xc3\xb9 es-tu ?.mp3";                 // 04 - Où es-tu ?.mp3
const std::string kOuDevice = "04 - O\xc3\xb9 es-tu \xef\xb9\x96.mp3";     // 04 - Où es-tu ﹖.mp3
const std::string kBandHost = "AC:DC";
const std::string kBandDevice = "AC\xef\xb9\x95" "DC";                    // AC﹕DC
const std::string kWhatHost = "01 - What? * Why.mp3";
const std::string kWhatDevice = "01 - What\xef\xb9\x96 \xef\xb9\xa1 Why.mp3";  // 01 - What﹖ ﹡ Why.mp3

class NamesOnTheCard : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short songs are songs too.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const DWORD everySize = 0;
    RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&everySize), sizeof everySize);
    RegCloseKey(key);
    fs::create_directories(album);
    ASSERT_TRUE(MakeTaggedMp3(album / kJour, 20, "Le Jour", kArtist, "1"));
    ASSERT_TRUE(MakeTaggedMp3(album / kCreme, 20, "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e", kArtist, "2"));
  }

  std::string CardPath(const std::vector<std::string>& names) {
    std::string path = "\\Storage Card";
    for (const std::string& name : names) path += "\\" + name;
    return path;
  }

  // The sources of the library's entries that `condition` matches.
  std::vector<std::string> Sources(const std::string& condition) {
    const ToolRun run = Zb("zblibrary", {"query", condition});
    EXPECT_EQ(run.status, 0) << condition << "\n" << run.out << run.err;
    std::vector<std::string> sources = LinesStarting(run.out, "\\");
    std::sort(sources.begin(), sources.end());
    return sources;
  }

  // Plays "evening.m3u", which names the one song `entry` with "/" as Linux tools and zbplaylist
  // write it, in the player until it stops.
  void PlayList(const std::string& entry) {
    std::ofstream(device.card() / "evening.m3u", std::ios::binary) << "#EXTM3U\n" << entry << "\n";
    PlayerProcess player({"\\Storage Card\\evening.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "the list's song plays";
    EXPECT_EQ(SendMessageW(window, 1428, 125, 3), 1);
    EXPECT_EQ(player.Stop(), 0);
  }

  TestDevice device;
  const fs::path album = device.card() / kArtist / kAlbum;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

// The songs a playlist names with "/" are the songs the scan found: the player plays them from
// the list and the library still holds one entry for each song.
TEST_F(NamesOnTheCard, APlaylistWithSlashesNamesTheScannedSongs) {
  const ToolRun scan = Zb("zblibrary", {"scan", "\\Storage Card"});
  ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
  ASSERT_NE(scan.out.find("entries in the library: 2\n"), std::string::npos) << scan.out;
  ASSERT_NO_FATAL_FAILURE(PlayList(kArtist + "/" + kAlbum + "/" + kCreme));
  const ToolRun info = Zb("zblibrary", {"info"});
  EXPECT_NE(info.out.find("\nentries: 2\n"), std::string::npos) << "no second entry for the list's song\n" << info.out;
  EXPECT_EQ(Sources("Artist=" + kArtist),
            (std::vector<std::string>{CardPath({kArtist, kAlbum, kJour}), CardPath({kArtist, kAlbum, kCreme})}));
}

// A song the player first meets through a playlist that names it with "/", relative or from the
// root, is kept in the library under its own name with the file name and folder the scan would
// give it.
TEST_F(NamesOnTheCard, APlaylistWithSlashesGivesItsSongsTheirFileNameAndFolder) {
  const struct {
    std::string entry, song;
  } cases[] = {
      {kArtist + "/" + kAlbum + "/" + kCreme, kCreme},
      {"/Storage Card/" + kArtist + "/" + kAlbum + "/" + kJour, kJour},
  };
  std::vector<std::string> played;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_NO_FATAL_FAILURE(PlayList(c.entry));
    played.push_back(CardPath({kArtist, kAlbum, c.song}));
    std::sort(played.begin(), played.end());
    EXPECT_EQ(Sources("File name==" + c.song.substr(0, c.song.size() - 4)),
              std::vector<std::string>{CardPath({kArtist, kAlbum, c.song})});
    EXPECT_EQ(Sources("File path==" + CardPath({kArtist, kAlbum})), played);
  }
}

// A list in a folder beside the music names its songs from there with "..", as lists written
// elsewhere do, and a path given with "." and ".." on the command line names its song too: each
// plays, and is the scan's entry, not a second one.
TEST_F(NamesOnTheCard, PathsWithDotsNameTheScannedSongs) {
  const ToolRun scan = Zb("zblibrary", {"scan", "\\Storage Card"});
  ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
  ASSERT_NE(scan.out.find("entries in the library: 2\n"), std::string::npos) << scan.out;
  fs::create_directories(device.card() / "Playlists");
  std::ofstream(device.card() / "Playlists" / "dots.m3u", std::ios::binary)
      << "#EXTM3U\n../" << kArtist << "/./" << kAlbum << "/" << kCreme << "\n";
  const std::vector<std::string> starts[] = {
      {"\\Storage Card\\Playlists\\dots.m3u"},
      {CardPath({"Playlists", "..", kArtist, ".", kAlbum, kJour})},
  };
  for (const auto& args : starts) {
    SCOPED_TRACE(args.front());
    PlayerProcess player(args);
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "the song plays";
    EXPECT_EQ(SendMessageW(window, 1428, 125, 3), 1);
    EXPECT_EQ(player.Stop(), 0);
  }
  const ToolRun info = Zb("zblibrary", {"info"});
  EXPECT_NE(info.out.find("\nentries: 2\n"), std::string::npos) << "no second entry for a song named with dots\n" << info.out;
  EXPECT_EQ(Sources("Artist=" + kArtist),
            (std::vector<std::string>{CardPath({kArtist, kAlbum, kJour}), CardPath({kArtist, kAlbum, kCreme})}));
}

// A song whose name holds "?", ":" or "*" is scanned into the library with its tags, reads in
// zbtags, plays in the player under the name the device shows, and keeps its name on the host.
TEST_F(NamesOnTheCard, SongsWhoseNamesTheDeviceRefusesAreReachedUnderNamesItAccepts) {
  ASSERT_TRUE(MakeTaggedMp3(album / kOuHost, 20, "O\xc3\xb9 es-tu ?", kArtist, "4"));
  fs::create_directories(device.card() / kBandHost);
  ASSERT_TRUE(MakeTaggedMp3(device.card() / kBandHost / kWhatHost, 20, "What? * Why", "AC/DC", "1"));
  const ToolRun scan = Zb("zblibrary", {"scan", "\\Storage Card"});
  ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
  EXPECT_NE(scan.out.find("media files found: 4\n"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("entries in the library: 4\n"), std::string::npos) << scan.out;
  EXPECT_EQ(Sources("Song title=O\xc3\xb9 es-tu ?"), std::vector<std::string>{CardPath({kArtist, kAlbum, kOuDevice})});
  EXPECT_EQ(Sources("Song title=What? * Why"), std::vector<std::string>{CardPath({kBandDevice, kWhatDevice})});
  EXPECT_EQ(Sources("Track number=4"), std::vector<std::string>{CardPath({kArtist, kAlbum, kOuDevice})});

  for (const fs::path& file : {device.card() / kArtist / kAlbum / kOuHost, device.card() / kBandHost / kWhatHost}) {
    SCOPED_TRACE(file.string());
    const ToolRun tags = Zb("zbtags", {file.string()});
    EXPECT_EQ(tags.status, 0) << tags.err;
    EXPECT_NE(tags.out.find("Length = "), std::string::npos) << tags.out;
  }

  PlayerProcess player({CardPath({kBandDevice, kWhatDevice})});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "it plays";
  EXPECT_EQ(SendMessageW(window, 1428, 125, 3), 1);
  EXPECT_EQ(player.Stop(), 0);

  // Nothing was renamed or added on the host.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(device.card()))
    names.push_back(entry.path().lexically_relative(device.card()).string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{kBandHost, kBandHost + "/" + kWhatHost, kArtist, kArtist + "/" + kAlbum,
                                             kArtist + "/" + kAlbum + "/" + kJour, kArtist + "/" + kAlbum + "/" + kCreme,
                                             kArtist + "/" + kAlbum + "/" + kOuHost}));
}

// A song without tags is titled by its file name as the user wrote it, "?", ":" and "*" included,
// not with the stand-ins the device's names hold them as, whether titles are read (the name
// without its extension) or not (the file's name as it is); and the library's file name, which
// Browse's rows and the properties show, is the name as the user wrote it too.
TEST_F(NamesOnTheCard, ASongWithoutTagsIsTitledByItsNameAsTheUserWroteIt) {
  fs::create_directories(device.card() / kBandHost);
  ASSERT_TRUE(MakeMp3(device.card() / kBandHost / kWhatHost, 20));
  const struct {
    DWORD readTitles;
    std::string title;
  } kCases[] = {{1, "What? * Why"}, {0, kWhatHost}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.readTitles ? "titles read" : "titles are file names");
    WriteSetting(u"readTitles", REG_DWORD, &c.readTitles, sizeof c.readTitles);
    PlayerProcess player({CardPath({kBandDevice, kWhatDevice})});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "it plays";
    TitleReader titles;
    const std::string shown = zb::ToUtf8(titles.Until(window, [](const std::u16string& t) { return t.find(u"Why") != std::u16string::npos; }));
    EXPECT_NE(shown.find(c.title), std::string::npos) << shown;
    EXPECT_EQ(player.Stop(), 0);
  }
  EXPECT_EQ(Sources("File name==01 - What? * Why"), std::vector<std::string>{CardPath({kBandDevice, kWhatDevice})});
}

// A WAVE song whose RIFF INFO text another program wrote, as ffmpeg writes it: its bytes as given,
// in no stated encoding. Linux tools give UTF-8, older device tools the ANSI code page (1252 here).
bool MakeInfoTaggedWave(const fs::path& wav, const std::string& title, const std::string& artist) {
  return CachedFixture("wave 440 Hz 8000 mono, ffmpeg INFO|" + title + "|" + artist, wav, [&](const fs::path& made) {
    return RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "1", "-ar",
                    "8000", "-metadata", "title=" + title, "-metadata", "artist=" + artist, "-f", "wav", made.string()})
               .status == 0;
  });
}

// INFO text that is well-formed UTF-8 reads as UTF-8, other text in the ANSI code page: zbtags
// shows the names as written, and the library holds the song under the artist of the MP3s beside
// it (one artist, not a second one spelt "Ã‰mile").
TEST_F(NamesOnTheCard, WaveSongsTaggedByOtherToolsReadWithTheirAccents) {
  const struct {
    const char* file;
    std::string title, artist;  // as written into the file
  } cases[] = {
      {"03 - Soir.wav", "Soir d'\xc3\xa9t\xc3\xa9", kArtist},       // UTF-8
      {"04 - Nuit.wav", "Nuit d'\xe9t\xe9", "\xc9mile Durand"},  // the same names in 1252
  };
  for (const auto& c : cases) ASSERT_TRUE(MakeInfoTaggedWave(album / c.file, c.title, c.artist)) << c.file;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun tags = Zb("zbtags", {(album / c.file).string()});
    EXPECT_EQ(tags.status, 0) << tags.err;
    EXPECT_NE(tags.out.find("Artist = " + kArtist + "\n"), std::string::npos) << tags.out;
  }
  const ToolRun first = Zb("zbtags", {(album / cases[0].file).string()});
  EXPECT_NE(first.out.find("Song title = Soir d'\xc3\xa9t\xc3\xa9\n"), std::string::npos) << first.out;
  const ToolRun second = Zb("zbtags", {(album / cases[1].file).string()});
  EXPECT_NE(second.out.find("Song title = Nuit d'\xc3\xa9t\xc3\xa9\n"), std::string::npos) << second.out;

  const ToolRun scan = Zb("zblibrary", {"scan", "\\Storage Card"});
  ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
  EXPECT_EQ(Sources("Artist=" + kArtist),
            (std::vector<std::string>{CardPath({kArtist, kAlbum, kJour}), CardPath({kArtist, kAlbum, kCreme}),
                                      CardPath({kArtist, kAlbum, cases[0].file}), CardPath({kArtist, kAlbum, cases[1].file})}));
}

}  // namespace
}  // namespace zb::testing
