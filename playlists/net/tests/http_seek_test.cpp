// The network source's seeks against servers on 127.0.0.1: whether it seeks is answered once the
// response head is in, a seek lands on the part asked for or fails with the stream where it was
// (whatever a hostile server answers), and a seek to the end asks for nothing.
#include <gtest/gtest.h>

#include <memory>

#include "core/modules/stream_sources.h"
#include "icy_stream.h"
#include "net_input_source.h"
#include "ranged_server.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

class HttpSeek : public ::testing::Test {
 protected:
  void SetUp() override { NetInputSourceRecord()->StartUp(); }
  void TearDown() override {
    Close();
    NetInputSourceRecord()->CleanUp();
  }

  // A copy of the source opened on `path` of a server of its own, which runs `script`.
  InputSource* OpenServed(ScriptedServer::Script script, const std::string& path = "/episode.mp3") {
    Close();
    server = std::make_unique<ScriptedServer>(std::move(script));
    copy.Reset(NetInputSourceRecord());
    InputSource* source = copy.get();
    const std::string url = server->Url(path);
    EXPECT_EQ(source->Open(source, std::u16string(url.begin(), url.end()).c_str()), 0);
    return source;
  }
  // The same, of a server that answers ranges of the body as `kind` does.
  InputSource* OpenRanged(RangeServer kind, const std::string& path = "/episode.mp3") {
    return OpenServed([this, kind](ServerConnection& c, int) { ServeRanged(*server, c, body, kind); }, path);
  }
  // The source closed, then its server gone.
  void Close() {
    if (InputSource* source = copy.get()) source->Close(source);
    copy.Reset(nullptr);
    server.reset();
  }
  // The next `size` bytes the source gives, read until they are all there or a read finds none.
  static std::string Next(InputSource* source, int size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    int have = 0;
    for (int got = 1; have < size && got > 0; have += got > 0 ? got : 0)
      got = source->Read(source, bytes.data() + have, 1, size - have);
    bytes.resize(static_cast<size_t>(have));
    return bytes;
  }

  TestDevice device;
  const std::string body = AudioPattern(300000);
  std::unique_ptr<ScriptedServer> server;
  CSourceCopy copy;
};

// The server holds its head back, so that the question is asked before it is in.
TEST_F(HttpSeek, WhetherAStreamSeeksIsAnsweredOnceItsHeadIsIn) {
  struct Case {
    const char* what;
    std::string head;
    int seekable;
  };
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  const Case cases[] = {
      {"ranges and a length", "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n" + length, 1},
      {"no word of ranges: a length is enough", "HTTP/1.1 200 OK\r\n" + length, 1},
      {"ranges refused", "HTTP/1.1 200 OK\r\nAccept-Ranges: none\r\n" + length, 0},
      {"ranges but no length (live)", "HTTP/1.0 200 OK\r\nAccept-Ranges: bytes\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputSource* source = OpenServed([&](ServerConnection& connection, int) {
      connection.ReadHead();
      connection.Hold(300);
      connection.Send(c.head + "\r\n" + body);
    });
    EXPECT_EQ(source->IsSeekable(source), c.seekable);
    EXPECT_EQ(Next(source, 4096), body.substr(0, 4096));
  }
}

