// What the browser hands to the real player: playing a song from a song list (the playlist is
// replaced, shuffle switched off, the opened entry plays), "Shuffle All" (shuffle on, a start
// among the songs), a list of one song, enqueueing, the Playlists level without "Save Current
// Playlist..." while the playlist is a Local Content list, and a playlist's bookmarked entry.
#include "browser_fixture.h"
#include "core/settings/bookmark_list.h"

namespace zb::testing {
namespace {

// The two values differ only in the high word that MAKEWPARAM builds from its second argument, 0
// for shuffle off and 1 for on. The tests look for them among the commands sent with
// ZB_CMDSRC_API.
constexpr WPARAM kShuffleOff = MAKEWPARAM(109, 0), kShuffleOn = MAKEWPARAM(109, 1);

// A command counts as seen only when both its wParam and its lParam match one pair that
// CommandsSeen holds. Press and release are separate pairs, so each is looked for on its own.
bool Saw(WPARAM wParam, LPARAM lParam) {
  for (const auto& [w, l] : CommandsSeen())
    if (w == wParam && l == lParam) return true;
  return false;
}
// The entry the browser asked the player to play; -1 when none.
int PlayedEntry() { return PlayStartsSeen().empty() ? -1 : static_cast<int>(PlayStartsSeen().back()); }

class BrowserPlayer : public BrowserTest {};

TEST_F(BrowserPlayer, OpeningASongPlaysItsListFromThatSongWithShuffleOff) {
  StartBrowserWith(LibrarySongs());
  // Shuffle is on before the browser runs, so the later check that it is off shows the browser
  // switched it off.
  core_->SetShuffle(TRUE);
  const INT_PTR result = RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      [&](HWND dialog) { Open(dialog, u"The Beatles"); },
      [&](HWND dialog) { Open(dialog, u"Help"); },
      [&](HWND dialog) { Open(dialog, u"Yesterday"); },
  });
  EXPECT_EQ(result, kEndedPlaying);
  // The album Help holds help.mp3 then yesterday.mp3. Opening Yesterday, its second row, makes the
  // expected entry 1.
  EXPECT_EQ(PlaylistPaths(), (std::vector<std::u16string>{CardPath("help.mp3"), CardPath("yesterday.mp3")}))
      << "the album replaced the playlist";
  EXPECT_TRUE(Saw(4, ZB_CMDSRC_PRESS) && Saw(4, ZB_CMDSRC_RELEASE)) << "Stop pressed first";
  EXPECT_TRUE(Saw(kShuffleOff, ZB_CMDSRC_API));
  EXPECT_FALSE(core_->GetShuffle());
  EXPECT_EQ(PlayedEntry(), 1);
  EXPECT_EQ(core_->GetCurrentPath(), CardPath("yesterday.mp3")) << "the player plays the opened song";
  EXPECT_TRUE(Saw(2, ZB_CMDSRC_PRESS) && Saw(2, ZB_CMDSRC_RELEASE)) << "Play pressed after the window closed";
}

TEST_F(BrowserPlayer, ShuffleAllSwitchesShuffleOnAndStartsAmongTheSongs) {
  StartBrowserWith(LibrarySongs());
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"All Music"); },
      [&](HWND dialog) { Open(dialog, 0); },  // Shuffle All
  });
  EXPECT_TRUE(Saw(kShuffleOn, ZB_CMDSRC_API));
  EXPECT_TRUE(core_->GetShuffle());
  // Shuffle All puts every library song into the playlist. The start is checked only to fall in
  // [0, size), because the choice is not fixed.
  EXPECT_EQ(PlaylistPaths().size(), LibrarySongs().size());
  EXPECT_GE(PlayedEntry(), 0);
  EXPECT_LT(PlayedEntry(), static_cast<int>(LibrarySongs().size()));
  EXPECT_FALSE(core_->GetCurrentPath().empty());
}

TEST_F(BrowserPlayer, AListOfOneSongHasNoShuffleRowAndItsOnlyRowPlaysEntryZero) {
  StartBrowserWith(LibrarySongs());
  std::string rows;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Genre"); },
      [&](HWND dialog) { Open(dialog, u"Ambient"); },
      [&](HWND) { rows = Joined(Rows()); },
      [&](HWND dialog) { Open(dialog, 0); },
  });
  // The Ambient genre holds one song, so its list has no Shuffle All row and row 0 is the song
  // itself.
  EXPECT_EQ(rows, "Tide");
  EXPECT_EQ(PlayedEntry(), 0);
  EXPECT_EQ(PlaylistPaths(), std::vector<std::u16string>{CardPath("tide.mp3")});
  EXPECT_EQ(core_->GetCurrentPath(), CardPath("tide.mp3"));
}

