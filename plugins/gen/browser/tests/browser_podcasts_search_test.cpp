// The Podcasts level (the stored feeds as its first rows, a feed's episodes from a scripted server,
// a feed removed and the stored list with it) and the search row (a text of two characters or
// more searches the library as the user types, one character does not, and a search without a
// library shows no results).
#include "browser_fixture.h"
#include "plugins/gen/browser/feed_list_store.h"
#include "scripted_server.h"

namespace zb::testing {
namespace {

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
    server_ = std::make_unique<ScriptedServer>([this](ServerConnection& c, int) {
      const std::string head = c.ReadHead();
      server_->Record(head);
      const std::string body = Rss("Morning Show", {"Episode One", "Episode Two"});
      c.Send("HTTP/1.0 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n\r\n" + body);
    });
  }
  std::u16string FeedUrl(const std::string& path) {
    const std::string url = server_->Url(path);
    return std::u16string(url.begin(), url.end());
  }
  std::unique_ptr<ScriptedServer> server_;
};

TEST_F(BrowserPodcasts, TheStoredFeedsAreTheFirstRowsAndAFeedOpensToItsEpisodes) {
  StartBrowserWith(LibrarySongs());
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
  EXPECT_EQ(seen[1], "Morning:Episode One|Episode Two") << "shown under the stored name";
  EXPECT_EQ(seen[2].rfind("Podcasts:Add Podcast Feed|Morning Show|Evening", 0), 0u)
      << "the feed took the title it gave: " << seen[2];
  EXPECT_EQ(LoadFeedList(u"podcast_feeds").front().name, u"Morning Show") << "and it is stored";
}

TEST_F(BrowserPodcasts, AFeedRemovedLeavesTheListAndTheStoredValue) {
  StartBrowserWith(LibrarySongs());
  Browser().podcasts = {{FeedUrl("/a.rss"), u"Feed A"}, {FeedUrl("/b.rss"), u"Feed B"}};
  StoreFeedList(u"podcast_feeds", Browser().podcasts);
  std::string rows;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Podcasts"); },
      [&](HWND dialog) {
        SelectRow(FindRow(u"Feed A"));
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
  EXPECT_EQ(LoadFeedList(u"favorite_feeds").size(), 1u);
}

class BrowserSearch : public BrowserTest {
 protected:
  // Types `text` into the search field and lets the typing rest, as the timer waits for.
  static void Type(HWND dialog, const char16_t* text) {
    SetDlgItemTextW(dialog, kSearchField, text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSearchField, EN_CHANGE), 0);
  }
  static void Rest(HWND dialog) {
    for (int i = 0; i < 40; ++i) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(20);
    }
  }
};

TEST_F(BrowserSearch, TwoCharactersSearchAsTheUserTypesAndOneDoesNot) {
  StartBrowserWith(LibrarySongs());
  std::vector<std::string> seen;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Search"); },
      [&](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kSearchField)));
        seen.push_back(Narrow(Title(dialog)) + ":" + Joined(Rows()));
        Type(dialog, u"he");
        Type(dialog, u"h");  // one character: the search about to start is stopped
        Rest(dialog);
        seen.push_back(Joined(Rows()));
        Type(dialog, u"help");
        Rest(dialog);
        seen.push_back(Joined(Rows()));
      },
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "Search Results:");
  EXPECT_EQ(seen[1], "") << "no search for one character";
  EXPECT_EQ(seen[2], "Help|Help|Yesterday") << "the title matches once, the album twice: every match is kept";
  WCHAR stored[64] = {};
  ReadSettingString(*record_, u"smatch", stored, sizeof stored);
  EXPECT_EQ(std::u16string(stored), u"help");
}

TEST_F(BrowserSearch, ASearchResultPlaysFromItsRow) {
  StartBrowserWith(LibrarySongs());
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Search"); },
      [&](HWND dialog) {
        Type(dialog, u"ocean");
        Rest(dialog);
        Open(dialog, u"Sun");
      },
  });
  EXPECT_EQ(core_->GetCurrentPath(), CardPath("sun.mp3"));
}

}  // namespace
}  // namespace zb::testing
