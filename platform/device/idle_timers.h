// The device's idle timers: the system's (when it runs out the device suspends) and the shell's
// (when it runs out the Today screen comes back). Programs that keep the device awake reset
// them (SystemIdleTimerReset, SHIdleTimerReset), and so does every key and tap. They live in a
// shared file of the device's state folder, so a test reads what the player did.
#pragma once
#include <cstdint>

namespace zb::device::idle {

enum class Timer { System, Shell };

void Reset(Timer timer);
// How often the timer was reset since the device's first use, and the device clock (ms) at its
// last reset (0 when never).
uint32_t Resets(Timer timer);
uint64_t LastResetMs(Timer timer);

}  // namespace zb::device::idle