// After 4 KiB read, a seek to 150000: from a server that keeps ranges, whether it said so or not,
// the bytes come from there; every other answer fails the seek, the bytes go on from where they
// were, and the server is asked for no range again; one that said "none" is asked for none.
TEST_F(HttpSeek, ASeekLandsOnThePartAskedForOrFailsWithTheStreamWhereItWas) {
  struct Case {
    const char* what;
    RangeServer kind;
    int seek;       // what the seek gives
    int seekable;   // whether the source says it seeks after it
    int requests;   // the server's requests by then
  };
  const Case cases[] = {
      {"keeps ranges", RangeServer::kKeepsRanges, 0, 1, 2},
      {"keeps ranges without saying so", RangeServer::kKeepsRangesUnsaid, 0, 1, 2},
      {"a part cut short", RangeServer::kCutsPartsShort, 0, 1, 2},
      {"says none: not even asked", RangeServer::kSaysNone, -1, 0, 1},
      {"no word of ranges, answers 200", RangeServer::kNoRanges, -1, 0, 3},
      {"says ranges, answers 200", RangeServer::kSaysButIgnores, -1, 0, 3},
      {"a Content-Range of another part", RangeServer::kWrongPart, -1, 0, 3},
      {"a Content-Range of another length", RangeServer::kOtherLength, -1, 0, 3},
  };
  constexpr int kTarget = 150000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputSource* source = OpenRanged(c.kind);
    ASSERT_EQ(Next(source, 4096), body.substr(0, 4096));
    EXPECT_EQ(source->Seek(source, INPUT_SEEK_SET, kTarget), c.seek);
    const size_t from = c.seek == 0 ? kTarget : 4096;
    EXPECT_EQ(source->Tell(source), static_cast<int>(from));
    // Past the 16 KiB of a part cut short: the rest comes by asking again from where it broke.
    EXPECT_TRUE(Next(source, 40000) == body.substr(from, 40000)) << "the bytes from " << from;
    EXPECT_EQ(source->IsSeekable(source), c.seekable);
    EXPECT_EQ(source->GetLength(source), body.size());
    const std::vector<std::string> requests = server->Requests();
    ASSERT_GE(requests.size(), static_cast<size_t>(c.requests));
    EXPECT_EQ(RangeAsked(requests[0]), -1);
    if (c.requests > 1) {
      EXPECT_EQ(RangeAsked(requests[1]), kTarget);
    }
    if (c.requests > 2) {
      EXPECT_EQ(RangeAsked(requests[2]), -1) << "the place taken up again from the start";
    }
    if (c.kind != RangeServer::kCutsPartsShort) {
      EXPECT_EQ(requests.size(), static_cast<size_t>(c.requests));
    }
  }
}

// A server that cuts every part short, asked again from where each broke: the stream goes on to
// its end, however quickly each short part comes and goes.
TEST_F(HttpSeek, PartsCutShortOneAfterAnotherAreReadToTheEnd) {
  InputSource* source = OpenRanged(RangeServer::kCutsPartsShort);
  ASSERT_EQ(Next(source, 1000), body.substr(0, 1000));
  ASSERT_EQ(source->Seek(source, INPUT_SEEK_SET, 100000), 0);
  EXPECT_TRUE(Next(source, 200000) == body.substr(100000)) << "the whole rest, part by part";
  EXPECT_GE(server->Requests().size(), 2u + 200000 / 16384);
}

// The end holds no bytes: a seek there asks the server for nothing (a range there could not be
// answered), reads find the end, and a seek back asks for the part from there.
TEST_F(HttpSeek, ASeekToTheEndAsksForNothing) {
  InputSource* source = OpenRanged(RangeServer::kKeepsRanges, "/episode.ogg");
  ASSERT_EQ(Next(source, 100), body.substr(0, 100));
  EXPECT_EQ(source->Seek(source, INPUT_SEEK_END, 0), 0);
  EXPECT_EQ(source->Tell(source), static_cast<int>(body.size()));
  EXPECT_EQ(Next(source, 100), "");
  EXPECT_EQ(server->Requests().size(), 1u);
  EXPECT_EQ(source->Seek(source, INPUT_SEEK_END, -70000), 0);
  EXPECT_TRUE(Next(source, 70000) == body.substr(body.size() - 70000));
  ASSERT_EQ(server->Requests().size(), 2u);
  EXPECT_EQ(RangeAsked(server->Requests()[1]), static_cast<long long>(body.size() - 70000));
  EXPECT_EQ(source->Seek(source, INPUT_SEEK_END, 1), -1) << "past the end";
}

}  // namespace
}  // namespace zb::testing
