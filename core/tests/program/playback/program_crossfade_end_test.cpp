// The player with Crossfade on, as a real process whose sound device records what it plays at a
// device's pace: a song's stream that ends keeps its queued tail, so the last song of a list plays
// to its end and a song before it fades into the next rather than breaking off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player_process.h"
#include "product_device.h"
#include "testing/deadline.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kBytesPerSecond = 44100 * 4;
constexpr DWORD kCrossfadeMs = 1000;
// A song's whole length lies within what the output keeps queued (the crossfade and half the
// padding), so its stream ends at once with all of it still to play.
constexpr int kSongSeconds = 3;

bool EndsWith(const std::vector<char>& recorded, const std::vector<char>& song, size_t bytes) {
  return recorded.size() >= bytes && std::equal(song.end() - static_cast<std::ptrdiff_t>(bytes), song.end(),
                                                recorded.end() - static_cast<std::ptrdiff_t>(bytes));
}

// A device with Crossfade on (and on Back and Next too when asked), its recordings beside it.
class CrossfadeEnd : public ::testing::Test {
 protected:
  void CrossfadeOn(bool onBackAndNext) {
    const DWORD on = 1, crossfade = kCrossfadeMs;
    WriteSetting(u"gaplessPlayback", REG_DWORD, &on, sizeof on);
    if (onBackAndNext) WriteSetting(u"gaplessTransitions", REG_DWORD, &on, sizeof on);
    WriteSetting(u"gaplessAdjustment", REG_DWORD, &crossfade, sizeof crossfade);
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  const FolderBesideDevice recordings{device, "recording"};
  const fs::path& folder = recordings.path();
};

TEST_F(CrossfadeEnd, TheLastSongOfAListPlaysToItsEnd) {
  CrossfadeOn(false);
  const std::vector<char> first = WriteNoiseWave(device.Host("Music/first.wav"), kSongSeconds, 41);
  const std::vector<char> last = WriteNoiseWave(device.Host("Music/last.wav"), kSongSeconds, 43);
  const size_t fadeBytes = static_cast<size_t>(kBytesPerSecond) * kCrossfadeMs / 1000;

  const struct {
    const char* name;
    const char* entries;
    size_t least;  // the recording's bytes at least: the songs, less one crossfade between two
    size_t most;
  } kCases[] = {
      {"a list of one song", "\\Music\\last.wav\r\n", last.size(), last.size()},
      {"a list of two songs", "\\Music\\first.wav\r\n\\Music\\last.wav\r\n", first.size() + last.size() - fadeBytes,
       first.size() + last.size()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path recording = folder / "out.wav";
    EnvScope audio{"ZONBREL_AUDIO", "pacedwav:" + recording.string()};
    std::ofstream(device.Host("Music/list.m3u"), std::ios::binary) << c.entries;

    PlayerProcess player({"\\Music\\list.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    // After the fade, the last song is recorded unmixed to its very end.
    std::vector<char> recorded;
    for (const Deadline deadline; !EndsWith(recorded, last, last.size() - fadeBytes) && !deadline.Passed();
         RealSleep(100))
      recorded = WaveData(recording);
    EXPECT_TRUE(EndsWith(recorded, last, last.size() - fadeBytes))
        << "seconds played: " << recorded.size() / double(kBytesPerSecond);
    EXPECT_GE(recorded.size(), c.least);
    EXPECT_LE(recorded.size(), c.most);
    EXPECT_EQ(AskUntil(window, 121, 0), 0) << "the list has ended";
    EXPECT_EQ(player.Stop(), 0);
  }
}


// Two songs of user length, or one, with Crossfade ticked as a user ticks it: the fade left at its
// default (4000 ms) unless the slider was moved. Each song's stream ends with the fade and half
// the padding still queued; at the end of a list the player says it has stopped only once that
// has played, its time shown going to the song's end, so a user who closes it then has heard the
// last song to its very end (after the fade unmixed, as the decoder alone makes it).
class CrossfadeEndAtUserLength : public CrossfadeEnd {
 protected:
  static constexpr int kUserSongSeconds = 20;

  struct Case {
    const char* name;
    const char* extension;
    DWORD fadeMs;  // 0: the slider left where a new device has it
    int songs;
  };

  // The slider moved to `ms`, or, for 0, left where a new device has it.
  static void LeaveFadeAt(DWORD ms) {
    if (ms) {
      WriteSetting(u"gaplessAdjustment", REG_DWORD, &ms, sizeof ms);
      return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, u"gaplessAdjustment");
    RegCloseKey(key);
  }

  void PlaysToItsEnd(const Case& c) {
    SCOPED_TRACE(c.name);
    const DWORD on = 1;
    WriteSetting(u"gaplessPlayback", REG_DWORD, &on, sizeof on);
    LeaveFadeAt(c.fadeMs);
    const DWORD fadeMs = c.fadeMs ? c.fadeMs : 4000;
    KeepClosableWhilePlaying();
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directories(device.Host("Music"));
    const std::string extension = c.extension;
    std::string entries;
    std::vector<char> first, last;
    for (int i = 0; i < c.songs; ++i) {
      const std::string name = "song" + std::to_string(i + 1) + extension;
      ASSERT_TRUE(MakeNoiseSong(device.Host("Music/" + name), kUserSongSeconds, extension, 41 + 2u * i));
      // What the decoder alone makes of the song.
      const fs::path decoded = folder / (name + ".wav");
      ASSERT_EQ(RunTool({ZBDECODE_PATH, device.Host("Music/" + name).string(), decoded.string()}).status, 0);
      (i + 1 == c.songs ? last : first) = WaveData(decoded);
      entries += "\\Music\\" + name + "\r\n";
    }
    ASSERT_GT(last.size(), static_cast<size_t>(kBytesPerSecond) * (kUserSongSeconds - 1));
    std::ofstream(device.Host("Music/list.m3u"), std::ios::binary) << entries;
    const size_t fadeBytes = static_cast<size_t>(kBytesPerSecond) * fadeMs / 1000;
    const fs::path recording = folder / "out.wav";
    EnvScope audio{"ZONBREL_AUDIO", "pacedwav:" + recording.string()};

    PlayerProcess player({"\\Music\\list.m3u"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    // The time shown for the last song, as far as it went before the player said the list ended.
    LRESULT furthest = 0;
    const LRESULT open = ReadUntil(
        [&] {
          const LRESULT playing = SendMessageW(window, 1428, 121, 3);
          const LRESULT ms = SendMessageW(window, 1428, 105, 3);
          if (playing && SendMessageW(window, 1428, 123, 3) == c.songs - 1) furthest = std::max(furthest, ms);
          return playing;
        },
        [](LRESULT playing) { return playing == 0; });
    ASSERT_EQ(open, 0) << "the list has ended";
    EXPECT_GE(furthest, (kUserSongSeconds - 1) * 1000) << "the time shown went to the last song's end";
    // Said stopped, closed as a user closes it then: the last song was heard to its very end.
    EXPECT_EQ(player.Stop(), 0);
    const std::vector<char> recorded = WaveData(recording);
    const size_t unmixed = c.songs > 1 ? last.size() - fadeBytes : last.size();
    EXPECT_TRUE(EndsWith(recorded, last, unmixed)) << "seconds recorded: " << recorded.size() / double(kBytesPerSecond);
    // The songs, less one fade between two; no song is cut.
    const size_t whole = first.size() + last.size();
    EXPECT_GE(recorded.size(), whole - (first.empty() ? 0 : fadeBytes))
        << "seconds recorded: " << recorded.size() / double(kBytesPerSecond);
    EXPECT_LE(recorded.size(), whole);
  }
};

TEST_F(CrossfadeEndAtUserLength, TheLastOfTwoSongsPlaysToItsEndInEveryFormat) {
  const Case cases[] = {
      {"WAVE", ".wav", 0, 2},
      {"MP3", ".mp3", 0, 2},
      {"Ogg Vorbis", ".ogg", 0, 2},
      {"WMA", ".wma", 0, 2},
  };
  for (const Case& c : cases) PlaysToItsEnd(c);
}

TEST_F(CrossfadeEndAtUserLength, AtEveryFadeLengthTheLastSongPlaysToItsEnd) {
  const Case cases[] = {
      {"a fade of 1.5 s", ".wav", 1500, 2},
      {"a fade of 8 s", ".wav", 8000, 2},
      {"a list of one song, the fade at its default", ".mp3", 0, 1},
      {"a list of one song, a fade of 8 s", ".wav", 8000, 1},
  };
  for (const Case& c : cases) PlaysToItsEnd(c);
}

// With the fade on Back and Next too, Stop keeps the device for the next play, paused: a Play
// after it, of the song stopped or another, is heard and goes on, as after any stop.
TEST_F(CrossfadeEnd, APlayAfterStopIsHeard) {
  CrossfadeOn(true);
  WriteNoiseWave(device.Host("Music/song.wav"), 20, 47);
  EnvScope audio{"ZONBREL_AUDIO", "pacedwav:" + (folder / "out.wav").string()};

  PlayerProcess player({"\\Music\\song.wav"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  auto press = [window](WPARAM command) {
    SendMessageW(window, 1428, command, 1);
    SendMessageW(window, 1428, command, 2);
  };
  auto position = [window] { return SendMessageW(window, 1428, 105, 3); };
  ASSERT_GE(ReadUntil(position, [](LRESULT ms) { return ms >= 1500; }), 1500) << "the song plays";
  press(4);
  ASSERT_EQ(AskUntil(window, 121, 0), 0) << "stopped";
  press(2);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing again";
  EXPECT_GE(ReadUntil(position, [](LRESULT ms) { return ms >= 2500; }), 2500) << "and it goes on";
  EXPECT_EQ(player.Stop(), 0);
}

// The skin's Play button pauses what plays and plays what is paused: the last song's tail is a
// song that plays, its time going on, so a press while it plays pauses it, as earlier in the song,
// and the next one plays it on to its end. Stopping there cut the song and rewound the list.
TEST_F(CrossfadeEndAtUserLength, ThePlayButtonPausesTheLastSongsTailAndPlaysItOn) {
  const DWORD on = 1;
  WriteSetting(u"gaplessPlayback", REG_DWORD, &on, sizeof on);
  LeaveFadeAt(0);
  KeepClosableWhilePlaying();
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::create_directories(device.Host("Music"));
  std::vector<char> songs[2];
  for (int i = 0; i < 2; ++i) {
    const std::string name = "song" + std::to_string(i + 1) + ".wav";
    songs[i] = WriteNoiseWave(device.Host("Music/" + name), kUserSongSeconds, 41 + 2u * i);
  }
  std::ofstream(device.Host("Music/list.m3u"), std::ios::binary) << "\\Music\\song1.wav\r\n\\Music\\song2.wav\r\n";
  const fs::path recording = folder / "out.wav";
  EnvScope audio{"ZONBREL_AUDIO", "pacedwav:" + recording.string()};

  PlayerProcess player({"\\Music\\list.m3u"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  auto ask = [window](WPARAM query) { return SendMessageW(window, 1428, query, 3); };
  // Within the last song's tail: its stream ended with the fade and half the padding queued.
  const LRESULT at = ReadUntil([&] { return ask(123) == 1 ? ask(105) : 0; }, [](LRESULT ms) { return ms >= 17000; });
  ASSERT_GE(at, 17000);
  ASSERT_LT(at, 19000) << "pressed before the song's end";
  PressButton(window, 1);
  EXPECT_EQ(AskUntil(window, 122, 1), 1) << "paused";
  EXPECT_EQ(ask(121), 1) << "not stopped";
  const LRESULT pausedAt = ask(105);
  PressButton(window, 1);
  EXPECT_EQ(AskUntil(window, 122, 0), 0) << "playing on";
  LRESULT furthest = 0;
  const LRESULT open = ReadUntil(
      [&] {
        const LRESULT playing = ask(121);
        if (playing && ask(123) == 1) furthest = std::max(furthest, ask(105));
        return playing;
      },
      [](LRESULT playing) { return playing == 0; });
  ASSERT_EQ(open, 0) << "the list has ended";
  EXPECT_GE(furthest, std::max<LRESULT>(pausedAt, (kUserSongSeconds - 1) * 1000)) << "the time went on to the song's end";
  EXPECT_EQ(player.Stop(), 0);
  const std::vector<char> recorded = WaveData(recording);
  const size_t fadeBytes = static_cast<size_t>(kBytesPerSecond) * 4;
  EXPECT_TRUE(EndsWith(recorded, songs[1], songs[1].size() - fadeBytes))
      << "the last song heard to its end; seconds recorded: " << recorded.size() / double(kBytesPerSecond);
}

}  // namespace
}  // namespace zb::testing
