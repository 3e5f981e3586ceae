// Browse > Podcasts > Add Podcast Feed asks for an address in a box of the player's, opened for
// the browser through the player's callback. Left open while the song ends with the small album
// art on, the player still answers another program within a second, Cancel closes the box, and
// the next song plays.
#include "box_at_song_end.h"

namespace zb::testing {
namespace {

TEST_F(BoxAtSongEnd, AddPodcastFeedLeftOpenThePlayerAnswersThroughTheSongsEndAndTheNextSongPlays) {
  ASSERT_NO_FATAL_FAILURE(PlayWithSmallArt());
  HWND browse = OpenBrowse();
  ASSERT_NE(browse, nullptr);
  Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Right"});
  ASSERT_TRUE(TitleBecomes(browse, u"Podcasts"));
  Keys({"Right"});
  HWND box = AwaitWindow(u"Add URL");
  ASSERT_NE(box, nullptr) << "the box asking for the feed's address";
  SongEndsUnder(box, {"Escape"});
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
