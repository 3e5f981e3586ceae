// The player program playing a file headless, as a real process: an MP3, Ogg Vorbis or WMA file
// named on its command line plays to its end into the WAVE-file device, byte for byte what the
// decoder alone makes of it; a second start's "/ENQUEUE" grows the running copy's playlist and a
// bare one leaves it be; and zbdev, from a process of its own, reads the window's words, drives the
// transport and hears each new title.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device_screen.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryW(u"\\Music", nullptr);
    ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 3));
    fs::copy_file(device.Host("Music/a.mp3"), device.Host("Music/b.mp3"));
    // What the decoder alone makes of the file.
    ASSERT_EQ(RunTool({ZBDECODE_PATH, device.Host("Music/a.mp3").string(), reference.string()}).status, 0);
    // The program's folder holds a plug-in that writes down the end-of-stream phases.
    fs::create_directories(folder / "program");
    fs::copy_file(GEN_END_EVENTS_PATH, folder / "program" / "gen_events.dll");
    device.WriteProfile("[program]\nhost = " + (folder / "program").string() + "\n");
  }
  void TearDown() override {
    fs::remove_all(folder);
  }

  // Starts the player with `path` on its command line and checks what the device got against the
  // decoder's own WAVE file of it.
  void PlaysToItsEnd(const std::string& path, const fs::path& decoded) {
    const std::vector<char> expected = WaveData(decoded);
    ASSERT_GT(expected.size(), 500000u);
    PlayerProcess player({path});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    // The device writes what it got when the output closes at the end of the stream.
    std::vector<fs::path> written;
    for (int waited = 0; waited < 30000; waited += 50) {
      written = Recordings(recording);
      if (!written.empty() && WaveData(written.front()).size() >= expected.size()) break;
      RealSleep(50);
    }
    // Played to its end: nothing is open any more, so the close is not held off.
    EXPECT_EQ(AskUntil(window, 121, 0), 0);
    EXPECT_EQ(player.Stop(), 0);
    written = Recordings(recording);
    ASSERT_EQ(written.size(), 1u) << "one recording holds the stream";
    EXPECT_TRUE(WaveData(written.front()) == expected) << "the whole decoded stream, as the decoder made it";
    // The plug-ins heard the end: phase 0 before and as the next item is chosen, then the end.
    std::ifstream phases(device.Host("end_phases.txt"));
    const std::string heard((std::istreambuf_iterator<char>(phases)), std::istreambuf_iterator<char>());
    EXPECT_EQ(heard, "0\n0\n2\n");
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  fs::path folder = fs::temp_directory_path() / ("zonbrel-playback-" + std::to_string(getpid()));
  bool made = fs::create_directories(folder);
  fs::path reference = folder / "reference.wav";
  fs::path recording = folder / "out.wav";
  EnvScope audio{"ZONBREL_AUDIO", "wav:" + recording.string()};
};

TEST_F(Playback, AFileOnTheCommandLinePlaysToItsEndIntoTheWaveFile) { PlaysToItsEnd("\\Music\\a.mp3", reference); }

TEST_F(Playback, AnOggFileOnTheCommandLinePlaysToItsEndIntoTheWaveFile) {
  fs::copy_file(fs::path(OGG_FIXTURE_FOLDER) / "s44k_q3.ogg", device.Host("Music/c.ogg"));
  const fs::path oggReference = folder / "ogg_reference.wav";
  ASSERT_EQ(RunTool({ZBDECODE_PATH, device.Host("Music/c.ogg").string(), oggReference.string()}).status, 0);
  PlaysToItsEnd("\\Music\\c.ogg", oggReference);
}

TEST_F(Playback, AWmaFileOnTheCommandLinePlaysToItsEndIntoTheWaveFile) {
  fs::copy_file(fs::path(MP3_FIXTURE_FOLDER) / "four.wma", device.Host("Music/d.wma"));
  const fs::path wmaReference = folder / "wma_reference.wav";
  ASSERT_EQ(RunTool({ZBDECODE_PATH, device.Host("Music/d.wma").string(), wmaReference.string()}).status, 0);
  PlaysToItsEnd("\\Music\\d.wma", wmaReference);
}

