// The answering run: work that finishes gives its result; work that passes the open's bound is
// abandoned and ended by the shared rule; and work stuck where its end cannot reach it (a wait of
// the host's, as a library's own lock or call would be) keeps what it uses while its caller
// returns within the bound, told that the work is left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/common/answering_open.h"
#include "host_gate.h"
#include "testing/test_clock.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

using namespace std::chrono_literals;

// Moves the device's clock on in steps while `going` holds, so that the bounds pass in moments;
// gives up after `most` of real time and then calls `giveUp` (lets a caller that would wait
// without end come back).
class ClockDriver {
 public:
  template <class Going, class GiveUp>
  ClockDriver(Going going, GiveUp giveUp, std::chrono::seconds most)
      : thread_([=, this] {
          const auto start = std::chrono::steady_clock::now();
          while (going() && !stop_) {
            if (std::chrono::steady_clock::now() - start > most) {
              giveUp();
              return;
            }
            AdvanceClock(250);
            std::this_thread::sleep_for(2ms);
          }
        }) {}
  ~ClockDriver() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class AnsweringRun : public ::testing::Test {
 protected:
  void SetUp() override { TakeOverClock(1000); }
  void TearDown() override { ReleaseClock(); }
  TestDevice device;
};

TEST_F(AnsweringRun, WorkStuckBeyondItsEndKeepsWhatItUsesAndItsCallerReturnsWithinTheBound) {
  auto gate = std::make_shared<HostGate>();
  const std::weak_ptr<HostGate> watched = gate;
  auto result = std::make_shared<int>(0);
  const std::weak_ptr<int> resultWatched = result;
  std::atomic<int> abandons{0};
  std::atomic<bool> returned{false};
  HANDLE left = nullptr;
  std::atomic<bool> gaveUp{false};
  AnswerEnd end = AnswerEnd::kSignalled;
  {
    const ClockDriver driver([&] { return !returned.load(); },
                             [gate, &gaveUp] {
                               gaveUp = true;
                               gate->Open();
                             },
                             20s);
    // The work holds the gate and its result; the caller's frame holds nothing the work reads.
    end = RunAnswering(
        [gate, result] {
          gate->Pass();
          *result = 7;
        },
        [&abandons] { ++abandons; }, u"Stuck work", u"answer", &left);
    returned = true;
  }
  EXPECT_EQ(end, AnswerEnd::kBound);
  EXPECT_NE(left, nullptr) << "the caller was told that the work is left to its thread";
  EXPECT_EQ(abandons.load(), 1);
  EXPECT_FALSE(gaveUp) << "the caller came back while the work was still stuck";
  ASSERT_TRUE(gate->WaitReached(1s)) << "the work was at its gate";
  EXPECT_EQ(*result, 0) << "the work has not gone on";
  // Only the work holds its things now; let go, it finishes into them and gives them up.
  result.reset();
  gate->Open();
  gate.reset();
  for (const auto start = std::chrono::steady_clock::now();
       (!watched.expired() || !resultWatched.expired()) && std::chrono::steady_clock::now() - start < 30s;)
    std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(watched.expired() && resultWatched.expired()) << "the left work let go of what it held once it ended";
  if (left) CloseHandle(left);
}

// Work that finishes within the bound, and work whose wait its abandon ends: neither is left.
TEST_F(AnsweringRun, WorkThatFinishesOrEndsAtItsAbandonIsNotLeft) {
  const struct {
    const char* name;
    bool waitsForAbandon;
    AnswerEnd end;
  } cases[] = {{"finishes", false, AnswerEnd::kSignalled}, {"waits until abandoned", true, AnswerEnd::kBound}};
  for (const auto& c : cases) {
    HANDLE abandoned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> returned{false};
    HANDLE left = INVALID_HANDLE_VALUE;
    AnswerEnd end;
    {
      // The clock runs only up to the abandon: the abandoned work is then given real time to end.
      const ClockDriver driver([&] { return !returned && WaitForSingleObject(abandoned, 0) != WAIT_OBJECT_0; },
                               [abandoned] { SetEvent(abandoned); }, 20s);
      end = RunAnswering(
          [abandoned, done, wait = c.waitsForAbandon] {
            if (wait) WaitForSingleObject(abandoned, INFINITE);
            *done = true;
          },
          [abandoned] { SetEvent(abandoned); }, u"Work", u"answer", &left);
      returned = true;
    }
    EXPECT_EQ(end, c.end) << c.name;
    EXPECT_EQ(left, nullptr) << c.name;
    EXPECT_TRUE(done->load()) << c.name << ": the work ran to its end";
    CloseHandle(abandoned);
  }
}

}  // namespace
}  // namespace zb::testing
