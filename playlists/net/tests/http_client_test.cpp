// The HTTP and ICY client against a scripted server on 127.0.0.1: ICY audio byte-exact with its
// titles in order, ranges and 206, a body cut short and resumed once, redirect chains, Basic
// authorisation, a proxy, a stalling server, "Server Full" and cache headers, each within its
// time bound.
#include <gtest/gtest.h>

#include <chrono>

#include "core/modules/stream_sources.h"
#include "http_fetch.h"
#include "http_stream.h"
#include "icy_stream.h"
#include "net_input_source.h"
#include "scripted_server.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

struct Fetched {
  int status = -1;
  std::string body;
  std::vector<std::string> titles;
  std::string head;
  HttpFetchResult result;
  double seconds = 0;
};

class HttpClient : public ::testing::Test {
 protected:
  // WinSock up as the player has it when the source is registered.
  void SetUp() override { NetInputSourceRecord()->StartUp(); }
  void TearDown() override { NetInputSourceRecord()->CleanUp(); }

  Fetched Fetch(const std::string& url, DWORD connectMs = 2000, DWORD receiveMs = 1000) {
    Fetched f;
    HttpFetchOptions options;
    options.connectTimeoutMs = connectMs;
    options.receiveTimeoutMs = receiveMs;
    options.onHead = [&](const char* head) { f.head = head; };
    options.onTitle = [&](const char* title) { f.titles.push_back(title); };
    options.onData = [&](const char* data, int size) {
      f.body.append(data, static_cast<size_t>(size));
      return true;
    };
    const auto start = Clock::now();
    f.status = HttpFetch(Wide(url).c_str(), options, &f.result);
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return f;
  }

  TestDevice device;
};

std::string Ok(const std::string& headers, const std::string& body) {
  return "HTTP/1.0 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(HttpClient, IcyAudioArrivesByteExactWithTheTitlesInOrder) {
  const std::string audio = AudioPattern(8192 * 12 + 100);
  const std::string body =
      IcyBody(audio, 8192, {TitleBlock("First"), IcyBlock(""), TitleBlock("First"), TitleBlock("Firs"), TitleBlock("")});
  ScriptedServer server([&](ServerConnection& c, int) {
    server.Record(c.ReadHead());
    c.Send("ICY 200 OK\r\nicy-name:Test Radio\r\nicy-metaint:8192\r\nContent-Type: audio/mpeg\r\n\r\n");
    // Sent in odd pieces, so that receives end anywhere in the blocks.
    for (size_t at = 0; at < body.size(); at += 1000 + at % 7) c.Send(body.substr(at, 1000 + at % 7));
  });
  const Fetched f = Fetch(server.Url("/stream"));
  EXPECT_EQ(f.status, 0) << f.result.error;
  EXPECT_TRUE(f.body == audio) << "audio bytes: " << f.body.size() << " of " << audio.size();
  EXPECT_EQ(f.titles, (std::vector<std::string>{"First", "Firs", "", "First", "Firs", "", "First"}));
  EXPECT_NE(f.head.find("icy-name:Test Radio"), std::string::npos);
  EXPECT_LT(f.seconds, 5);
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("Icy-MetaData:1\r\n"), std::string::npos);
}

TEST_F(HttpClient, RedirectChainsAreFollowedAndBounded) {
  const std::string body = AudioPattern(5000);
  ScriptedServer server([&](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    server.Record(head);
    const std::string path = head.substr(4, head.find(' ', 4) - 4);
    static const std::pair<const char*, const char*> kHops[] = {
        {"/a/start", "HTTP/1.0 302 Found\r\nLocation: next?x=1\r\n\r\n"},        // relative to /a/
        {"/a/next?x=1", "HTTP/1.0 301 Moved\r\nLocation: /b/final\r\n\r\n"},  // absolute path
        {"/loop", "HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n"},
        {"/nolocation", "HTTP/1.0 302 Found\r\n\r\n"},
        {"/tohttps", "HTTP/1.0 302 Found\r\nLocation: https://127.0.0.1/x\r\n\r\n"},
    };
    for (const auto& hop : kHops)
      if (path == hop.first) return (void)c.Send(hop.second);
    if (path == "/b/final") c.Send(Ok("", body));
  });
  const Fetched chain = Fetch(server.Url("/a/start"));
  EXPECT_EQ(chain.status, 0) << chain.result.error;
  EXPECT_TRUE(chain.body == body);
  EXPECT_EQ(chain.result.finalUrl, Wide(server.Url("/b/final")));

  const Fetched loop = Fetch(server.Url("/loop"));
  EXPECT_LT(loop.status, 0);
  EXPECT_NE(loop.result.error.find("redirects"), std::string::npos) << loop.result.error;
  EXPECT_EQ(server.Requests().size(), 3u + kHttpRedirectLimit + 1) << "the loop was left after the limit";
  EXPECT_LT(loop.seconds, 10);

  const Fetched bare = Fetch(server.Url("/nolocation"));
  EXPECT_LT(bare.status, 0);
  EXPECT_NE(bare.result.error.find("Location"), std::string::npos) << bare.result.error;
  const Fetched secure = Fetch(server.Url("/tohttps"));
  EXPECT_LT(secure.status, 0);
  EXPECT_NE(secure.result.error.find("https is not supported"), std::string::npos) << secure.result.error;
}

