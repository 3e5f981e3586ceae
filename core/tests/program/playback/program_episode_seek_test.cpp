// An episode over HTTP in the running player, its sound recorded: from a server that keeps byte
// ranges the seek bar shows its thumb, a tap on it jumps there (the time shown and the sound both),
// and after a restart the episode goes on from its bookmark. From a server that says it takes no
// ranges no thumb shows, and where a range is refused a tap moves nothing; from hostile servers the
// time shown is always what plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device_screen.h"
#include "player_process.h"
#include "product_device.h"
#include "ranged_server.h"
#include "stepped_tone.h"
#include "testing/env_scope.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kEpisodeSeconds = 60;
// The built-in skin's seek slider and time on the 240x320 screen (twice as far on 480x640): the
// slider's track, the rows its thumb is drawn in, and the time.
constexpr int kTrackLeft = 16, kTrackWidth = 208, kTrackY = 158;
constexpr RECT kThumbRows{8, 150, 240, 166}, kTime{10, 94, 163, 124};

// The last second heard, the quarters of quiet after it passed over.
int LastHeard(const std::vector<int>& heard) {
  for (auto q = heard.rbegin(); q != heard.rend(); ++q)
    if (*q >= 0) return *q;
  return -1;
}

class EpisodeOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Serve(".mp3", "audio/mpeg"));
    KeepClosableWhilePlaying();
    // Auto-resume: the item that stopped last goes on from where it stopped.
    const DWORD lastItem = 1;
    WriteSetting(u"autoResume", REG_DWORD, &lastItem, sizeof lastItem);
  }
  void TearDown() override { fs::remove_all(folder); }

  // What the server serves from now on: the stepped tone as an `extension` file, of `contentType`,
  // named `stem` (an address of its own has no bookmark of an earlier case).
  void Serve(const std::string& extension, const char* contentType, const std::string& stem = "episode") {
    const fs::path file = folder / (stem + extension);
    ASSERT_TRUE(MakeSteppedEpisode(file, kEpisodeSeconds, extension));
    const std::vector<char> bytes = FileBytes(file);
    episode.assign(bytes.begin(), bytes.end());
    type = contentType;
    served = file.filename().string();
  }
  // The player started on the episode served, its sound recorded into `name`.wav, once it plays.
  void Start(const std::string& name) {
    recording = folder / (name + ".wav");
    audio.reset();  // the last run's goes first, or its end would put back what it found
    audio = std::make_unique<EnvScope>("ZONBREL_AUDIO", "pacedwav:" + recording.string());
    player = std::make_unique<PlayerProcess>(std::vector<std::string>{server.Url("/podcast/" + served)});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  }
  LRESULT Ask(WORD query) { return SendMessageW(window, 1428, query, 3); }
  // The time shown once it is at least `ms`; the last one read else.
  LRESULT TimeFrom(LRESULT ms) {
    return ReadUntil([this] { return Ask(105); }, [ms](LRESULT v) { return v >= ms; });
  }
  // A tap `percent` of the way along the seek slider's track, as the stylus gives it.
  void TapSeekBar(int percent) const {
    const int x = (kTrackLeft + kTrackWidth * percent / 100) * scale, y = kTrackY * scale;
    zb::input::Deliver({zb::input::Kind::StylusDown, x, y});
    zb::input::Deliver({zb::input::Kind::StylusUp, x, y});
  }
  RECT Scaled(RECT r) const { return RECT{r.left * scale, r.top * scale, r.right * scale, r.bottom * scale}; }
  // The thumbs drawn on the slider's rows: runs of columns holding the thumb's white.
  int Thumbs(const zb::screen::Picture& p) const {
    const RECT rows = Scaled(kThumbRows);
    int thumbs = 0;
    bool inThumb = false;
    for (int x = rows.left; x < rows.right && p.width >= rows.right && p.height >= rows.bottom; ++x) {
      bool white = false;
      for (int y = rows.top; y < rows.bottom && !white; ++y) white = NearOnScreen(At(p, x, y), 0xFFFFFF);
      thumbs += white && !inThumb;
      inThumb = white;
    }
    return thumbs;
  }
  // Taps `percent` of the way along the seek bar and answers where the time shown went, once it is
  // at `atLeast` or more: read when it played a second on from there, less that second (the moment
  // the output starts again at the target, the time still shows what the output held before). The
  // recording by then holds far less than it takes to play there: the time jumped.
  LRESULT TapAndFollow(int percent, LRESULT atLeast) {
    TapSeekBar(percent);
    const LRESULT there = TimeFrom(atLeast);
    EXPECT_LT(SecondsHeard(recording).size(), 4u * 20) << "at " << there << " ms: jumped, not played through";
    return TimeFrom(there + 1000) - 1000;
  }
  // The screen once the time shown reached `ms` and was drawn: the seek slider's thumb (or its
  // absence) is drawn in the same refresh as the time.
  zb::screen::Picture ScreenAt(LRESULT ms, const std::string& png) {
    EXPECT_GE(TimeFrom(ms), ms);
    const zb::screen::Picture before = DeviceScreen();
    const zb::screen::Picture p =
        ScreenWhere([&](const zb::screen::Picture& now) { return RegionDiffers(before, now, Scaled(kTime)); });
    fs::create_directories(SCREENSHOT_FOLDER);
    zb::screen::WritePng(p, (fs::path(SCREENSHOT_FOLDER) / png).string());  // for a person to look at
    return p;
  }
  // The seconds of the episode the recording holds, once it holds `quarters` quarter-seconds past
  // what it held at `since`.
  std::vector<int> HeardOnceGrown(size_t since, size_t quarters) {
    std::vector<int> heard;
    ReadUntil([&] { return static_cast<LRESULT>((heard = SecondsHeard(recording)).size()); },
              [&](LRESULT n) { return static_cast<size_t>(n) >= since + quarters; });
    return heard;
  }
  // The time shown against the sound recorded: the last second heard lies within a second of the
  // times read just before and just after the recording.
  void ExpectTimeShownIsWhatPlays() {
    const LRESULT before = Ask(105);
    const int heard = LastHeard(SecondsHeard(recording));
    const LRESULT after = Ask(105);
    EXPECT_TRUE(heard >= before / 1000 - 1 && heard <= after / 1000 + 1)
        << "the time shown is what plays: heard " << heard << " s, shown " << before << " to " << after << " ms";
  }
  void Quit() {
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  fs::path folder = fs::temp_directory_path() / ("zonbrel-episode-" + std::to_string(getpid()));
  bool made = fs::create_directories(folder);
  std::string episode;
  std::atomic<RangeServer> kind{RangeServer::kKeepsRanges};
  std::atomic<const char*> type{"audio/mpeg"};
  std::string served;
  ScriptedServer server{[this](ServerConnection& c, int) { ServeRanged(server, c, episode, kind, type.load()); }};
  fs::path recording;
  std::unique_ptr<EnvScope> audio;
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
  int scale = 1;  // the screen's width over 240
};

