// The bytes this thread holds from operator new, and the most it held at once while a call
// ran: how much memory a decode really takes beside the picture it makes.
#pragma once
#include <cstdint>
#include <utility>

namespace zb::testing {

int64_t LiveBytes();
void ResetPeakBytes();
int64_t PeakBytes();

// The most bytes `call` held at once beyond what the thread held before it.
template <class Call>
int64_t PeakBytesOf(Call&& call) {
  const int64_t before = LiveBytes();
  ResetPeakBytes();
  std::forward<Call>(call)();
  return PeakBytes() - before;
}

}  // namespace zb::testing
