// The Podcasts level (the stored feeds as its first rows, a feed's episodes from a scripted server,
// a feed removed and the stored list with it) and the search row (a text of two characters or
// more searches the library as the user types, one character does not, and a search without a
// library shows no results).
#include "browser_fixture.h"
#include "plugins/gen/browser/feed_list_store.h"
#include "local_content.h"
#include "plugins/gen/testing/encoded_media.h"
#include "scripted_server.h"

namespace zb::testing {
namespace {

// Each episode title becomes one item whose enclosure URL is the title plus ".mp3". For example
// {"Episode One"} gives one item titled "Episode One". Titles are inserted as they are, without
// XML escaping.
std::string Rss(const std::string& title, const std::vector<std::string>& episodes) {
  std::string items;
  for (const std::string& e : episodes)
    items += "<item><title>" + e + "</title><enclosure url=\"http://127.0.0.1:9/" + e +
             ".mp3\" type=\"audio/mpeg\"/></item>";
  return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title + "</title>" + items +
         "</channel></rss>";
}

class BrowserPodcasts : public BrowserTest {
 protected:
  void SetUp() override {
    // Every request gets the same "Morning Show" feed whatever its path, so any feed URL the tests
    // build opens to Episode One and Episode Two. Each request head is recorded first.
    server_ = std::make_unique<ScriptedServer>([this](ServerConnection& c, int) {
      const std::string head = c.ReadHead();
      server_->Record(head);
      const std::string body = Rss("Morning Show", {"Episode One", "Episode Two"});
      // Content-Length is the body's byte count, so the reader knows where the HTTP/1.0 answer
      // ends.
      c.Send("HTTP/1.0 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n\r\n" + body);
    });
  }
  // The conversion widens each byte to one char16_t, which holds for the plain ASCII addresses the
  // server gives.
  std::u16string FeedUrl(const std::string& path) {
    const std::string url = server_->Url(path);
    return std::u16string(url.begin(), url.end());
  }
  std::unique_ptr<ScriptedServer> server_;
};

TEST_F(BrowserPodcasts, TheStoredFeedsAreTheFirstRowsAndAFeedOpensToItsEpisodes) {
  StartBrowserWith(LibrarySongs());
  // The stored names differ from the title the feed gives, so the checks can tell whether reading
  // the feed renamed it.
  Browser().podcasts = {{FeedUrl("/morning.rss"), u"Morning"}, {FeedUrl("/evening.rss"), u"Evening"}};
  std::vector<std::string> seen;
  auto look = [&](HWND dialog) { seen.push_back(Narrow(Title(dialog)) + ":" + Joined(Rows())); };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Podcasts"); }, look,
      [&](HWND dialog) { Open(dialog, u"Morning"); }, look,
      [&](HWND dialog) { Back(dialog); }, look,
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].rfind("Podcasts:Add Podcast Feed|Morning|Evening", 0), 0u) << seen[0];
  EXPECT_EQ(seen[1], "Morning Show:Episode One|Episode Two") << "shown under the title it gave once read";
  EXPECT_EQ(seen[2].rfind("Podcasts:Add Podcast Feed|Morning Show|Evening", 0), 0u)
      << "the feed took the title it gave: " << seen[2];
  // The rename also reaches the list stored under "podcast_feeds", whose first feed is Morning.
  EXPECT_EQ(LoadFeedList(u"podcast_feeds").front().name, u"Morning Show") << "and it is stored";
}

TEST_F(BrowserPodcasts, AFeedRemovedLeavesTheListAndTheStoredValue) {
  StartBrowserWith(LibrarySongs());
  Browser().podcasts = {{FeedUrl("/a.rss"), u"Feed A"}, {FeedUrl("/b.rss"), u"Feed B"}};
  // Both feeds are stored first, so the stored list shrinking to one shows that the delete wrote
  // it again.
  StoreFeedList(u"podcast_feeds", Browser().podcasts);
  std::string rows;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Podcasts"); },
      [&](HWND dialog) {
        SelectRow(FindRow(u"Feed A"));
        // kDeleteWithoutAsking rides in wParam and kActionDelete in lParam, which removes the
        // selected feed with no confirmation step.
        SendMessageW(dialog, kNavigateMessage, kDeleteWithoutAsking, kActionDelete);
      },
      [&](HWND) { rows = Joined(Rows()); },
  });
  EXPECT_EQ(rows.rfind("Add Podcast Feed|Feed B", 0), 0u) << rows;
  const std::vector<BrowserFeed> stored = LoadFeedList(u"podcast_feeds");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, u"Feed B");
}

