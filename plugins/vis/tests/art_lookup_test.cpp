// The album-art web lookup: the request built and escaped for the service, and against a scripted
// service on 127.0.0.1 the answer's image fetched, shown and cached for the album, one request
// per album, and every broken answer ending without an image.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "album_art_fixture.h"
#include "plugins/vis/albumart/art_request.h"
#include "scripted_server.h"

namespace zb::testing {
namespace {

using Values = std::optional<std::string>[kArtKeyCount];

// Keeps each UTF-16 unit as one char, which is enough here because the built URLs are compared
// only against ASCII text.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Spaces become '+', '&' and a lone '%' are escaped, the unreserved "-_.*" pass through, and UTF-8
// bytes are escaped one byte at a time in upper-case hex. "100%25" passes as it stands while "%4"
// becomes "%254", so only a complete escape is kept.
TEST(ArtRequest, ValuesAreEncodedAsTheServiceReadsThem) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"My Song & You", "My+Song+%26+You"}, {"100%25 Pure", "100%25+Pure"}, {"50% off", "50%25+off"},
               {"a-b_c.d*e", "a-b_c.d*e"},           {"caf\xC3\xA9", "caf%C3%A9"},     {"tab\tnew", "tab%9new"},
               {"%4", "%254"}};
  // Streaming c.in names the failing input in the failure message.
  for (const auto& c : cases) EXPECT_EQ(ArtUrlEncode(c.in), c.out) << c.in;
}

TEST(ArtRequest, TheRequestCarriesThePairsInOrderAndItsCheck) {
  Values v;
  v[0] = "Blue Train";
  v[2] = "John Coltrane";
  v[4] = "Moment's Notice";
  // Slots 0, 2 and 4 come out as album, artist and title; the empty slots add no pair, so three
  // pairs remain. The salt 0x123 comes back as s1.
  const ArtRequest r = BuildArtRequest(u"art.example:8080", v, 0x123);
  const std::string url = Narrow(r.url);
  // An rfind at position 0 that returns 0 is a prefix check.
  EXPECT_EQ(url.rfind("http://art.example:8080/services/albumart/?v=1&album=Blue+Train&artist=John+Coltrane&title="
                      "Moment%27s+Notice&c1=", 0),
            0u)
      << url;
  EXPECT_EQ(r.pairs, 3);
  // albumLength covers the album and artist pairs, so the title is outside the hashed span.
  EXPECT_EQ(r.albumLength, static_cast<int>(std::string("album=Blue+Train&artist=John+Coltrane").size()));
  const DWORD c1 = ArtCheck(ArtHash(r.query, r.albumLength), 0x123);
  // The tail is the check over that span with the salt, its scrambled form, the span's length and
  // the salt, all in decimal.
  const std::string tail = "&c1=" + std::to_string(c1) + "&r1=" + std::to_string(ArtScramble(c1)) + "&l1=" +
                           std::to_string(r.albumLength) + "&s1=" + std::to_string(0x123);
  EXPECT_EQ(url.substr(url.size() - tail.size()), tail);
  // The album key is the same check with salt 0, so songs that share an album and artist share a
  // key whatever their titles.
  EXPECT_EQ(r.albumKey, ArtCheck(ArtHash(r.query, r.albumLength), 0)) << "the key has no salt";
}

TEST(ArtRequest, TheHashAndScrambleStayWithinTwentyFourBits) {
  EXPECT_EQ(ArtHash(u"", 0), 0u);
  EXPECT_EQ(ArtHash(u"A", 1), 0x41u);
  // For "AB" this is (0x41 * 512) ^ 0x42 = 0x8242.
  EXPECT_EQ(ArtHash(u"AB", 2), ((0x41u * 512) ^ 0x42u) & 0xFFFFFF);
  EXPECT_EQ(ArtHash(u"AB", 1), 0x41u) << "only the first n units";
  // 5 is below 1000, so it becomes 5 + 1024 = 1029.
  EXPECT_EQ(ArtCheck(5, 0), 1029u) << "below 1000 gets 1024 more";
  for (DWORD a : {0u, 1000u, 0xFFFFFFu, 0x123456u}) EXPECT_LE(ArtScramble(a), 0xFFFFFFu);
}

TEST(ArtRequest, AValueTooLongForTheBudgetIsLeftOutWhileShorterOnesAreAdded) {
  Values v;
  // The album pair is dropped whole, and the span then starts at the first pair that was kept.
  v[0] = std::string(960, 'x');  // "album=" and 960 units would pass 991 with the URL before it
  v[2] = "Artist";
  v[4] = "Title";
  const ArtRequest r = BuildArtRequest(u"h", v, 1);
  const std::string url = Narrow(r.url);
  EXPECT_EQ(url.find("album="), std::string::npos);
  EXPECT_NE(url.find("&artist=Artist&title=Title&c1="), std::string::npos);
  EXPECT_EQ(r.albumLength, static_cast<int>(std::string("artist=Artist").size()));
}

