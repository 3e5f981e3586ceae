// Navigation over a real scanned library: the home list in both category cases, drilling through
// artists, albums, genres and years with the values each level offers, a level of a single value
// passed over both ways, Back selecting the row opened before, and "All".
#include "browser_fixture.h"

namespace zb::testing {
namespace {

const GUID kImages = {0x5BB20836, 0xDC29, 0x4391, {0xB0, 0x36, 0x41, 0x7F, 0x56, 0xD7, 0xF3, 0xC7}};
const GUID kVideos = {0x35B405E5, 0x6DB6, 0x457E, {0xB7, 0x9F, 0xBB, 0x24, 0xEE, 0xC5, 0xC9, 0xF4}};

class BrowserDrillDown : public BrowserTest {};

TEST_F(BrowserDrillDown, TheHomeListWithoutImagesAndVideos) {
  StartBrowserWith(LibrarySongs());
  std::string rows;
  RunBrowser({[&](HWND dialog) {
    rows = Joined(Rows());
    EXPECT_EQ(Narrow(Title(dialog)), "Browse");
  }});
  EXPECT_EQ(rows,
            "All Music|Album Artist|Contributing Artist|Album|Genre|Release Date|Podcasts|Playlists|Web Guide|Search|"
            "Now Playing");
}

TEST_F(BrowserDrillDown, TheHomeListWithImagesAndVideos) {
  StartBrowserWith(LibrarySongs(), {kImages, kVideos});
  std::string rows;
  RunBrowser({[&](HWND) { rows = Joined(Rows()); }});
  EXPECT_EQ(rows,
            "All Music|Album Artist|Contributing Artist|Album|Genre|Release Date|Images|Videos|Podcasts|Playlists|"
            "Web Guide|Search|Now Playing");
}

TEST_F(BrowserDrillDown, EachLevelListsTheValuesOfItsTagUnderTheValuesChosenAbove) {
  StartBrowserWith(LibrarySongs());
  struct Seen {
    std::string title, rows;
  };
  std::vector<Seen> seen;
  auto look = [&](HWND dialog) { seen.push_back({Narrow(Title(dialog)), Joined(Rows())}); };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      look,
      [&](HWND dialog) { Open(dialog, u"The Beatles"); },
      look,
      [&](HWND dialog) { Open(dialog, u"Help"); },
      look,
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].title, "Contributing Artist");
  EXPECT_EQ(seen[0].rows, "Ocean Band|Other|The Beatles") << "the first level has no All";
  EXPECT_EQ(seen[1].title, "The Beatles");
  EXPECT_EQ(seen[1].rows, "All|Abbey Road|Help") << "the artist's albums, with All on top";
  EXPECT_EQ(seen[2].title, "Help");
  EXPECT_EQ(seen[2].rows, "Shuffle All|Help|Yesterday") << "the album's songs in track order";
}

// A list reads as a person sorts it: a name with an accent stands with its base letter, not
// after the whole alphabet, and case does not part names; the songs of an album level alike.
TEST_F(BrowserDrillDown, ArtistsAndSongsSortAsAPersonReadsThem) {
  StartBrowserWith({
      {"beatles.mp3", "Help", "The Beatles", "Mixed", "Various", "Rock", "1965", 1},
      {"emile.mp3", "Été", "Émile Lavoie", "Mixed", "Various", "Rock", "1990", 2},
      {"eric.mp3", "eagle", "eric", "Mixed", "Various", "Rock", "1991", 3},
      {"zoe.mp3", "Zéro", "Zoë", "Mixed", "Various", "Rock", "1992", 4},
      {"anna.mp3", "Øresund", "Anna", "Mixed", "Various", "Rock", "1993", 5},
  });
  std::vector<std::u16string> artists, songs;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      [&](HWND) { artists = Rows(); },
      [&](HWND dialog) { Back(dialog); },
      [&](HWND dialog) { Open(dialog, u"All Music"); },
      [&](HWND) { songs = Rows(); },
  });
  EXPECT_EQ(artists, (std::vector<std::u16string>{u"Anna", u"Émile Lavoie", u"eric", u"The Beatles", u"Zoë"}));
  ASSERT_FALSE(songs.empty());
  songs.erase(songs.begin());  // Shuffle All
  EXPECT_EQ(songs, (std::vector<std::u16string>{u"eagle", u"Été", u"Help", u"Øresund", u"Zéro"}));
}

TEST_F(BrowserDrillDown, GenresYearsAndAlbumArtistsDrillByTheirOwnTags) {
  StartBrowserWith(LibrarySongs());
  std::vector<std::string> seen;
  auto look = [&](HWND) { seen.push_back(Joined(Rows())); };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Release Date"); }, look,
      [&](HWND dialog) { Open(dialog, u"2010"); }, look,
      [&](HWND dialog) { SendMessageW(dialog, WM_COMMAND, kCommandHome, 0); },
      [&](HWND dialog) { Open(dialog, u"Album"); }, look,
      [&](HWND dialog) { SendMessageW(dialog, WM_COMMAND, kCommandHome, 0); },
      [&](HWND dialog) { Open(dialog, u"Genre"); }, look,
      [&](HWND dialog) { Open(dialog, u"Rock"); }, look,
  });
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], "1965|1969|2001|2010") << "years of the release dates";
  EXPECT_EQ(seen[1], "Shuffle All|Rain|Sun") << "2010 holds one album, which is opened at once";
  EXPECT_EQ(seen[2], "Abbey Road (The Beatles)|Help (The Beatles)|Hits (Various Artists)|Waves (Ocean Band)")
      << "albums with their album artists";
  EXPECT_EQ(seen[3], "Ambient|Pop|Rock");
  EXPECT_EQ(seen[4], "Shuffle All|Come Together|Help|Yesterday") << "Rock's one artist is passed over to the songs";
}