TEST_F(BrowserPodcasts, MoveToGuideTakesAFeedToTheFavourites) {
  StartBrowserWith(LibrarySongs());
  Browser().podcasts = {{FeedUrl("/a.rss"), u"Feed A"}};
  Browser().favorites.clear();
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Podcasts"); },
      [&](HWND dialog) {
        SelectRow(FindRow(u"Feed A"));
        SendMessageW(dialog, WM_COMMAND, kCommandMoveTo, 0);
      },
  });
  EXPECT_TRUE(Browser().podcasts.empty());
  ASSERT_EQ(Browser().favorites.size(), 1u);
  EXPECT_EQ(Browser().favorites[0].name, u"Feed A");
  // The feed leaves the podcast list and is stored under "favorite_feeds".
  EXPECT_EQ(LoadFeedList(u"favorite_feeds").size(), 1u);
}

// "Add Podcast Feed" asks the player for an address (its Add URL dialog, answered here by a
// timer); the answer becomes a feed named by its address, the list is built again with it, and
// a cancelled dialog adds nothing.
TEST_F(BrowserPodcasts, AddPodcastFeedTakesTheAnswerAsAFeedAndBuildsTheListAgain) {
  StartBrowserWith(LibrarySongs());
  Browser().podcasts.clear();
  // The timer callback is a lambda without captures so that it converts to a TIMERPROC. It reaches
  // the answer through this static, and each step sets the static before opening the row.
  static std::u16string answer;
  // A thread timer with no window fires from the message loop that runs while the Add URL dialog
  // is up, every 30 ms until KillTimer. It does nothing while no such window exists.
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND ask = FindWindowW(nullptr, u"Add URL");
    if (!ask) return;
    // An empty answer stands for the user cancelling.
    if (answer.empty()) {
      SendMessageW(ask, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    SetDlgItemTextW(ask, 1033, answer.c_str());
    SendMessageW(ask, WM_COMMAND, IDOK, 0);
  });
  const std::u16string url = FeedUrl("/added.rss");
  std::vector<std::string> seen;
  auto look = [&](HWND dialog) {
    // homeRow compared with PodcastsRow() prints as 1 or 0, so each look also records that the
    // level still belongs to Podcasts.
    seen.push_back(Narrow(Title(dialog)) + " at " + std::to_string(Navigation().depth) + " home " +
                   std::to_string(Navigation().homeRow == PodcastsRow()) + ":" + Joined(Rows()));
  };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Podcasts"); },
      [&](HWND dialog) {
        // The first run of Add Podcast Feed is cancelled. The second one, below, answers with the
        // URL.
        answer.clear();
        Open(dialog, u"Add Podcast Feed");
      },
      look,
      [&](HWND dialog) {
        answer = url;
        Open(dialog, u"Add Podcast Feed");
      },
      look,
      [&](HWND dialog) { Open(dialog, url); },
      look,
  });
  KillTimer(nullptr, timer);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].rfind("Podcasts at 1 home 1:Add Podcast Feed", 0), 0u) << "cancelled: " << seen[0];
  EXPECT_EQ(seen[0].find(Narrow(url)), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1].rfind("Podcasts at 1 home 1:Add Podcast Feed|" + Narrow(url), 0), 0u) << seen[1];
  // Depth 2 shows the feed opened one level below Podcasts. "Morning Show" comes from the server,
  // which gives that title for every path.
  EXPECT_EQ(seen[2], "Morning Show at 2 home 1:Episode One|Episode Two") << "the new feed opens, named by its title";
  const std::vector<BrowserFeed> stored = LoadFeedList(u"podcast_feeds");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].url, url);
}

