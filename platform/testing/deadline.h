// How long a test waits for what another thread or program is to show. The machine that runs the
// suite runs other builds and tests beside it, and a sanitized program can start many times
// slower there than alone. A bound in real time, not a pause: only a step that never comes
// waits it out.
#pragma once
#include <chrono>

namespace zb::testing {

inline constexpr int kLoadedMachineMs = 120000;

class Deadline {
 public:
  explicit Deadline(int ms = kLoadedMachineMs)
      : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
  bool Passed() const { return std::chrono::steady_clock::now() >= end_; }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace zb::testing