TEST_F(BrowserDrillDown, ALevelOfOneValueIsPassedOverGoingDownAndGoingBack) {
  StartBrowserWith(LibrarySongs());
  std::vector<std::string> seen;
  auto look = [&](HWND dialog) { seen.push_back(Narrow(Title(dialog)) + ":" + Joined(Rows())); };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Genre"); },
      [&](HWND dialog) { Open(dialog, u"Ambient"); }, look,  // one artist: straight to the songs
      [&](HWND dialog) { Back(dialog); }, look,              // past the one artist, to the genres
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Ocean Band:Tide") << "Ambient's only artist is opened at once";
  EXPECT_EQ(seen[1], "Genre:Ambient|Pop|Rock");
}

TEST_F(BrowserDrillDown, BackSelectsTheRowOpenedBeforeAndAtHomeClosesTheWindow) {
  StartBrowserWith(LibrarySongs());
  std::vector<std::string> selected;
  const INT_PTR result = RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      [&](HWND dialog) { Open(dialog, u"The Beatles"); },
      [&](HWND dialog) { Open(dialog, u"Help"); },
      [&](HWND dialog) { Back(dialog); },
      [&](HWND dialog) { selected.push_back(Narrow(Title(dialog)) + ":" + Narrow(RowText(SelectedRow()))); },
      [&](HWND dialog) { Back(dialog); },
      [&](HWND dialog) { selected.push_back(Narrow(Title(dialog)) + ":" + Narrow(RowText(SelectedRow()))); },
      [&](HWND dialog) { Back(dialog); },
      [&](HWND dialog) { selected.push_back(Narrow(Title(dialog)) + ":" + Narrow(RowText(SelectedRow()))); },
      [&](HWND dialog) { Back(dialog); },
  });
  EXPECT_EQ(selected, (std::vector<std::string>{"The Beatles:Help", "Contributing Artist:The Beatles",
                                                "Browse:Contributing Artist"}));
  EXPECT_EQ(result, IDCANCEL) << "Back at the home list ends the window with 2";
}

TEST_F(BrowserDrillDown, AllListsEverySongBelowTheLevelAbove) {
  StartBrowserWith(LibrarySongs());
  std::string rows;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      [&](HWND dialog) { Open(dialog, u"The Beatles"); },
      [&](HWND dialog) { Open(dialog, 0); },  // All
      [&](HWND dialog) { rows = Narrow(Title(dialog)) + ":" + Joined(Rows()); },
  });
  EXPECT_EQ(rows, "All:Shuffle All|Come Together|Help|Yesterday");
}

bool g_refuseMedia = false;
// The player as the browser reaches it, with the library's song lists withheld while asked: a
// long query cancelled by a held Back key gives no list either.
int WithholdingPlayer(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  if (id == PLAYER_MSG_QUERY_MEDIA && g_refuseMedia) return -1;
  return PlayerCallback(id, in, inSize, out, outSize);
}

// A song list that does not come still moves one level on, empty, so that Back goes up to where
// the user was; play and enqueue without a list leave the level (and the playlist) as they are.
TEST_F(BrowserDrillDown, ASongListThatDoesNotComeMovesOneLevelAndActionsStay) {
  StartBrowserWith(LibrarySongs());
  record_->hostCallback = WithholdingPlayer;
  const std::vector<std::u16string> playlist = PlaylistPaths();
  int opened = -1, back = -1, afterPlay = -1, afterEnqueue = -1;
  std::string backTitle;
  RunBrowser({
      [&](HWND dialog) {
        g_refuseMedia = true;
        Open(dialog, u"All Music");
      },
      [&](HWND dialog) {
        opened = Navigation().depth;
        g_refuseMedia = false;
        Back(dialog);
      },
      [&](HWND dialog) {
        back = Navigation().depth;
        backTitle = Narrow(Title(dialog));
        g_refuseMedia = true;
        Act(dialog, FindRow(u"All Music"), kActionPlay);
        afterPlay = Navigation().depth;
        Act(dialog, FindRow(u"All Music"), kActionEnqueue);
        afterEnqueue = Navigation().depth;
        g_refuseMedia = false;
      },
  });
  g_refuseMedia = false;
  EXPECT_EQ(opened, 1) << "one level below home";
  EXPECT_EQ(back, 0);
  EXPECT_EQ(backTitle, "Browse") << "Back went up to the home list";
  EXPECT_EQ(afterPlay, 0);
  EXPECT_EQ(afterEnqueue, 0);
  EXPECT_EQ(PlaylistPaths(), playlist);
}

}  // namespace
}  // namespace zb::testing