// The same on the small screen and the large one.
class EpisodeOnScreen : public EpisodeOverHttp, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  void SetUp() override {
    UseScreen(device, ScreenSize{GetParam().width, GetParam().height});
    scale = GetParam().width / 240;
    EpisodeOverHttp::SetUp();
  }
};

// Where the sound jumped: the first quarter heard after `since` from a second further on than
// the one heard before it by more than two. A quarter that holds both sides of the jump reads as
// neither: only quarters that the next one agrees with count. -1 when it never jumped.
int JumpedTo(const std::vector<int>& heard, size_t since) {
  int last = -1;
  for (size_t q = 0; q + 1 < heard.size(); ++q) {
    const bool agreed = heard[q] >= 0 && (heard[q + 1] == heard[q] || heard[q + 1] == heard[q] + 1);
    if (!agreed) continue;
    if (q >= since && last >= 0 && heard[q] > last + 2) return heard[q];
    last = heard[q];
  }
  return -1;
}

// The first second heard that the next quarter agrees with: a first quarter holding the start's
// moment and the resumed place reads as neither. -1 when none is.
int FirstAgreed(const std::vector<int>& heard) {
  for (size_t q = 0; q + 1 < heard.size(); ++q)
    if (heard[q] >= 0 && (heard[q + 1] == heard[q] || heard[q + 1] == heard[q] + 1)) return heard[q];
  return -1;
}

// The seconds heard, for a failure's message.
std::string Listed(const std::vector<int>& heard) {
  std::string text = "\nheard, a quarter of a second each:";
  for (int s : heard) text += " " + std::to_string(s);
  return text;
}


