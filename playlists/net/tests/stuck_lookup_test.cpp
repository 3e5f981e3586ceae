// A stream whose worker is stuck in its host name lookup, which nothing can end: the source's close
// comes back within its bound, and what the worker holds (the stream with its connection's socket
// and its ring) is freed once the lookup ends, by the worker, the last to hold it. Each stuck
// lookup of a stream the player gave up on used to keep all of it for good.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/modules/stream_sources.h"
#include "net_input_source.h"
#include "stuck_lookup.h"
#include "testing/deadline.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

// The sockets this process holds open.
int OpenSockets() {
  int sockets = 0;
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
    if (std::filesystem::read_symlink(fd.path(), error).string().rfind("socket:", 0) == 0) ++sockets;
  return sockets;
}

class StuckLookup : public ::testing::Test {
 protected:
  void SetUp() override { NetInputSourceRecord()->StartUp(); }
  void TearDown() override { NetInputSourceRecord()->CleanUp(); }
  TestDevice device_;
};

TEST_F(StuckLookup, WhatTheStuckWorkerHoldsIsFreedOnceItsLookupEnds) {
  const int before = OpenSockets();
  std::vector<std::shared_ptr<HostGate>> gates;
  const std::u16string url = u"http://" + std::u16string(kStuckLookupHost, kStuckLookupHost + sizeof kStuckLookupHost - 1) +
                             u"/live.mp3";
  for (int stream = 0; stream < 2; ++stream) {
    CSourceCopy copy;
    copy.Reset(NetInputSourceRecord());
    InputSource* source = copy.get();
    ASSERT_NE(source, nullptr);
    gates.push_back(ArmStuckLookup());
    ASSERT_EQ(source->Open(source, url.c_str()), 0);
    ASSERT_TRUE(gates.back()->WaitReached(std::chrono::milliseconds(kLoadedMachineMs))) << "the worker looks the host up";
    source->Close(source);  // its worker cannot be ended: it is left to its lookup
  }
  EXPECT_GT(OpenSockets(), before) << "the stuck workers still hold their streams";
  for (const auto& gate : gates) gate->Open();
  for (const Deadline deadline; OpenSockets() != before && !deadline.Passed();)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(OpenSockets(), before) << "each stream went with its worker's end";
}

}  // namespace
}  // namespace zb::testing