TEST_F(HttpClient, BasicAuthorisationComesFromTheUrlsUserInformation) {
  ScriptedServer server([&](ServerConnection& c, int) {
    server.Record(c.ReadHead());
    c.Send(Ok("", "ok"));
  });
  const std::string url = "http://us%40er:p%3Ass@127.0.0.1:" + std::to_string(server.Port()) + "/secret";
  const Fetched f = Fetch(url);
  EXPECT_EQ(f.status, 0) << f.result.error;
  EXPECT_EQ(f.body, "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  // "us@er:p:ss" in Base64.
  EXPECT_NE(request.find("Authorization: Basic dXNAZXI6cDpzcw==\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("GET /secret HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
            std::string::npos)
      << request;
}

TEST_F(HttpClient, AProxyGetsTheWholeUrlOnTheRequestLine) {
  ScriptedServer proxy([&](ServerConnection& c, int) {
    proxy.Record(c.ReadHead());
    c.Send(Ok("", "through the proxy"));
  });
  device.WriteProfile("[network]\nproxy = 127.0.0.1:" + std::to_string(proxy.Port()) + "\n");
  // The Host field names the port only when it is not HTTP's own.
  const std::pair<const char*, const char*> cases[] = {
      {"http://radio.example:8000/live", "GET http://radio.example:8000/live HTTP/1.0\r\nHost: radio.example:8000\r\n"},
      {"http://radio.example/live", "GET http://radio.example:80/live HTTP/1.0\r\nHost: radio.example\r\n"},
  };
  for (const auto& [url, head] : cases) {
    const size_t before = proxy.Requests().size();
    const Fetched f = Fetch(url);
    EXPECT_EQ(f.status, 0) << url << ": " << f.result.error;
    EXPECT_EQ(f.body, "through the proxy");
    ASSERT_EQ(proxy.Requests().size(), before + 1);
    EXPECT_EQ(proxy.Requests().back().rfind(head, 0), 0u) << proxy.Requests().back();
  }
}

TEST_F(HttpClient, ABodyCutShortIsResumedOnceWithARange) {
  const std::string body = AudioPattern(200000);
  ScriptedServer server([&](ServerConnection& c, int number) {
    const std::string head = c.ReadHead();
    server.Record(head);
    if (number == 0) {
      c.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 70000));
      return;
    }
    const size_t at = head.find("Range: bytes=");
    const size_t from = at == std::string::npos ? 0 : std::stoul(head.substr(at + 13));
    c.Send("HTTP/1.0 206 Partial\r\nContent-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) +
           "/" + std::to_string(body.size()) + "\r\nContent-Length: " + std::to_string(body.size() - from) + "\r\n\r\n" +
           body.substr(from));
  });
  const Fetched f = Fetch(server.Url("/file.mp3"));
  EXPECT_EQ(f.status, 0) << f.result.error;
  EXPECT_TRUE(f.body == body) << f.body.size();
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_NE(server.Requests()[1].find("Range: bytes="), std::string::npos);
}