TEST_P(EpisodeOnScreen, FromAServerWithRangesATapSeeksAndARestartResumes) {
  ASSERT_NO_FATAL_FAILURE(Start("first"));
  EXPECT_NEAR(Ask(104) / 1000, kEpisodeSeconds, 1) << "its length, from the server's";
  EXPECT_EQ(Thumbs(ScreenAt(2000, std::string("episode_ranges_") + GetParam().name + ".png")), 1)
      << "the seek bar's thumb shows";
  const size_t before = SecondsHeard(recording).size();
  const LRESULT shown = TapAndFollow(75, 40000);
  EXPECT_LE(shown, 50000) << "a quarter of the way from the end";
  std::vector<int> heard = HeardOnceGrown(before, 16);
  EXPECT_NEAR(JumpedTo(heard, before), shown / 1000, 1) << "the sound jumped where the time did" << Listed(heard);
  EXPECT_LE(std::count_if(heard.begin(), heard.end(), [](int s) { return s > 8 && s < 40; }), 1)
      << "and played nothing between (a quarter may hold both sides of the jump)";
  heard = HeardOnceGrown(heard.size(), 4);
  ExpectTimeShownIsWhatPlays();
  const LRESULT left = Ask(105);
  Quit();

  ASSERT_NO_FATAL_FAILURE(Start("again"));
  // Resumed from its bookmark: the time is there long before the episode could have played there.
  const LRESULT resumed = TimeFrom(left - 1000);
  EXPECT_LT(SecondsHeard(recording).size(), 4u * 10) << "at " << resumed << " ms: resumed, not played through";
  heard = HeardOnceGrown(0, 8);
  // The sound from there: it started there, or jumped there after a moment of the start.
  const int jumped = JumpedTo(heard, 0);
  EXPECT_NEAR(jumped >= 0 ? jumped : FirstAgreed(heard), left / 1000, 2) << Listed(heard);
  ExpectTimeShownIsWhatPlays();
  Quit();
}

INSTANTIATE_TEST_SUITE_P(Screens, EpisodeOnScreen, ::testing::Values(kSmallScreen, kLargeScreen), ScreenTestName<NamedScreen>);

// A tap where no seek can be made moves neither the time nor the sound: the episode plays on from
// where it was, and its time shown stays what plays.
TEST_F(EpisodeOverHttp, WhereNoSeekCanBeMadeATapMovesNothing) {
  struct Case {
    const char* what;
    RangeServer kind;
    int thumbs;
    const char* extension;
    const char* type;
    bool targetUntilTaken;  // the WAVE decoder shows a seek's target until its thread takes the seek
  };
  const Case cases[] = {
      {"says_no_ranges", RangeServer::kSaysNone, 0, ".mp3", "audio/mpeg", false},
      {"no_word_of_ranges_answers_200", RangeServer::kNoRanges, 1, ".mp3", "audio/mpeg", false},
      {"says_ranges_answers_200", RangeServer::kSaysButIgnores, 1, ".mp3", "audio/mpeg", false},
      {"wrong_content_range", RangeServer::kWrongPart, 1, ".mp3", "audio/mpeg", false},
      {"wave_says_ranges_answers_200", RangeServer::kSaysButIgnores, 1, ".wav", "audio/wav", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kind = c.kind;
    ASSERT_NO_FATAL_FAILURE(Serve(c.extension, c.type));
    ASSERT_NO_FATAL_FAILURE(Start(c.what));
    EXPECT_EQ(Thumbs(ScreenAt(2000, std::string("episode_") + c.what + ".png")), c.thumbs);
    const size_t before = SecondsHeard(recording).size();
    const LRESULT tapped = Ask(105);
    TapSeekBar(75);
    // The time plays on from the tap, every time it is read while the server is asked in vain.
    auto playedOn = [tapped](LRESULT v) { return v >= tapped + 3000 && v < tapped + 10000; };
    LRESULT furthest = 0;
    const LRESULT on = ReadUntil(
        [&] {
          const LRESULT now = Ask(105);
          furthest = std::max(furthest, now);
          return now;
        },
        playedOn);
    EXPECT_TRUE(playedOn(on)) << "no jump shown: " << on << " ms after " << tapped;
    if (!c.targetUntilTaken) {
      EXPECT_LT(furthest, tapped + 10000) << "not even for a moment";
    }
    const std::vector<int> heard = HeardOnceGrown(before, 8);
    EXPECT_EQ(JumpedTo(heard, before), -1) << "no jump heard" << Listed(heard);
    ExpectTimeShownIsWhatPlays();
    Quit();
  }
}

// The same episode as an Ogg Vorbis file and as a WAVE file, whose decoders ask the source whether
// it seeks as the MP3 decoder does; from a server that cuts each part short, where what a part
// lacks comes by asking again from where it broke; and from one that keeps ranges without saying
// so, as many do. The tap lands each time.
TEST_F(EpisodeOverHttp, EachFormatAndPartsCutShortAreSoughtByATap) {
  struct Case {
    const char* extension;
    const char* type;
    RangeServer kind;
  };
  const Case cases[] = {
      {".ogg", "audio/ogg", RangeServer::kKeepsRanges},
      {".wav", "audio/wav", RangeServer::kKeepsRanges},
      {".mp3", "audio/mpeg", RangeServer::kCutsPartsShort},
      {".mp3", "audio/mpeg", RangeServer::kKeepsRangesUnsaid},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.extension + 1) + (c.kind == RangeServer::kCutsPartsShort       ? "_cut_short"
                                                             : c.kind == RangeServer::kKeepsRangesUnsaid ? "_ranges_unsaid"
                                                                                                         : "");
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(Serve(c.extension, c.type, name + "-episode"));
    kind = c.kind;
    ASSERT_NO_FATAL_FAILURE(Start(name));
    EXPECT_NEAR(Ask(104) / 1000, kEpisodeSeconds, 1) << "its length";
    EXPECT_EQ(Thumbs(ScreenAt(2000, "episode_" + name + ".png")), 1);
    const size_t before = SecondsHeard(recording).size();
    const LRESULT shown = TapAndFollow(75, 40000);
    EXPECT_LE(shown, 50000) << "a quarter of the way from the end";
    const std::vector<int> heard = HeardOnceGrown(before, 16);
    EXPECT_NEAR(JumpedTo(heard, before), shown / 1000, 1) << Listed(heard);
    ExpectTimeShownIsWhatPlays();
    Quit();
  }
}