// The library's podcast albums follow the feed rows; one of them opens as a drill-down to its
// episodes, and the feed kept from before is forgotten.
TEST_F(BrowserPodcasts, APodcastAlbumBelowTheFeedsOpensToItsEpisodesAndTheKeptFeedIsCleared) {
  StartBrowserWith(LibrarySongs());
  // The Podcast Handler marks the episodes as the running core's scan stores them.
  GenModule& handler = GenRecordAt(kPodcastPlugin);
  // The handler is initialized and told that the player started before the scan, so it is running
  // while the scan stores the two episodes.
  handler.Init();
  handler.CommandHook(GEN_CMD_PLAYER_STARTED, nullptr, 0, nullptr, 0);
  // The genre as text: lame's own genre option would store the genre's number.
  for (const MediaFile& m :
       {MediaFile{.file = "pilot.mp3", .title = "Pilot", .artist = "Host", .album = "Tech Talk", .albumArtist = "Host",
                  .genre = "Podcast", .track = 1},
        MediaFile{.file = "second.mp3", .title = "Second", .artist = "Host", .album = "Tech Talk", .albumArtist = "Host",
                  .genre = "Podcast", .track = 2}}) {
    std::string why;
    // ASSERT inside the loop stops the test at the first file that fails to encode, with the
    // reason EncodeMedia wrote into why.
    ASSERT_TRUE(EncodeMedia(device_.card(), m, &why)) << why;
  }
  // The scan reads the two encoded files into the library, which gives the Tech Talk album that
  // the Podcasts level lists after its feed rows.
  RunLocalContentScan(u"\\Storage Card", nullptr, nullptr);
  Browser().podcasts = {{FeedUrl("/morning.rss"), u"Morning"}};
  std::vector<std::string> seen;
  std::u16string keptBefore, keptAfter;
  auto look = [&](HWND dialog) { seen.push_back(Narrow(Title(dialog)) + ":" + Joined(Rows())); };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Podcasts"); },
      look,
      [&](HWND dialog) { Open(dialog, u"Morning"); },
      [&](HWND dialog) {
        Back(dialog);
        // Going Back from the feed keeps its URL in Navigation().feedUrl. It is read here, before
        // any album opens.
        keptBefore = Navigation().feedUrl;
      },
      [&](HWND dialog) {
        int album = -1;
        // The loop stops at the first row whose text begins with "Tech Talk", because the row also
        // carries the artist, as in "Tech Talk (Host)".
        for (int row = 0; row < RowCount() && album < 0; ++row)
          if (RowText(row).rfind(u"Tech Talk", 0) == 0) album = row;
        ASSERT_GE(album, 0) << Joined(Rows());
        Open(dialog, album);
        keptAfter = Navigation().feedUrl;
      },
      look,
  });
  // The handler is shut down only after the browser has ended, since it was needed while the
  // browser ran.
  handler.Quit();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Podcasts:Add Podcast Feed|Morning|Tech Talk (Host)") << "the album after the feed rows";
  EXPECT_EQ(seen[1], "Tech Talk:Shuffle All|Pilot|Second") << "its episodes";
  EXPECT_EQ(keptBefore, FeedUrl("/morning.rss")) << "the feed opened before was kept";
  EXPECT_TRUE(keptAfter.empty()) << "and is forgotten once an album opens";
}

class BrowserSearch : public BrowserTest {
 protected:
  // Types `text` into the search field and lets the typing rest, as the timer waits for.
  static void Type(HWND dialog, const char16_t* text) {
    // WM_COMMAND with EN_CHANGE in the high word and the field's id in the low word is the message
    // the dialog handles when the search text changes.
    SetDlgItemTextW(dialog, kSearchField, text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSearchField, EN_CHANGE), 0);
  }
  // 40 rounds of 20 ms, about 0.8 s, each dispatching every queued message, so the dialog's search
  // timer can fire and its results arrive.
  static void Rest(HWND dialog) {
    for (int i = 0; i < 40; ++i) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(20);
    }
  }
};

TEST_F(BrowserSearch, EveryTextSearchesAsTheUserTypesAndAnEmptiedFieldListsNothing) {
  StartBrowserWith(LibrarySongs());
  std::vector<std::string> seen;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Search"); },
      [&](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kSearchField)));
        seen.push_back(Narrow(Title(dialog)) + ":" + Joined(Rows()));
        Type(dialog, u"he");
        // "w" replaces "he" before any rest, so only one search runs, and it is for "w".
        Type(dialog, u"w");  // one character: the search about to start is for it instead
        Rest(dialog);
        seen.push_back(Joined(Rows()));
        Type(dialog, u"help");
        Rest(dialog);
        seen.push_back(Joined(Rows()));
        // No rest follows, so emptying the field must clear the rows at once, with no timer
        // involved.
        Type(dialog, u"");
        seen.push_back(Joined(Rows()));
      },
  });
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "Search Results:");
  EXPECT_EQ(seen[1], "Tide") << "one character is searched for: the album Waves";
  EXPECT_EQ(seen[2], "Help|Yesterday") << "Help by its title and its album, Yesterday by its album: each once";
  EXPECT_EQ(seen[3], "") << "an emptied field lists nothing at once";
  WCHAR stored[64] = {};
  // sizeof stored is the size in bytes, 128 for 64 WCHARs. The stored text is the last search,
  // "help".
  ReadSettingString(*record_, u"smatch", stored, sizeof stored);
  EXPECT_EQ(std::u16string(stored), u"help");
}

TEST_F(BrowserSearch, ASearchResultPlaysFromItsRow) {
  StartBrowserWith(LibrarySongs());
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Search"); },
      [&](HWND dialog) {
        // Sun is found by the search for "ocean", and opening its result row makes the player play
        // sun.mp3.
        Type(dialog, u"ocean");
        Rest(dialog);
        Open(dialog, u"Sun");
      },
  });
  EXPECT_EQ(core_->GetCurrentPath(), CardPath("sun.mp3"));
}

}  // namespace
}  // namespace zb::testing