TEST_F(HttpClient, SeeksAskForARangeAndAServerIgnoringItFailsTheSeek) {
  const std::string body = AudioPattern(300000);
  bool honour = true;
  ScriptedServer server([&](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    server.Record(head);
    const size_t at = head.find("Range: bytes=");
    if (at == std::string::npos || !honour) return (void)c.Send(Ok("Accept-Ranges: bytes\r\n", body));
    const size_t from = std::stoul(head.substr(at + 13));
    c.Send("HTTP/1.1 206 Partial\r\nContent-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) +
           "/" + std::to_string(body.size()) + "\r\n\r\n" + body.substr(from));
  });
  CSourceCopy copy;
  copy.Reset(NetInputSourceRecord());
  InputSource* source = copy.get();
  ASSERT_EQ(source->Open(source, Wide(server.Url("/seek")).c_str()), 0);
  char buffer[4096];
  ASSERT_EQ(source->Read(source, buffer, 1, 4096), 4096);
  EXPECT_EQ(std::string(buffer, 4096), body.substr(0, 4096));
  EXPECT_EQ(source->GetLength(source), body.size());
  EXPECT_EQ(source->IsSeekable(source), 1);
  EXPECT_EQ(source->Seek(source, INPUT_SEEK_CUR, -1000), 0) << "served from the ring";
  EXPECT_EQ(source->Tell(source), 3096);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(source->Seek(source, INPUT_SEEK_SET, 250000), 0);
  EXPECT_EQ(source->Tell(source), 250000);
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_NE(server.Requests()[1].find("Range: bytes=250000-\r\n"), std::string::npos);
  ASSERT_EQ(source->Read(source, buffer, 1, 1000), 1000);
  EXPECT_EQ(std::string(buffer, 1000), body.substr(250000, 1000));
  honour = false;
  EXPECT_EQ(source->Seek(source, INPUT_SEEK_SET, 100000), -1) << "a 200 that ignores the range is no seek";
  ASSERT_EQ(source->Read(source, buffer, 1, 100), 100);
  EXPECT_EQ(std::string(buffer, 100), body.substr(251000, 100)) << "the stream goes on where it was";
  EXPECT_EQ(source->IsSeekable(source), 0) << "and asks that server for no range again";
  source->Close(source);
}

// An item size times a count past what an int holds reads the whole items there are, not none.
TEST_F(HttpClient, ARequestForMoreItemsThanAnIntCountsReadsWhatThereIs) {
  const std::string body = AudioPattern(6000);
  ScriptedServer server([&](ServerConnection& c, int) {
    c.ReadHead();
    c.Send(Ok("", body));
  });
  struct Case {
    int size, count, items;
  };
  for (const Case& k : {Case{4, 0x40000000, 1500}, Case{3, 0x55555556, 2000}, Case{6000, 0x7FFFFFFF, 1}}) {
    CSourceCopy copy;
    copy.Reset(NetInputSourceRecord());
    InputSource* source = copy.get();
    ASSERT_EQ(source->Open(source, Wide(server.Url("/items")).c_str()), 0);
    std::vector<char> buffer(body.size() + 16);
    EXPECT_EQ(source->Read(source, buffer.data(), k.size, k.count), k.items) << k.size << " x " << k.count;
    EXPECT_EQ(std::string(buffer.data(), body.size()), body) << k.size;
    source->Close(source);
  }
}

TEST_F(HttpClient, AStallingServerAndServerFullEndWithClearErrorsInTime) {
  ScriptedServer server([&](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    if (head.find("/full") != std::string::npos) return (void)c.Send("ICY 401 Service Unavailable\r\nServer Full\r\n\r\n");
    c.Hold(20000);
  });
  const Fetched stall = Fetch(server.Url("/stall"), 1000, 1000);
  EXPECT_LT(stall.status, 0);
  EXPECT_NE(stall.result.error.find("no response"), std::string::npos) << stall.result.error;
  EXPECT_LT(stall.seconds, 4);
  const Fetched full = Fetch(server.Url("/full"));
  EXPECT_LT(full.status, 0);
  EXPECT_NE(full.result.error.find("Server Full"), std::string::npos) << full.result.error;
}

TEST_F(HttpClient, CacheHeadersGiveTheExpiryAndTheNoCacheFlag) {
  ScriptedServer server([&](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    if (head.find("/age") != std::string::npos) c.Send(Ok("Cache-control: public, max-age=60\r\n", "a"));
    if (head.find("/date") != std::string::npos) c.Send(Ok("Expires: Sun, 06 Nov 1994 08:49:37 GMT\r\n", "b"));
    if (head.find("/bad") != std::string::npos) c.Send(Ok("Expires: soon\r\nPragma: No-Cache\r\n", "c"));
    if (head.find("/none") != std::string::npos) c.Send(Ok("Cache-Control: no-store\r\n", "d"));
  });
  auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const Fetched age = Fetch(server.Url("/age"));
  ASSERT_TRUE(age.result.hasExpiry);
  const long long ahead = static_cast<long long>(ticks(age.result.expiry) - ticks(now)) / 10000000;
  EXPECT_GE(ahead, 59);
  EXPECT_LE(ahead, 62);
  EXPECT_FALSE(age.result.noCache);
  const Fetched date = Fetch(server.Url("/date"));
  SYSTEMTIME expected = {1994, 11, 0, 6, 8, 49, 37, 0};
  FILETIME want;
  SystemTimeToFileTime(&expected, &want);
  EXPECT_TRUE(date.result.hasExpiry);
  EXPECT_EQ(ticks(date.result.expiry), ticks(want));
  const Fetched bad = Fetch(server.Url("/bad"));
  EXPECT_TRUE(bad.result.hasExpiry);
  EXPECT_EQ(ticks(bad.result.expiry), 0u);
  EXPECT_TRUE(bad.result.noCache);
  EXPECT_TRUE(Fetch(server.Url("/none")).result.noCache);
}

