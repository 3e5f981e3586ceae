// An episode of a podcast feed over HTTP, in the running player with a new device's settings:
// opened from the feed on a loopback server that keeps byte ranges and left part-way, it goes on
// from where it was left when played again, and again after the player's restart. Nothing in the
// episode's address or its stream's tags says podcast: the feed does.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bookmarks_file.h"
#include "player_process.h"
#include "product_device.h"
#include "ranged_server.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFeedEpisodeSeconds = 60;
constexpr LRESULT kEpisodeLeftAtMs = 15000;
constexpr size_t kEpisodeBytesPerSecond = 44100 * 4;
// A few of the episode's 128 kbit/s frames: an eighth of a second.
constexpr size_t kFewFramesBytes = 2048;

class EpisodeFromAFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    // The player as it comes, with its plug-ins: the podcast handler among them.
    fs::create_directories(folder / "program");
    fs::copy_file(GEN_OMNIA_PATH, folder / "program" / "gen_omnia.dll");
    device.WriteProfile("[program]\nhost = " + (folder / "program").string() + "\n");
    KeepClosableWhilePlaying();
    // A tone without tags, at an address without the word.
    ASSERT_TRUE(MakeMp3(folder / "episode.mp3", kFeedEpisodeSeconds));
    const std::vector<char> bytes = FileBytes(folder / "episode.mp3");
    episode.assign(bytes.begin(), bytes.end());
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Feed() const {
    std::string items;
    for (const char* name : {"one", "two"}) {
      items += std::string("<item><title>Episode ") + name + "</title><enclosure url=\"" + server.Url(std::string("/media/") + name + ".mp3") +
               "\" length=\"" + std::to_string(episode.size()) + "\" type=\"audio/mpeg\"/></item>";
    }
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Loopback Show</title>" + items + "</channel></rss>";
  }
  void Answer(ServerConnection& c) {
    const std::string head = c.ReadHead();
    server.Record(head);
    if (head.rfind("GET /feed.xml ", 0) == 0) {
      const std::string feed = Feed();
      c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(feed.size()) +
             "\r\nConnection: close\r\n\r\n" + feed);
      return;
    }
    if (givesOut.load() && RangeAsked(head) > 0) {
      if (partsAsked++ == 0) AnswerRanged(c, head, episode, RangeServer::kCutsPartsShort, "audio/mpeg", kFewFramesBytes);
      return;
    }
    AnswerRanged(c, head, episode, RangeServer::kKeepsRanges);
  }
  // The player started with `args`, its sound recorded into `name`.wav.
  void Start(const std::string& name, std::vector<std::string> args) {
    recording = folder / (name + ".wav");
    audio.reset();
    audio = std::make_unique<EnvScope>("ZONBREL_AUDIO", "pacedwav:" + recording.string());
    player = std::make_unique<PlayerProcess>(std::move(args));
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
  }
  LRESULT Ask(WORD query) const { return SendMessageW(window, 1428, query, 3); }
  // The first episode played until past kEpisodeLeftAtMs and stopped there.
  void LeavePartWay() {
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the first one plays";
    ASSERT_GE(ReadUntil([&] { return Ask(105); }, [](LRESULT ms) { return ms >= kEpisodeLeftAtMs; }), kEpisodeLeftAtMs);
    PressButton(window, 4);
    ASSERT_EQ(AskUntil(window, 121, 0), 0) << "left part-way";
  }
  // The resume position the bookmarks file keeps for the first episode; -1 while it keeps none.
  LONG Kept() const { return KeptPosition(device.ProgramFile("bookmarks.dat"), u"/media/one.mp3"); }
  size_t Recorded() const { return WaveData(recording).size(); }
  // Play tapped: the episode goes on from `left`, long before playing from its start could have
  // brought it there; the recording since `before` holds far less than that.
  void GoesOnFrom(LRESULT left, size_t before) {
    PressButton(window, 2);
    const LRESULT at = ReadUntil([&] { return Ask(121) ? Ask(105) : 0; }, [&](LRESULT ms) { return ms >= left - 3000; });
    const size_t heard = Recorded() - before;
    EXPECT_GE(at, left - 3000) << "playing from where it was left";
    EXPECT_LT(heard, kEpisodeBytesPerSecond * static_cast<size_t>(left - 3000) / 2000)
        << "at " << at << " ms after " << heard / double(kEpisodeBytesPerSecond) << " s: resumed, not played through";
    EXPECT_EQ(Ask(123), 0) << "the episode left";
  }
  void Quit() {
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
  }

  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  fs::path folder = fs::temp_directory_path() / ("zonbrel-feed-episode-" + std::to_string(getpid()));
  bool made = fs::create_directories(folder);
  std::string episode;
  // Once set, the place the episode goes on from (a range past its start) gets a few frames and
  // the connection's end, and each ask for the rest nothing: its stream ends early at once.
  std::atomic<bool> givesOut{false};
  std::atomic<int> partsAsked{0};
  ScriptedServer server{[this](ServerConnection& c, int) { Answer(c); }};
  fs::path recording;
  std::unique_ptr<EnvScope> audio;
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
};

