// Browse > Search in the running player over the common tags: a song whose title, artist and
// album artist all hold the word typed is one row and one playlist entry, not one per tag; the
// list it plays holds each song found once, as a list saved from the player shows.
#include <string>

#include "browse_on_display.h"
#include "plugins/gen/testing/encoded_media.h"

namespace zb::testing {
namespace {

// Søren in UTF-8.
constexpr char kSoren[] = "S\xc3\xb8ren";

class BrowseSearchOnceInPlayer : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    CreateDirectoryW(u"\\My Documents", nullptr);
    const std::string soren = kSoren;
    const MediaFile songs[] = {
        // Title, artist and album artist; the album does not.
        {.file = "s1.mp3", .title = soren + " Sings", .artist = soren, .album = "Live", .albumArtist = soren, .track = 1},
        // The title alone.
        {.file = "s2.mp3", .title = "For " + soren, .artist = "Ruby Lane", .album = "Road", .albumArtist = "Ruby Lane", .track = 2},
        {.file = "en.mp3", .title = "Morning", .artist = "Ruby Lane", .album = "Road", .albumArtist = "Ruby Lane", .track = 1},
    };
    for (const MediaFile& song : songs) {
      std::string why;
      ASSERT_TRUE(EncodeMedia(device.card(), song, &why)) << why;
    }
    ScanCard();
    Start({"\\Storage Card\\en.mp3"});
    ASSERT_EQ(AskUntil(window, 125, 1), 1);
  }
  // How often a saved list's text names `file`.
  static size_t Count(const std::string& text, const std::string& file) {
    size_t n = 0;
    for (size_t at = text.find(file); at != std::string::npos; at = text.find(file, at + 1)) ++n;
    return n;
  }
};

TEST_F(BrowseSearchOnceInPlayer, ASongMatchingInThreeTagsIsListedAndPlayedOnce) {
  // Both songs are found however the typing was cut into searches; the list then holds two rows,
  // not the four a row per matching tag makes.
  HWND box = nullptr;
  ASSERT_NO_FATAL_FAILURE(SearchFor(kSoren, 2, &box));
  // Down takes the focus to the list, Right opens its first row: the results play from there.
  Keys({"Down", "Right"});
  ASSERT_TRUE(Gone(box));
  EXPECT_EQ(AskUntil(window, 125, 2), 2) << "the playlist holds each song found once";
  const std::string saved = SavedPlaylistText(window, u"\\My Documents\\found.m3u", device.Host("My Documents/found.m3u"),
                                              [](const std::string& text) { return text.find("s2.mp3") != std::string::npos; });
  EXPECT_EQ(Count(saved, "s1.mp3"), 1u) << saved;
  EXPECT_EQ(Count(saved, "s2.mp3"), 1u) << saved;
  EXPECT_EQ(Count(saved, "en.mp3"), 0u) << saved;
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