TEST_F(HttpClient, LineBreaksInAUrlNeverReachTheRequestHead) {
  ScriptedServer server([&](ServerConnection& c, int) {
    server.Record(c.ReadHead());
    c.Send(Ok("", "x"));
  });
  // Refused before anything is sent: every break that does not start "Name: value" lines.
  const std::pair<const char*, const char*> refused[] = {
      {"/a\r\n\r\nGET /smuggled HTTP/1.0", "an empty line would end the head early"},
      {"/a\r\nX-Added: 1\r\n\r\n", "a trailing empty line"},
      {"/a\r\nGET /smuggled HTTP/1.0", "a line that is no header"},
      {"/a\r\n: nameless", "a header without a name"},
      {"/a\r\nX Evil: 1", "a blank in the name"},
      {"/a\rX-Evil: 1", "a bare CR in the URL"},
      {"/a\nX-Evil: 1", "a bare LF in the URL"},
      {"/a\r\nX-Evil: 1\rGET /smuggled", "a bare CR in a header line"},
      {"/a\r\nX-Evil: 1\nGET /smuggled", "a bare LF in a header line"},
      {"/a\r\nX-Evil: \x01", "a control character in a value"},
      {"/a\r\nHost: evil", "a second Host"},
      {"/a\r\ncontent-length: 5", "a second Content-Length"},
      {"/a\r\nTransfer-Encoding: chunked", "a Transfer-Encoding"},
  };
  for (const auto& [tail, why] : refused) {
    const Fetched f = Fetch(server.Url(tail));
    EXPECT_LT(f.status, 0) << why;
    EXPECT_FALSE(f.result.error.empty()) << why;
  }
  EXPECT_TRUE(server.Requests().empty()) << "nothing was sent for any of them";
  // Well-formed lines go into the request in place of the standard headers, as the stream
  // source sends them: an OPML branch, a search page's line ended by CR LF, two lines in order.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
  const std::pair<const char*, std::string> sent[] = {
      {"/b\r\nX-OPML-Branch: jazz/one", "GET /b HTTP/1.0\r\n" + host + "X-OPML-Branch: jazz/one\r\n\r\n"},
      {"/c?q=a+b\r\nX-Zonbrel-Search: Station name\r\n",
       "GET /c?q=a+b HTTP/1.0\r\n" + host + "X-Zonbrel-Search: Station name\r\n\r\n"},
      {"/d\r\nX-One: 1\r\nX-Two: 2", "GET /d HTTP/1.0\r\n" + host + "X-One: 1\r\nX-Two: 2\r\n\r\n"},
  };
  for (const auto& [tail, head] : sent) {
    const size_t before = server.Requests().size();
    const Fetched f = Fetch(server.Url(tail));
    EXPECT_EQ(f.status, 0) << tail << ": " << f.result.error;
    EXPECT_EQ(f.body, "x");
    ASSERT_EQ(server.Requests().size(), before + 1);
    EXPECT_EQ(server.Requests().back(), head);
  }
  const size_t fetched = server.Requests().size();
  // Through the stream source, added header lines are lines of their own and a lone CR or LF
  // in the path is escaped.
  CSourceCopy copy;
  copy.Reset(NetInputSourceRecord());
  InputSource* source = copy.get();
  ASSERT_EQ(source->Open(source, Wide(server.Url("/p q\rr") + "\r\nX-Added: 1\r\n\r\nGET /smuggled HTTP/1.0").c_str()), 0);
  char byte;
  EXPECT_EQ(source->Read(source, &byte, 1, 1), 1);
  source->Close(source);
  ASSERT_EQ(server.Requests().size(), fetched + 1);
  const std::string request = server.Requests().back();
  EXPECT_EQ(request.rfind("GET /p%20q%0Dr HTTP/1.0\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("X-Added: 1\r\n"), std::string::npos);
  EXPECT_EQ(request.find("smuggled"), std::string::npos) << request;
  EXPECT_EQ(request.find("User-Agent"), std::string::npos);
}

}  // namespace
}  // namespace zb::testing
