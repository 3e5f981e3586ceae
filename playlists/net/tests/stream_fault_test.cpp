// Faults in a network stream: one in the stream's worker is reported through the crash report
// (log and box) and fails the stream, so reads fail instead of reading as its end; one in a read
// fails that read, and the stream reads on afterwards.
#include <gtest/gtest.h>

#include "core/modules/stream_sources.h"
#include "crash_support.h"
#include "http_stream.h"
#include "icy_stream.h"
#include "net_input_source.h"
#include "scripted_server.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

// Widens each byte to one char16_t, which holds for the plain ASCII URLs of the loopback server.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }


// Each FaultCase gives `code`, which the crash log names in hex, and `fault`, which FaultOnce
// raises at the chosen place.
class StreamFault : public ::testing::TestWithParam<FaultCase> {
 protected:
  // The record is started up before a copy of it is taken; TearDown undoes both in the reverse
  // order.
  void SetUp() override {
    NetInputSourceRecord()->StartUp();
    copy_.Reset(NetInputSourceRecord());
  }
  void TearDown() override {
    if (InputSource* source = copy_.get()) source->Close(source);
    copy_.Reset(nullptr);
    NetInputSourceRecord()->CleanUp();
  }
  // An HTTP/1.0 head whose Content-Length of 20000 matches the 20000 bytes of `body_` that follow
  // it.
  std::string Body() const { return "HTTP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n" + body_; }
  // Only log lines under the device root for this case's exception code count as reports.
  std::vector<std::string> Reports() const {
    return LogLines(device_.root(), "Exception " + Hex(GetParam().code) + " at ");
  }

  TestDevice device_;
  CrashBoxes boxes_;
  CSourceCopy copy_;
  const std::string body_ = AudioPattern(20000);
};

TEST_P(StreamFault, AFaultInTheWorkerFailsTheStreamAndItsReads) {
  ScriptedServer server([&](ServerConnection& c, int) {
    c.ReadHead();
    c.Send(Body());
  });
  // Armed before Open, so the worker that Open starts meets the fault on its first pass.
  FaultOnce fault(CRASH_PLACE_STREAM_WORKER, GetParam().fault);
  InputSource* source = copy_.get();
  ASSERT_EQ(source->Open(source, Wide(server.Url("/a")).c_str()), 0);
  char buffer[1024];
  EXPECT_EQ(source->Read(source, buffer, 1, sizeof buffer), -1) << "a failed read, not the stream's end";
  DWORD state = 0;
  source->Control(source, 4096, nullptr, 0, &state, sizeof state);
  EXPECT_EQ(state, static_cast<DWORD>(HTTPSTREAM_FAILED));
  EXPECT_EQ(fault.Fired(), 1);
  const std::vector<std::string> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  // "][] 0 0 0" is 9 characters, so the tail of the line is compared with it.
  EXPECT_EQ(reports[0].substr(reports[0].size() - 9), "][] 0 0 0") << "no last message: " << reports[0];
  EXPECT_EQ(boxes_.Texts().size(), 1u);
}

TEST_P(StreamFault, AFaultInAReadFailsThatReadAndTheStreamReadsOn) {
  ScriptedServer server([&](ServerConnection& c, int) {
    c.ReadHead();
    c.Send(Body());
  });
  InputSource* source = copy_.get();
  ASSERT_EQ(source->Open(source, Wide(server.Url("/b")).c_str()), 0);
  char buffer[1000];
  {
    // The block ends FaultOnce's scope before the next read, which must run without the fault.
    FaultOnce fault(CRASH_PLACE_NETWORK_READ, GetParam().fault);
    EXPECT_EQ(source->Read(source, buffer, 1, sizeof buffer), -1);
  }
  EXPECT_EQ(Reports().size(), 1u);
  EXPECT_EQ(boxes_.Texts().size(), 1u);
  // The second read returns the body's first 1000 bytes, so the failed read used none of them.
  ASSERT_EQ(source->Read(source, buffer, 1, sizeof buffer), static_cast<int>(sizeof buffer));
  EXPECT_EQ(std::string(buffer, sizeof buffer), body_.substr(0, sizeof buffer));
}

// Both tests run once per entry of kFaultCases, each named by FaultCaseName.
INSTANTIATE_TEST_SUITE_P(Faults, StreamFault, ::testing::ValuesIn(kFaultCases),
                         FaultCaseName<::testing::TestParamInfo<FaultCase>>);

}  // namespace
}  // namespace zb::testing