TEST(ArtRequest, TheRequestAndItsCheckAlwaysFitTheBuffer) {
  // Lengths from 900 to 999 in steps of 3 cross the point where the album pair stops fitting. The
  // URL must stay strictly below kArtUrlUnits in every case.
  for (size_t n = 900; n < 1000; n += 3) {
    Values v;
    v[0] = std::string(n, 'y');
    v[4] = "T";
    const ArtRequest r = BuildArtRequest(u"albumart.example", v, 0xFFF);
    EXPECT_LT(r.url.size(), static_cast<size_t>(kArtUrlUnits)) << n;
  }
  Values none;
  EXPECT_EQ(BuildArtRequest(u"h", none, 0).pairs, 0);
  // With no pairs the URL stops at "?v=1" and has no c1, r1, l1 or s1.
  EXPECT_EQ(Narrow(BuildArtRequest(u"h", none, 0).url), "http://h/services/albumart/?v=1") << "no check without pairs";
}

std::string Cover() {
  // If the file cannot be opened, this gives an empty string.
  std::ifstream in(std::filesystem::path(VIS_PICTURES) / "default_album.jpg", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Reply(const std::string& body, const char* type = "text/xml") {
  // Content-Length is taken from the body, so the client reads exactly that body.
  return "HTTP/1.0 200 OK\r\nContent-Type: " + std::string(type) + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

std::string Answer(const std::string& imageUrl) {
  // A SmallImage URL "x" comes before the real one, so the cover is fetched only if the
  // MediumImage URL is the one taken.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ItemLookupResponse><Items><Item><SmallImage><URL>x</URL>"
         "</SmallImage><MediumImage><URL>" +
         imageUrl + "</URL><Height>160</Height></MediumImage></Item></Items></ItemLookupResponse>\n";
}

// The label's blue in the middle of the default cover, beside its hole.
bool IsCoverBlue(COLORREF c) { return GetBValue(c) > 180 && GetRValue(c) < 140 && GetGValue(c) > 110; }

class ArtLookupTest : public AlbumArtTest {
 protected:
  // The service answers requests with `answer`, and "/cover.jpg" with the cover's bytes.
  void Serve(std::function<std::string(const std::string& head)> answer) {
    // A connection that closes before sending a head is neither recorded nor answered. Any head
    // that does not start with "GET /cover.jpg" gets the scripted answer.
    server_ = std::make_unique<ScriptedServer>([this, answer](ServerConnection& c, int) {
      const std::string head = c.ReadHead();
      if (head.empty()) return;
      server_->Record(head);
      c.Send(head.find("GET /cover.jpg") == 0 ? Reply(Cover(), "image/jpeg") : answer(head));
    });
    // Points the lookup at this server and turns downloading on. artwork_.has is cleared so each
    // Serve starts without artwork.
    SetHost("127.0.0.1:" + std::to_string(server_->Port()));
    SetOption(u"downloadArt", 1);
    artwork_.has = false;
  }

 public:
  std::string CoverUrl() const { return server_->Url("/cover.jpg"); }

 protected:
  // Frames until the lookup is over, at most 20 s.
  void RenderUntilLookedUp() {
    // 200 frames of 100 ms make the 20 s limit. Each Render lets the view move the lookup forward
    // until neither lookup nor leftLookup is set.
    for (int i = 0; i < 200 && (TheAlbumArtView().lookup || TheAlbumArtView().leftLookup); ++i) {
      module_->Render(module_);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(TheAlbumArtView().lookup, nullptr) << "the lookup ended";
  }
  int Requests(const char* path) const {
    int n = 0;
    // Matching on the head's prefix counts a path whatever query follows it. The bool adds 0 or 1.
    for (const std::string& head : server_->Requests()) n += head.find(std::string("GET ") + path) == 0;
    return n;
  }
  void Play(const std::u16string& path, const std::u16string& artist, const std::u16string& album,
            const std::u16string& title) {
    // Ends any earlier run, so each Play starts the view again on a 240 x 320 area.
    Finish();
    IMediaItem* item = MakeItem(path, artist, album, title);
    Record(RECT{0, 0, 240, 320}, item, path.c_str());
    item->Release();
    EXPECT_EQ(Start(), 0);
  }

  std::unique_ptr<ScriptedServer> server_;
};

TEST_F(ArtLookupTest, TheAnswersImageIsFetchedShownAndCachedForTheAlbum) {
  Serve([this](const std::string&) { return Reply(Answer(CoverUrl())); });
  Play(u"\\Music\\1.mp3", u"John Coltrane", u"Blue Train", u"Moment's Notice");
  // Checked right after Start, before any frame has let the lookup finish.
  EXPECT_FALSE(IsCoverBlue(At(140, 160))) << "no artwork while the lookup runs";
  RenderUntilLookedUp();
  // One more frame after the lookup ends draws the image it fetched.
  module_->Render(module_);
  EXPECT_TRUE(IsCoverBlue(At(140, 160))) << std::hex << At(140, 160);
  ASSERT_EQ(Requests("/services/albumart/"), 1);
  EXPECT_EQ(Requests("/cover.jpg"), 1);
  // The first request recorded is the service request, because the cover is asked for only after
  // its answer.
  const std::string head = server_->Requests().front();
  EXPECT_NE(head.find("?v=1&album=Blue+Train&artist=John+Coltrane&title=Moment%27s+Notice&c1="), std::string::npos) << head;

  // The next song of the album takes the cached cover without asking.
  Play(u"\\Music\\2.mp3", u"John Coltrane", u"Blue Train", u"Locomotion");
  // Same album and artist mean the same key, so the cached cover is shown at once and no lookup
  // starts.
  EXPECT_TRUE(IsCoverBlue(At(140, 160)));
  EXPECT_EQ(TheAlbumArtView().lookup, nullptr);
  EXPECT_EQ(Requests("/services/albumart/"), 1) << "one request per album";
}

TEST_F(ArtLookupTest, ItemsWithoutAlbumTagsDoNotShareOneCover) {
  Serve([this](const std::string&) { return Reply(Answer(CoverUrl())); });
  Play(u"\\Music\\1.mp3", u"", u"", u"First Song");
  RenderUntilLookedUp();
  Play(u"\\Music\\2.mp3", u"", u"", u"Second Song");
  RenderUntilLookedUp();
  // Two items with no album or artist and different titles must each reach the service.
  EXPECT_EQ(Requests("/services/albumart/"), 2) << "each asks for its own";
}

TEST_F(ArtLookupTest, BrokenAnswersEndWithoutAnImage) {
  const struct {
    const char* why;
    std::function<std::string(ArtLookupTest*)> reply;
  } cases[] = {
      {"short", [](ArtLookupTest*) { return Reply("<?xml version=\"1.0\"?><a><MediumImage><URL>http://x/</URL></MediumImage></a>"); }},
      {"not XML", [](ArtLookupTest* t) { return Reply("<html>" + Answer(t->CoverUrl()) + "</html>"); }},
      {"no image", [](ArtLookupTest*) { return Reply(Answer("x").replace(Answer("x").find("MediumImage"), 6, "LargeI")); }},
      {"not http", [](ArtLookupTest* t) { return Reply(Answer("ftp://127.0.0.1/cover.jpg")); }},
      {"failure", [](ArtLookupTest*) { return std::string("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"); }},
      {"too large", [](ArtLookupTest*) { return Reply(Answer("") + std::string(kArtMaxAnswerBytes, ' ')); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Serve([this, &c](const std::string&) { return c.reply(this); });
    // Each case gets its own album (A, B, …), so no cached key from an earlier case can skip the
    // request.
    const std::u16string album = u"Album " + std::u16string(1, static_cast<char16_t>(u'A' + n++));
    Play(u"\\Music\\x.mp3", u"Artist", album, u"Title");
    RenderUntilLookedUp();
    module_->Render(module_);
    EXPECT_FALSE(IsCoverBlue(At(140, 160)));
    EXPECT_EQ(Requests("/cover.jpg"), 0);
    // Exactly one service request and no cover fetch means the answer was read and then rejected.
    EXPECT_EQ(Requests("/services/albumart/"), 1);
    Finish();
    // A fresh server for the next case starts its recorded requests from zero.
    server_.reset();
  }
}

TEST_F(ArtLookupTest, AnImageLargerThanTheLimitGivesNoImage) {
  Serve([this](const std::string& head) {
    // One byte over kArtMaxAnswerBytes. This request reaches the scripted answer because only
    // /cover.jpg is handled in Serve.
    if (head.find("GET /huge.jpg") == 0) return Reply(std::string(kArtMaxAnswerBytes + 1, '\xFF'), "image/jpeg");
    return Reply(Answer(server_->Url("/huge.jpg")));
  });
  Play(u"\\Music\\x.mp3", u"Artist", u"Huge", u"Title");
  RenderUntilLookedUp();
  module_->Render(module_);
  EXPECT_FALSE(IsCoverBlue(At(140, 160)));
  // The image is fetched once and still not shown.
  EXPECT_EQ(Requests("/huge.jpg"), 1);
}

}  // namespace
}  // namespace zb::testing
