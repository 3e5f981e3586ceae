// The card the search's tests scan: songs encoded by lame and oggenc whose artist, album, title
// or album artist hold "moon" in different ways, and a podcast that also does, which searches
// leave out. The Podcast Handler listens while the card is scanned, so the podcast is marked.
#pragma once
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/search/content_search.h"
#include "plugins/gen/testing/scanned_card.h"

namespace zb::testing {

inline const std::vector<MediaFile> kSearchCard = {
    {.file = "a1.mp3", .title = "Blue Moon", .artist = "Alpha", .album = "Night", .albumArtist = "Alpha", .track = 2},
    {.file = "a2.ogg", .title = "Moon River", .artist = "Beta", .album = "Moon Songs", .albumArtist = "Beta", .track = 1},
    {.file = "a3.mp3", .title = "Sunrise", .artist = "Moonlight Band", .album = "Day", .albumArtist = "Zed", .track = 1},
    {.file = "a4.ogg", .title = "Other", .artist = "Gamma", .album = "Rest", .albumArtist = "Gamma", .genre = "Moonbeat",
     .track = 3},
    {.file = "a5.mp3", .title = "Dawn", .artist = "Alpha", .album = "Night", .albumArtist = "Alpha", .track = 1},
    {.file = "pod.mp3", .title = "Moon talk", .artist = "Host", .album = "Show", .genre = "Podcast"},
};

class SearchCardTest : public ScannedCardTest {
 protected:
  void SetUp() override {
    Encode(kSearchCard);
    GetSettings()->minimumSizeAudioFile = 0;
    StartPlugin(kSearchPlugin);
    StartAlso(kPodcastPlugin);
    Share(GenRecordAt(kBrowserPlugin));
    ASSERT_EQ(ScanCard(), static_cast<int>(kSearchCard.size()));
  }
  void Search(int stagType, const char16_t* keywords) {
    WriteSettingNumber(*record_, u"stagType", stagType);
    WriteSettingString(*record_, u"smatch", keywords);
  }
  // The files RunContentSearch hands out, in its order; "no list" without one.
  std::vector<std::string> Found(HWND cancelWindow = nullptr) {
    IMediaList* list = reinterpret_cast<IMediaList*>(1);
    EXPECT_EQ(RunContentSearch(nullptr, &list, cancelWindow), 0);
    if (!list) return {"no list"};
    std::vector<std::string> files = Files(list);
    list->Release();
    return files;
  }
};

using FileList = std::vector<std::string>;

}  // namespace zb::testing
