// The card the Podcast Handler's tests scan: files tagged by lame that are podcasts by their
// genre, their category, their name, their folder or the iTunes flag, and files that are not.
#pragma once
#include "plugins/gen/podcast/podcast_handler.h"
#include "plugins/gen/testing/scanned_card.h"

namespace zb::testing {

// In this order the letters of the tests' expectations.
inline const std::vector<MediaFile> kPodcastCard = {
    {.file = "pod.mp3", .title = "Episode", .genre = "Podcast"},
    {.file = "talk.mp3", .title = "Chat", .genre = "Talk Radio"},
    {.file = "news.mp3", .title = "Today", .genre = "Speech", .category = "Daily NEWS"},
    {.file = "my_podcast_ep.mp3", .title = "Named", .genre = "Rock"},
    {.file = "flagged.mp3", .title = "Flag", .genre = "Rock", .podcastFlag = "0"},
    {.file = "plain.mp3", .title = "Song", .genre = "Rock"},
    {.file = "Podcasts/show.mp3", .title = "Show", .genre = "Rock"},
};

// The card scanned while the handler listens to the library.
class PodcastCardTest : public ScannedCardTest {
 protected:
  void SetUp() override {
    Encode(kPodcastCard);
    GetSettings()->minimumSizeAudioFile = 0;
    StartPlugin(kPodcastPlugin);
    ASSERT_EQ(ScanCard(), static_cast<int>(kPodcastCard.size()));
  }
  // 'P' for each card file in `files`, '-' for the others, in the card's order.
  static std::string Letters(const std::vector<std::string>& files) {
    std::string letters;
    for (const MediaFile& m : kPodcastCard)
      letters += std::find(files.begin(), files.end(), m.file) != files.end() ? 'P' : '-';
    return letters;
  }
};

}  // namespace zb::testing
