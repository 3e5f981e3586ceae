// Pumping the calling thread's messages in tests: all that waits now, or until a condition holds,
// for at most a bound of real time. It sleeps the host's own way between looks, since the device's
// Sleep stands still while a test holds the test clock.
#pragma once
#include <windows.h>

#include <chrono>
#include <thread>

namespace zb::testing {

inline void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// False when `done` still does not hold after `ms` of real time, so a test fails instead of hanging.
// True as soon as it held once: asked again, a condition that spans two processes can already be
// on its way to the next state.
// `pump` is how the test dispatches its queue between looks.
template <class Done, class Pump>
bool PumpUntil(Done done, std::chrono::milliseconds limit, Pump pump) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

template <class Done>
bool PumpUntil(Done done, int ms = 20000) {
  return PumpUntil(done, std::chrono::milliseconds(ms), PumpMessages);
}

}  // namespace zb::testing
