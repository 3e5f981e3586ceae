// A program's share of a device-wide table of the shared segments (kernel objects, waits, queue
// buffers, windows, thread queues, sends, hooks, hot keys, message names). A program that takes
// entries until a table is full would leave none to the player, its plug-ins or a player started
// after it, so each program holds at most a quarter of any table, and a call past that fails as
// the device's own does when it is out of room. What a program holds goes with it when it ends.
#pragma once
#include <cstdint>
#include <iterator>

namespace zb::device {

// A quarter: a program at its share leaves room for three more at theirs.
inline constexpr uint32_t ShareOf(uint32_t entries) { return entries / 4; }

// Whether a program may take `wanted` more units (entries, or chunks of an arena) of a table of
// `size`, when `held` says how many units each entry of `table` already holds for it.
template <class Table, class Held>
bool WithinShare(const Table& table, uint32_t size, uint32_t wanted, Held held) {
  uint64_t holds = wanted;
  for (const auto& entry : table) holds += held(entry);
  return holds <= ShareOf(size);
}

// One more entry of `table` itself, `held` saying which entries are the program's.
template <class Table, class Held>
bool WithinShare(const Table& table, Held held) {
  return WithinShare(table, static_cast<uint32_t>(std::size(table)), 1, [&held](const auto& e) -> uint32_t {
    return held(e) ? 1 : 0;
  });
}

}  // namespace zb::device
