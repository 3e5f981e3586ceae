// Browse > Podcasts in the running player, with a feed served by a scripted server on 127.0.0.1
// and added by its address (so the feed is named by its address until it is read): opening the
// feed names it by the feed's own title, and an episode plays under its title.
#include <fstream>
#include <iterator>

#include "browse_on_display.h"
#include "scripted_server.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class BrowsePodcastsInPlayer : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    const fs::path episode = fs::path(::testing::TempDir()) / ("w77-episode-" + std::to_string(getpid()) + ".mp3");
    ASSERT_TRUE(MakeMp3(episode, 20));
    std::ifstream in(episode, std::ios::binary);
    audio_ = std::string(std::istreambuf_iterator<char>(in), {});
    fs::remove(episode);
    server = std::make_unique<ScriptedServer>([this](ServerConnection& c, int) {
      const std::string head = c.ReadHead();
      const size_t start = head.find(' ') + 1;
      const std::string path = head.substr(start, head.find(' ', start) - start);
      if (path == "/harbour.rss") {
        const std::string body =
            "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Harbour Talk</title>"
            "<item><title>Tides and Ropes</title><enclosure url=\"" + server->Url("/one.mp3") +
            "\" type=\"audio/mpeg\"/></item>"
            "<item><title>Gulls</title><enclosure url=\"" + server->Url("/two.mp3") + "\" type=\"audio/mpeg\"/></item>"
            "</channel></rss>";
        c.Send("HTTP/1.0 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body);
      } else if (path == "/one.mp3" || path == "/two.mp3") {
        c.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(audio_.size()) +
               "\r\n\r\n" + audio_);
      } else {
        c.Send("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      }
    });
    const std::string url = server->Url("/harbour.rss");
    feedUrl = std::u16string(url.begin(), url.end());
    // Added by its address, as "Add Podcast Feed" adds what the user typed.
    WritePodcastFeeds(feedUrl, feedUrl);
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "song.mp3", 1, "Morning", "Ruby Lane", "1"));
    ScanCard();
    Start({"\\Storage Card\\song.mp3"});
    ASSERT_EQ(AskUntil(window, 125, 1), 1);
  }

  std::string audio_;
  std::unique_ptr<ScriptedServer> server;
  std::u16string feedUrl;
};

TEST_F(BrowsePodcastsInPlayer, TheFeedIsNamedByItsTitleAndAnEpisodePlaysUnderItsTitle) {
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr);
  Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Right"});
  ASSERT_TRUE(TitleBecomes(box, u"Podcasts"));
  // "Add Podcast Feed", then the feed.
  Keys({"Down", "Right"});
  for (int waited = 0; waited < 20000 && WindowTitle(box) == u"Podcasts"; waited += 50) RealSleep(50);
  EXPECT_TRUE(TitleBecomes(box, u"Harbour Talk")) << "named " << Utf8(WindowTitle(box));
  // The first episode.
  Keys({"Right"});
  ASSERT_TRUE(Gone(box));
  ASSERT_EQ(AskUntil(window, 125, 2), 2);
  // While it plays the title line ends with the episode's length.
  const std::u16string title = NowPlayingTitle(u" <00:");
  EXPECT_NE(title.find(u"1. Tides and Ropes <00:"), std::u16string::npos) << Utf8(title);
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