// A start with one file opens the sound device once, for that file's format, and never only to
// ask it something: each open is slow on a machine whose sound goes through SDL.
TEST_F(Playback, AStartWithAFileOpensTheSoundDeviceOnceForItsFormat) {
  PlayerProcess player({"\\Music\\a.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  std::ifstream log(device.Host(".zonbrel/debug.log"), std::ios::binary);
  std::vector<std::string> opens;
  for (std::string line; std::getline(log, line);)
    if (const size_t at = line.find("waveOut: opened "); at != std::string::npos) opens.push_back(line.substr(at));
  EXPECT_EQ(opens, std::vector<std::string>{"waveOut: opened 44100 Hz, 16 bits, 2 channels"});
  EXPECT_EQ(player.Stop(), 0);
}

// An ID3v1 tag with the artist and album, appended to an MP3 file.
void TagMp3(const fs::path& mp3, const std::string& artist, const std::string& album) {
  std::string tag = "TAG";
  for (const std::string& field : {std::string("Song"), artist, album}) tag += field.substr(0, 30) + std::string(30 - std::min<size_t>(field.size(), 30), '\0');
  tag += std::string(4 + 30, '\0') + std::string(1, '\xFF');
  std::ofstream(mp3, std::ios::binary | std::ios::app) << tag;
}

// Pixels of the built-in skin's artist line (light grey text) on the device's screen, polled
// until there are some or `ms` of real time passed. The skin's rows start at the window's top,
// below the title bar: the title line would otherwise be taken for the artist's.
int ArtistLineInk(HWND window, int ms) {
  RECT frame{};
  GetWindowRect(window, &frame);
  int ink = 0;
  for (int waited = 0; waited <= ms && ink <= 20; waited += 100) {
    const zb::screen::Picture p = DeviceScreen();
    ink = 0;
    for (int y = frame.top + 52; y < frame.top + 68 && p.height >= 320; ++y)
      for (int x = 8; x < 232; ++x) {
        const uint32_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
        ink += ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) > 150 && (c & 0xFF) > 150;
      }
    if (ink <= 20) RealSleep(100);
  }
  return ink;
}

// The artist and album lines show the current item's tags when the player moves on by itself
// (to a file the library has not stored yet) and after Stop, as the title line does.
TEST_F(Playback, TheTagLinesFollowTheItemWhenItMovesOnByItselfAndAfterStop) {
  EnvScope silent{"ZONBREL_AUDIO", "null"};
  ASSERT_TRUE(MakeMp3(device.Host("Music/short.mp3"), 3));
  ASSERT_TRUE(MakeMp3(device.Host("Music/long.mp3"), 20));
  TagMp3(device.Host("Music/short.mp3"), "First Artist", "First Album");
  TagMp3(device.Host("Music/long.mp3"), "Second Artist", "Second Album");
  PlayerProcess player({"\\Music\\short.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  // Paused while the second item is enqueued, so that a slow start of the second program
  // cannot let the first item end before there is one to move on to.
  auto press = [window](WPARAM command) {
    SendMessageW(window, 1428, command, 1);
    SendMessageW(window, 1428, command, 2);
  };
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing the first item";
  press(3);
  ASSERT_EQ(AskUntil(window, 122, 1), 1) << "paused";
  PlayerProcess second({"/ENQUEUE", "\\Music\\long.mp3"});
  EXPECT_EQ(second.Wait(kLoadedMachineMs), 0);
  ASSERT_EQ(AskUntil(window, 125, 2), 2) << "enqueued";
  press(3);
  ASSERT_EQ(AskUntil(window, 123, 1), 1) << "moved on to the second item by itself";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing it";
  EXPECT_GT(ArtistLineInk(window, 15000), 20) << "the second item's artist is shown";
  zb::screen::WritePng(DeviceScreen(), "program_tags_moved_on.png");  // for a person to look at
  press(4);  // Stop, pressed and released as the skin's button sends it
  ASSERT_EQ(AskUntil(window, 121, 0), 0) << "stopped";
  EXPECT_GT(ArtistLineInk(window, 15000), 20) << "still shown after Stop";
  EXPECT_EQ(player.Stop(), 0);
}

// A file whose data stops before its end (cut short before it plays, or while it plays, as a copy
// that is still being written or a card that fails) ends early; the playlist moves on to the next
// item all the same, and that one plays.
TEST_F(Playback, AFileCutShortEndsEarlyAndThePlaylistMovesOnToTheNextItem) {
  EnvScope silent{"ZONBREL_AUDIO", "null"};
  KeepClosableWhilePlaying();
  ASSERT_TRUE(MakeMp3(device.Host("Music/long.mp3"), 60));
  ASSERT_TRUE(MakeMp3(device.Host("Music/next.mp3"), 20));
  const uintmax_t whole = fs::file_size(device.Host("Music/long.mp3"));
  for (const bool whilePlaying : {false, true}) {
    SCOPED_TRACE(whilePlaying ? "cut while it plays" : "cut before it plays");
    fs::copy_file(device.Host("Music/long.mp3"), device.Host("Music/cut.mp3"), fs::copy_options::overwrite_existing);
    if (!whilePlaying) fs::resize_file(device.Host("Music/cut.mp3"), whole / 20);
    // A playlist of the two, in that order.
    std::ofstream(device.Host("Music/two.m3u")) << "cut.mp3\r\nnext.mp3\r\n";
    PlayerProcess player({"\\Music\\two.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 125, 2), 2) << "the playlist's two items";
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing the first";
    EXPECT_EQ(SendMessageW(window, 1428, 123, 3), 0);
    if (whilePlaying) {
      ReadUntil([window] { return SendMessageW(window, 1428, 105, 3); }, [](LRESULT ms) { return ms >= 1000; });
      fs::resize_file(device.Host("Music/cut.mp3"), whole / 20);
    }
    // What the file source read ahead before the cut still plays: up to a minute is given.
    LRESULT current = 0;
    for (int tries = 0; tries < 3 && current != 1; ++tries) current = AskUntil(window, 123, 1);
    EXPECT_EQ(current, 1) << "moved on to the second item";
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "and it plays";
    EXPECT_EQ(player.Stop(), 0);
  }
}

TEST_F(Playback, EnqueueFromASecondStartGrowsThePlaylistWithoutPlayingIt) {
  EnvScope silent{"ZONBREL_AUDIO", "null"};
  // Closed from outside while it still plays: the setting that keeps it playing is off.
  KeepClosableWhilePlaying();
  PlayerProcess player({"\\Music\\a.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, 1428, 125, 3), 1) << "the first copy's playlist";
  PlayerProcess second({"/ENQUEUE", "\\Music\\b.mp3"});
  EXPECT_EQ(AskUntil(window, 125, 2), 2) << "grown by the enqueued file";
  EXPECT_EQ(SendMessageW(window, 1428, 123, 3), 0) << "the first item stays current";
  // A bare switch, alone or with blanks after it, adds nothing and changes nothing.
  for (std::vector<std::string> bare : {std::vector<std::string>{"/ENQUEUE"}, std::vector<std::string>{"/enqueue", " \t "}}) {
    PlayerProcess third(bare);
    EXPECT_EQ(third.Wait(kLoadedMachineMs), 0);
    EXPECT_EQ(SendMessageW(window, 1428, 125, 3), 2) << bare.size() << " the playlist is as it was";
  }
  PlayerProcess volume({"/VOLUME=40"});
  EXPECT_EQ(AskUntil(window, 110, 40), 40);
  EXPECT_EQ(second.Wait(kLoadedMachineMs), 0);
  EXPECT_EQ(volume.Wait(kLoadedMachineMs), 0);
  EXPECT_EQ(player.Stop(), 0);
}

// zbdev as the Today item reaches the player from its own process: the first line it printed.
std::string Zbdev(std::vector<std::string> args) {
  args.insert(args.begin(), ZBDEV_PATH);
  const std::string out = RunTool(std::move(args)).out;
  return out.substr(0, out.find('\n'));
}

// A remote command of the control message through zbdev; its answer.
long long Remote(int command, int argument = 0) {
  const std::string answer =
      Zbdev({"send", "Zonbrel", "1428", std::to_string(static_cast<DWORD>(MAKELONG(command, argument))), "3"});
  return std::strtoll(answer.c_str(), nullptr, 10);
}

// A press and release of a command as the skin's buttons send it, through zbdev.
void Press(int command) {
  for (const char* phase : {"1", "2"}) Zbdev({"send", "Zonbrel", "1428", std::to_string(command), phase});
}

// The main window's three words as zbdev lists them.
std::vector<LONG> Words() {
  std::istringstream lines(RunTool({ZBDEV_PATH, "windows"}).out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" words ");
    if (line.find("class \"Zonbrel\"") == std::string::npos || at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 7));
    std::vector<LONG> values;
    for (std::string word; words >> word;) values.push_back(static_cast<LONG>(std::stoul(word, nullptr, 16)));
    return values;
  }
  return {};
}

TEST_F(Playback, FromOutsideZbdevReadsTheWordsDrivesTheTransportAndHearsEachNewTitle) {
  EnvScope paced{"ZONBREL_AUDIO", "null"};
  ASSERT_TRUE(MakeMp3(device.Host("Music/long.mp3"), 40));
  fs::copy_file(device.Host("Music/long.mp3"), device.Host("Music/other.mp3"));
  KeepClosableWhilePlaying();
  PlayerProcess player({"\\Music\\long.mp3"});
  ASSERT_NE(WaitForShownWindow(), nullptr);
  ASSERT_EQ(ReadUntil([] { return Remote(121); }, [](LRESULT v) { return v == 1; }), 1) << "playing";
  // The words: their size, then position and length once the status refresh ran.
  std::vector<LONG> words = Words();
  for (const Deadline deadline; !deadline.Passed() && (words.size() != 3 || words[2] == -1);) {
    RealSleep(50);
    words = Words();
  }
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], 12);
  EXPECT_GT(words[2], 39000);
  EXPECT_LT(words[2], 41000);
  EXPECT_GE(words[1], 0);
  EXPECT_LE(words[1], words[2]);
  EXPECT_EQ(Remote(100), 351);
  EXPECT_EQ(Remote(104), words[2]);

  Press(3);  // pause
  EXPECT_EQ(Remote(122), 1) << "paused";
  Press(3);
  EXPECT_EQ(Remote(122), 0) << "playing again";
  Press(4);  // stop
  EXPECT_EQ(Remote(121), 0) << "stopped";
  EXPECT_EQ(Remote(104), 0) << "nothing open has no length";
  Press(2);  // play
  EXPECT_EQ(ReadUntil([] { return Remote(121); }, [](LRESULT v) { return v == 1; }), 1) << "playing again";
  Remote(101, 12);  // to 12 s; the decoder gets there on its thread
  EXPECT_GE(ReadUntil([] { return Remote(105); }, [](LRESULT v) { return v >= 12000; }), 12000);
  auto position = [] {
    const std::vector<LONG> now = Words();
    return now.size() == 3 ? now[1] : -1;
  };
  EXPECT_GE(ReadUntil(position, [](LRESULT v) { return v >= 12000; }), 12000)
      << "the position word follows";
  Remote(111, 40);
  EXPECT_EQ(Remote(110), 40);

  // A client event for the titles; each new title sets it once.
  const std::string number = Zbdev({"copydata", "Zonbrel", "232", "Zonbrel/Stream/Title"});
  ASSERT_GE(std::atoi(number.c_str()), 2);
  const std::string titles = "Zonbrel/Stream/Title" + number;
  EXPECT_EQ(Zbdev({"wait", titles, "0"}), "timeout") << "no new title since it was registered";
  EXPECT_EQ(Zbdev({"copydata", "Zonbrel", "0", "/ENQUEUE \\Music\\other.mp3"}), "1");
  EXPECT_EQ(Remote(125), 2);
  Press(5);  // a quick press of next while it plays
  // Under load the first item's refresh title can be told late, before the next item's: the
  // move is waited for first, and its title then.
  EXPECT_EQ(ReadUntil([] { return Remote(123); }, [](LRESULT v) { return v == 1; }), 1) << "moved to the next item";
  EXPECT_EQ(Zbdev({"wait", titles, std::to_string(kLoadedMachineMs)}), "signalled") << "the next item's title";
  EXPECT_EQ(ReadUntil([] { return Remote(121); }, [](LRESULT v) { return v == 1; }), 1) << "and it plays";
  // The opened item's title is followed by the refresh's one with the length; after that the
  // once-a-second refresh shows the same title and tells no one. Under load the refresh's title
  // can come late, so a few quiet windows are allowed for it; a refresh that told every time
  // would fill them all.
  std::string heard;
  for (int window = 0; window < 3; ++window)
    if ((heard = Zbdev({"wait", titles, "2500"})) == "timeout") break;
  EXPECT_EQ(heard, "timeout") << "once for one title";
  EXPECT_EQ(Remote(124, 0), 1);
  EXPECT_EQ(Zbdev({"wait", titles, std::to_string(kLoadedMachineMs)}), "signalled") << "the first item's title again";
  Remote(136, std::atoi(number.c_str()));
  Press(5);
  EXPECT_EQ(Zbdev({"wait", titles, "300"}), "timeout") << "closed by remote command 136";
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