TEST_F(BrowserPlayer, EnqueueingAnAlbumAppendsItsSongsAndSaysSo) {
  StartBrowserWith(LibrarySongs());
  // A playlist bound to a file stands for a playlist that is not a Local Content list, which is
  // the kind that enqueueing appends to.
  core_->SetPlaylistFileName(u"\\My Documents\\mine.m3u");
  std::u16string status;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Contributing Artist"); },
      [&](HWND dialog) { Open(dialog, u"The Beatles"); },
      [&](HWND dialog) { Act(dialog, FindRow(u"Help"), kActionEnqueue); },
      [&](HWND dialog) {
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, kStatusLine, text, 64);
        status = text;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kStatusLine)));
        EXPECT_EQ(Narrow(Title(dialog)), "The Beatles") << "the level does not change";
      },
  });
  EXPECT_EQ(Narrow(status), "Help added.");
  // The playlist already held help.mp3 as its one entry. The album's two songs follow it in album
  // order, so help.mp3 appears twice.
  EXPECT_EQ(PlaylistPaths(), (std::vector<std::u16string>{CardPath("help.mp3"), CardPath("help.mp3"),
                                                          CardPath("yesterday.mp3")}))
      << "appended after the entry the playlist had";
  EXPECT_EQ(PlayedEntry(), -1) << "nothing plays";
}

TEST_F(BrowserPlayer, EnqueueingOneSongOfAListAppendsThatSongOnly) {
  StartBrowserWith(LibrarySongs());
  core_->SetPlaylistFileName(u"\\My Documents\\mine.m3u");
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"All Music"); },
      [&](HWND dialog) { Act(dialog, FindRow(u"Sun"), kActionEnqueue); },
  });
  // Only Sun is appended after the entry that was already there, not the rest of All Music.
  EXPECT_EQ(PlaylistPaths(), (std::vector<std::u16string>{CardPath("help.mp3"), CardPath("sun.mp3")}));
}

TEST_F(BrowserPlayer, SaveCurrentPlaylistIsMissingWhileThePlaylistIsLocalContent) {
  StartBrowserWith(LibrarySongs());
  std::vector<std::string> seen;
  auto look = [&](HWND) { seen.push_back(Joined(Rows())); };
  RunBrowser({
      [&](HWND dialog) {
        // Bound once the window is up: the core's own start-up work may bind the playlist anew.
        core_->SetPlaylistFileName(u"-");
        Open(dialog, u"Playlists");
      },
      look,
      [&](HWND dialog) {
        // The playlist is bound to a file again. Going Back and opening Playlists anew builds the
        // level again, so the second look sees the row come back.
        core_->SetPlaylistFileName(u"\\My Documents\\mine.m3u");
        Back(dialog);
      },
      [&](HWND dialog) { Open(dialog, u"Playlists"); },
      look,
  });
  ASSERT_EQ(seen.size(), 2u);
  // rfind with a start position of 0 returns 0 only when the string begins with the text, so this
  // checks the leading rows and ignores whatever saved playlists follow.
  EXPECT_EQ(seen[0].rfind("New Playlist|Organize Playlists", 0), 0u) << seen[0];
  EXPECT_EQ(seen[1].rfind("New Playlist|Save Current Playlist...|Organize Playlists", 0), 0u) << seen[1];
}

TEST_F(BrowserPlayer, APlaylistEntryStartsAtTheBookmarkKeptForThePlaylist) {
  StartBrowserWith(LibrarySongs());
  CreateDirectoryW(u"\\My Documents", nullptr);
  // Three entries, so bookmark 2 set below points at sun.mp3 (0 is help, 1 is tide, 2 is sun).
  const std::string m3u = "\\Storage Card\\help.mp3\r\n\\Storage Card\\tide.mp3\r\n\\Storage Card\\sun.mp3\r\n";
  HANDLE file = CreateFileW(u"\\My Documents\\mix.m3u", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, m3u.data(), static_cast<DWORD>(m3u.size()), &written, nullptr);
  CloseHandle(file);
  // With automatic resume on, the bookmark stored for mix.m3u decides where the playlist starts.
  GetSettings()->autoResumePlaylists = 1;
  core_->GetBookmarkList()->Set(u"\\My Documents\\mix.m3u", 2);
  std::string rows;
  int selected = -1;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Playlists"); },
      [&](HWND dialog) {
        // The playlist as a row of the Playlists level, opened as the user opens one.
        AppendRow(u"mix.m3u", 4, u"\\My Documents\\mix.m3u");
        Open(dialog, u"mix.m3u");
      },
      [&](HWND) {
        rows = Joined(Rows());
        selected = SelectedRow();
      },
      [&](HWND dialog) { Open(dialog, 0); },
  });
  EXPECT_EQ(rows, "Help|Tide|Sun");
  EXPECT_EQ(selected, 2) << "the bookmarked entry is selected";
  EXPECT_EQ(PlayedEntry(), 2) << "opening any entry starts at the bookmark";
  EXPECT_EQ(core_->GetCurrentPath(), CardPath("sun.mp3"));
}

}  // namespace
}  // namespace zb::testing
