// Servers that mean harm or are broken: a huge response head, unusable ICY intervals, an endless
// redirect chain, a header line that never ends, a head trickled a byte a second. The client ends
// each with a clear error within its time limit.
#include <gtest/gtest.h>

#include <chrono>

#include "http_fetch.h"
#include "scripted_server.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

struct HostileCase {
  const char* name;
  std::function<void(ServerConnection&, int)> script;
  const char* error;  // a part of the error the fetch must report
  double seconds;     // the fetch's time bound
};

TEST(HostileServer, EachEndsWithAClearErrorInTime) {
  TestDevice device;
  const HostileCase cases[] = {
      {"a 1 MB response head",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("HTTP/1.0 200 OK\r\n");
         for (int i = 0; i < 1024 && !c.Stopping(); ++i) c.Send("X-Filler: " + std::string(1000, 'a') + "\r\n");
       },
       "longer than 8191", 5},
      {"a metaint of 0",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("ICY 200 OK\r\nicy-metaint:0\r\n\r\n" + std::string(5000, 'x'));
       },
       "icy-metaint", 5},
      {"a metaint of 2^31",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("ICY 200 OK\r\nicy-metaint:2147483648\r\n\r\n" + std::string(5000, 'x'));
       },
       "icy-metaint", 5},
      {"an endless redirect chain",
       [](ServerConnection& c, int n) {
         c.ReadHead();
         c.Send("HTTP/1.0 302 Found\r\nLocation: /hop" + std::to_string(n + 1) + "\r\n\r\n");
       },
       "redirects", 10},
      {"a header line with no end",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("HTTP/1.0 200 OK\r\nX-Endless: ");
         while (!c.Stopping() && c.Send(std::string(4096, 'b'))) {
         }
       },
       "longer than 8191", 5},
      {"a 302 with an empty Location",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("HTTP/1.0 302 Found\r\nLocation: \r\nContent-Length: 0\r\n\r\n");
       },
       "the redirect has no location", 5},
      {"a 302 without a Location",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("HTTP/1.0 302 Found\r\n\r\n");
       },
       "the redirect has no location", 5},
      {"one byte a second",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.SendSlowly("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n", 1000);
       },
       "did not end within the timeouts", 6},
  };
  for (const HostileCase& hostile : cases) {
    ScriptedServer server(hostile.script);
    HttpFetchOptions options;
    options.connectTimeoutMs = 2000;
    options.receiveTimeoutMs = 1500;
    HttpFetchResult result;
    const auto start = std::chrono::steady_clock::now();
    const std::string url = server.Url("/start");
    EXPECT_LT(HttpFetch(std::u16string(url.begin(), url.end()).c_str(), options, &result), 0) << hostile.name;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(result.error.find(hostile.error), std::string::npos) << hostile.name << ": " << result.error;
    EXPECT_LT(took, hostile.seconds) << hostile.name;
  }
}

// A body that never ends, fast or trickled: a document fetch stops at its size or its time bound
// and says which; a body of exactly the size bound is still whole. Each server gives up on its
// own after a while, so that a fetch without bounds ends too (wrongly whole).
struct BoundCase {
  const char* name;
  std::function<void(ServerConnection&, int)> script;
  HttpFetchBounds bounds;
  int status;
  const char* error;  // a part of the error the fetch must report; empty on success
  size_t most;        // the most body bytes the buffer may hold
  double seconds;     // the bound on the whole case
};

void Endless(ServerConnection& c, int) {
  c.ReadHead();
  c.Send("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n");
  const std::string piece(65536, '<');
  for (int i = 0; i < 1024 && !c.Stopping() && c.Send(piece); ++i) {
  }
}

void Trickle(ServerConnection& c, int) {
  c.ReadHead();
  c.Send("HTTP/1.0 200 OK\r\n\r\n");
  for (int i = 0; i < 300 && !c.Stopping() && c.Send(std::string(100, 'a')); ++i) c.Hold(50);
}

TEST(HostileServer, ADocumentFetchEndsAtItsSizeOrTimeBoundAndSaysWhich) {
  TestDevice device;
  const BoundCase cases[] = {
      {"an endless body, the documents' bounds", Endless, kDocumentFetchBounds, -1,
       "the body is larger than the fetch's size bound of 4194304 bytes", (4u << 20) + 1, 60},
      {"an endless body trickled", Trickle, HttpFetchBounds{1 << 20, 2000}, -1,
       "the fetch took longer than its time bound of 2000 ms", 1 << 20, 8},
      {"a body of exactly the bound, with its length",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'b'));
       },
       HttpFetchBounds{1000, 10000}, 0, "", 1000, 10},
      {"a body of exactly the bound, ended by the close",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("HTTP/1.0 200 OK\r\n\r\n" + std::string(1000, 'b'));
       },
       HttpFetchBounds{1000, 10000}, 0, "", 1000, 10},
      {"a byte more than the bound",
       [](ServerConnection& c, int) {
         c.ReadHead();
         c.Send("HTTP/1.0 200 OK\r\n\r\n" + std::string(1001, 'b'));
       },
       HttpFetchBounds{1000, 10000}, -1, "size bound of 1000 bytes", 1001, 10},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    const std::string url = server.Url("/feed.xml");
    std::string body;
    HttpFetchResult result;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpFetchToBuffer(std::u16string(url.begin(), url.end()).c_str(), &body, &result, c.bounds), c.status);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (*c.error) EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    else EXPECT_EQ(result.error, "");
    EXPECT_LE(body.size(), c.most);
    if (c.status == 0) {
      EXPECT_EQ(body.size(), c.most);
    }
    EXPECT_LT(took, c.seconds) << "the bound, or the body's end, came first";
  }
}

}  // namespace
}  // namespace zb::testing