// The WMA decoder reads through a cache that it fills with a seek to where each block starts, the
// stream's own place included: every seek lands, so the file plays whole, as the decoder alone
// makes it; from a server that keeps ranges without a word of them, and from one that keeps none,
// as from one that says it keeps them.
TEST_F(EpisodeOverHttp, AWmaFileOverHttpPlaysToItsEnd) {
  const fs::path wma = fs::path(MP3_FIXTURE_FOLDER) / "four.wma", reference = folder / "reference.wav";
  ASSERT_EQ(RunTool({ZBDECODE_PATH, wma.string(), reference.string()}).status, 0);
  const std::vector<char> expected = WaveData(reference), bytes = FileBytes(wma);
  ASSERT_GT(bytes.size(), 3u * 16384) << "more than the decoder's cache holds";
  episode.assign(bytes.begin(), bytes.end());
  type = "audio/x-ms-wma";
  const struct {
    const char* what;
    RangeServer kind;
  } servers[] = {
      {"ranges", RangeServer::kKeepsRanges},
      {"ranges_unsaid", RangeServer::kKeepsRangesUnsaid},
      {"no_ranges", RangeServer::kNoRanges},
      {"says_none", RangeServer::kSaysNone},
  };
  for (const auto& c : servers) {
    SCOPED_TRACE(c.what);
    kind = c.kind;
    recording = folder / (std::string("wma_") + c.what + ".wav");
    EnvScope written{"ZONBREL_AUDIO", "wav:" + recording.string()};
    PlayerProcess player({server.Url(std::string("/four-") + c.what + ".wma")});
    ASSERT_NE(WaitForShownWindow(), nullptr);
    std::vector<char> got;
    auto played = [&] {
      const std::vector<fs::path> files = Recordings(recording);
      got = files.empty() ? std::vector<char>() : WaveData(files.front());
      return static_cast<LRESULT>(got.size());
    };
    ReadUntil(played, [&](LRESULT n) { return static_cast<size_t>(n) >= expected.size(); });
    EXPECT_EQ(player.Stop(), 0);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the whole file, as the decoder alone makes it";
  }
}

}  // namespace
}  // namespace zb::testing