TEST_F(EpisodeFromAFeed, LeftPartWayItGoesOnFromThereAgainAndAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(Start("first", {server.Url("/feed.xml")}));
  ASSERT_EQ(AskUntil(window, 125, 2), 2) << "the feed's episodes";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the first one plays";
  ASSERT_GE(ReadUntil([&] { return Ask(105); }, [](LRESULT ms) { return ms >= kEpisodeLeftAtMs; }), kEpisodeLeftAtMs);
  PressButton(window, 4);
  ASSERT_EQ(AskUntil(window, 121, 0), 0) << "left part-way";
  const LRESULT left = kEpisodeLeftAtMs;

  GoesOnFrom(left, Recorded());
  Quit();

  ASSERT_NO_FATAL_FAILURE(Start("restarted", {}));
  ASSERT_EQ(AskUntil(window, 125, 2), 2) << "the list as it was";
  GoesOnFrom(left, 0);
  Quit();
}

// Play and Stop at once, before the player has refreshed its position even once: the stop
// keeps where the episode was left, it does not forget it.
TEST_F(EpisodeFromAFeed, StoppedAtOnceAfterItGoesOnItStillKeepsWhereItWasLeft) {
  ASSERT_NO_FATAL_FAILURE(Start("first", {server.Url("/feed.xml")}));
  ASSERT_NO_FATAL_FAILURE(LeavePartWay());

  PressButton(window, 2);
  PressButton(window, 4);
  ASSERT_EQ(AskUntil(window, 121, 0), 0) << "stopped again";
  GoesOnFrom(kEpisodeLeftAtMs, Recorded());
  Quit();
}

// The episode's stream ends early at once after it goes on (its server gives out): the player moves
// on to the next episode, and the first keeps where it was left, it does not forget it.
TEST_F(EpisodeFromAFeed, CutShortAtOnceAfterItGoesOnItStillKeepsWhereItWasLeft) {
  ASSERT_NO_FATAL_FAILURE(Start("first", {server.Url("/feed.xml")}));
  ASSERT_NO_FATAL_FAILURE(LeavePartWay());
  ASSERT_GE(ReadUntil([&] { return Kept(); }, [](LRESULT ms) { return ms >= kEpisodeLeftAtMs; }), kEpisodeLeftAtMs)
      << "kept at the stop";

  givesOut = true;
  PressButton(window, 2);
  ASSERT_EQ(AskUntil(window, 123, 1), 1) << "moved on to the second";
  EXPECT_GE(partsAsked.load(), 1) << "it went on from its place";
  const LRESULT kept = ReadUntil([&] { return Kept(); }, [](LRESULT ms) { return ms >= kEpisodeLeftAtMs - 3000; });
  EXPECT_GE(kept, kEpisodeLeftAtMs - 3000) << "still kept where it was left";
  Quit();
}

}  // namespace
}  // namespace zb::testing
