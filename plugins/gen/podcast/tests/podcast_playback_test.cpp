// The player with the Podcast Handler's hook, over real files: a podcast resumes from its
// bookmark (event 10), keeps its bookmark when the player moves on (event 12), stops the player
// at its end when asked (event 9) and is skipped while shuffling (event 8) - each only while its
// switch is on, and never for an item that is no podcast.
#include <gtest/gtest.h>

#include "core/interface/player_events.h"
#include "core/settings/bookmark_list.h"
#include "core/window/main_window_messages.h"
#include "plugins/gen/player_window.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/podcast/podcast_handler.h"
#include "plugins/gen/testing/scanned_card.h"
#include "playlist.h"

namespace zb::testing {
namespace {

// A later hook that would forget every resume position, as a skin with a Stop button and
// "resetBookmarksAuto" make the player do.
int ForgetEveryPosition(UINT event, void*, UINT, void* out, UINT* outSize) {
  if (event & PLAYER_EVENT_QUERY) return (event & ~PLAYER_EVENT_QUERY) == PLAYER_EVENT_FORGET_RESUME ? 0 : E_FAIL;
  if (event != PLAYER_EVENT_FORGET_RESUME || !out || !outSize) return E_FAIL;
  *static_cast<DWORD*>(out) = 1;
  return 0;
}

// Ten seconds each, so that a position past the player's 7.5 s threshold can be kept.
const std::vector<MediaFile> kCard = {
    {.file = "a.mp3", .title = "Song A", .genre = "Rock", .seconds = 10},
    {.file = "p.mp3", .title = "Episode", .genre = "Podcast", .seconds = 10},
    {.file = "b.mp3", .title = "Song B", .genre = "Rock", .seconds = 10},
};
enum { kSongA = 0, kEpisode = 1, kSongB = 2 };

class PodcastPlayback : public ScannedCardTest {
 protected:
  void SetUp() override {
    Encode(kCard);
    GetSettings()->minimumSizeAudioFile = 0;
    StartPlugin(kPodcastPlugin);
    ASSERT_EQ(ScanCard(), 3);
    AnswerApiRequests();
    AddToPlaylist({"a.mp3", "p.mp3", "b.mp3"});
  }
  void TearDown() override {
    core_->RemoveEventHook(ForgetEveryPosition);
    ScannedCardTest::TearDown();
  }
  void Switches(int skip, int resume, int noAdvance) {
    WriteSettingNumber(*record_, u"podcast_skipWhenShuffling", skip);
    WriteSettingNumber(*record_, u"podcast_autoResume", resume);
    WriteSettingNumber(*record_, u"podcast_noAdvance", noAdvance);
  }
  void Shuffle(bool on) {
    SendMessageW(window_.Handle(), WM_ZB_COMMAND, MAKEWPARAM(109, on ? 1 : 0), ZB_CMDSRC_API);
    ASSERT_EQ(SendMessageW(window_.Handle(), WM_ZB_COMMAND, ZB_API_GET_SHUFFLE, ZB_CMDSRC_API), on ? 1 : 0);
  }
  void PlayRow(int row) {
    core_->SelectItem(row);
    core_->Play(FALSE);
    ASSERT_TRUE(core_->IsPlaying());
    ASSERT_EQ(core_->GetCurrentPath(), CardFile(kCard[row].file));
  }
  // Where the player told the decoder to start; -1 for the item's beginning.
  int StartPosition() {
    DecModule* decoder = core_->GetDecoder();
    return decoder && (decoder->playFlags & DEC_PLAY_START_AT_POSITION) ? decoder->startPosition : -1;
  }
  // What the hooks answer the player's question `event` for the playing item: the out word, or
  // -1 when no hook took the question.
  LONG Answer(UINT event) {
    DWORD out = 0xABCD;
    UINT size = sizeof out;
    return core_->DispatchToHooks(event, nullptr, 0, &out, &size) >= 0 ? static_cast<LONG>(out) : -1;
  }
};

TEST_F(PodcastPlayback, TheHookTakesItsFourEventsAndTheBareQuery) {
  PlayerEventHook hook = GenEventHookAt(kPodcastPlugin);
  for (UINT event : {0u, 8u, 9u, 10u, 12u}) EXPECT_EQ(hook(PLAYER_EVENT_QUERY | event, nullptr, 0, nullptr, nullptr), 0) << event;
  for (UINT event : {3u, 4u, 11u, 34u, 40u}) EXPECT_EQ(hook(PLAYER_EVENT_QUERY | event, nullptr, 0, nullptr, nullptr), E_FAIL) << event;
}

TEST_F(PodcastPlayback, APodcastResumesFromItsBookmark) {
  GetSettings()->autoResume = 0;
  for (int row : {kSongA, kEpisode}) core_->GetBookmarkList()->Set(CardFile(kCard[row].file).c_str(), 4000);
  struct Case {
    int resume, row;
    int start;
  };
  const Case cases[] = {{1, kEpisode, 4000}, {1, kSongA, -1}, {0, kEpisode, -1}};
  for (const Case& c : cases) {
    Switches(1, c.resume, 0);
    PlayRow(c.row);
    EXPECT_EQ(StartPosition(), c.start) << "autoResume " << c.resume << ", row " << c.row;
    core_->Stop(FALSE);
    core_->GetBookmarkList()->Set(CardFile(kCard[c.row].file).c_str(), 4000);
  }
}

TEST_F(PodcastPlayback, APodcastKeepsItsBookmarkWhenThePlayerMovesOn) {
  core_->AddEventHook(ForgetEveryPosition);
  struct Case {
    int resume, row;
    bool kept;
  };
  const Case cases[] = {{1, kEpisode, true}, {1, kSongA, false}, {0, kEpisode, false}};
  for (const Case& c : cases) {
    Switches(1, c.resume, 0);
    PlayRow(c.row);
    EXPECT_EQ(Answer(PLAYER_EVENT_FORGET_RESUME), c.kept ? 0 : 1);
    // Past the 7.5 s under which the player keeps no position. The decoder seeks on its thread
    // and drops a seek asked while it is still starting, so the seek is asked again (bounded).
    for (int attempt = 0; attempt < 20 && core_->GetOutputTime() < 8000; ++attempt) {
      core_->SeekTo(8000, 0);
      for (int wait = 0; wait < 50 && core_->GetOutputTime() < 8000; ++wait) Sleep(10);
    }
    ASSERT_GE(core_->GetOutputTime(), 8000);
    core_->RefreshNowPlaying();
    core_->NextItem(TRUE);
    const LONG kept = core_->GetBookmarkList()->GetPosition(CardFile(kCard[c.row].file).c_str());
    if (c.kept)
      EXPECT_GT(kept, 7500) << "row " << c.row;
    else
      EXPECT_EQ(kept, -1) << "autoResume " << c.resume << ", row " << c.row;
    core_->Stop(FALSE);
  }
}

TEST_F(PodcastPlayback, ThePlayerStopsAfterAPodcastWhenAsked) {
  struct Case {
    int noAdvance, row;
    bool stops;
  };
  const Case cases[] = {{1, kEpisode, true}, {0, kEpisode, false}, {1, kSongA, false}};
  for (const Case& c : cases) {
    Switches(1, 1, c.noAdvance);
    PlayRow(c.row);
    core_->OnStreamEnded(STREAM_ENDED_NORMAL);
    const int next = c.row + 1;
    EXPECT_EQ(core_->GetCurrentPath(), CardFile(kCard[c.stops ? c.row : next].file)) << "noAdvance " << c.noAdvance;
    EXPECT_EQ(core_->IsPlaying(), !c.stops);
    core_->Stop(FALSE);
  }
}

TEST_F(PodcastPlayback, PodcastsAreSkippedOnlyWhileShuffling) {
  // As the player asks about each candidate.
  auto skipped = [this] {
    std::string rows;
    for (int row = 0; row < 3; ++row) {
      core_->GetPlaylist()->SetCurrentIndex(row);
      rows += core_->DispatchToHooks(PLAYER_EVENT_SKIP_ITEM, nullptr, 0, nullptr, nullptr) >= 0 ? 'S' : '-';
    }
    return rows;
  };
  struct Case {
    bool shuffle;
    int skip;
    const char* rows;
  };
  const Case cases[] = {{true, 1, "-S-"}, {false, 1, "---"}, {true, 0, "---"}};
  for (const Case& c : cases) {
    Shuffle(c.shuffle);
    Switches(c.skip, 1, 0);
    EXPECT_EQ(skipped(), c.rows) << "shuffle " << c.shuffle << ", skip " << c.skip;
  }
}

TEST_F(PodcastPlayback, ShuffledPlayNeverLandsOnAPodcast) {
  SendMessageW(window_.Handle(), WM_ZB_COMMAND, MAKEWPARAM(107, 1), ZB_CMDSRC_API);  // repeat, for many rounds
  Shuffle(true);
  Switches(1, 1, 0);
  PlayRow(kSongA);
  int songs = 0;
  for (int move = 0; move < 12; ++move) {
    core_->NextItem(TRUE);
    ASSERT_NE(core_->GetCurrentPath(), CardFile("p.mp3")) << "move " << move;
    songs += core_->IsPlaying() ? 1 : 0;
  }
  EXPECT_EQ(songs, 12);
  // Switched off, a round of the shuffle comes to the episode too.
  Switches(0, 1, 0);
  bool episode = false;
  for (int move = 0; move < 6 && !episode; ++move) {
    core_->NextItem(TRUE);
    episode = core_->GetCurrentPath() == CardFile("p.mp3");
  }
  EXPECT_TRUE(episode);
  core_->Stop(FALSE);
}

TEST_F(PodcastPlayback, QuestionsWithoutAnOutWordAreLeftToOtherHooks) {
  Switches(1, 1, 1);
  PlayRow(kEpisode);
  PlayerEventHook hook = GenEventHookAt(kPodcastPlugin);
  DWORD out = 7;
  UINT wrongSize = 2;
  for (UINT event : {9u, 10u, 12u}) {
    EXPECT_EQ(hook(event, nullptr, 0, nullptr, nullptr), E_FAIL) << event;
    EXPECT_EQ(hook(event, nullptr, 0, &out, &wrongSize), E_FAIL) << event;
  }
  EXPECT_EQ(out, 7u) << "nothing written";
  core_->Stop(FALSE);
}

}  // namespace
}  // namespace zb::testing
