// What a control is told by a message — a count to make room for, the ends of a range, a
// position, a step or a page, an index — comes from whoever sends it, in this program or another.
// Every control takes such numbers through these helpers, so that none of them can make it
// reserve gigabytes, overflow its sums or walk past its items: a count is clamped to what a
// control may hold ahead of being filled, a range's numbers to where their differences and
// sums still fit, an index is taken only when it names an item.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zb::wm {

// The most items a control makes room for ahead of being filled; it still grows past it as the
// items come.
inline constexpr size_t kMostReserved = 1u << 16;

// Room in `items` for `more` (a count told by a message), but never more than kMostReserved
// ahead of what it holds.
template <class Items>
void ReserveMore(Items& items, uint64_t more) {
  items.reserve(items.size() + static_cast<size_t>(std::min<uint64_t>(more, kMostReserved)));
}

// The most records a message may hand over in one array (buttons, accelerators, tab stops): a
// count past it is refused, not read past the caller's array.
inline constexpr uint64_t kMostRecords = 1024;
inline bool RecordCountFits(uint64_t count) { return count <= kMostRecords; }

// The reach of a range's ends, positions, steps and pages: the difference of two of them, or
// their sum, still fits in an int.
inline constexpr int kRangeReach = 0x3fffffff;

// A number of a range (an end, a position, a step, a page) told by a message, inside the reach.
inline int RangeNumber(int64_t told) { return static_cast<int>(std::clamp<int64_t>(told, -kRangeReach, kRangeReach)); }
// A step or page, which counts a distance: 0 .. the reach.
inline int RangeDistance(int64_t told) { return static_cast<int>(std::clamp<int64_t>(told, 0, kRangeReach)); }
// The sum of two numbers, brought back inside the reach: a position moved by a step.
inline int RangeSum(int64_t a, int64_t b) { return RangeNumber(a + b); }

// `value` held between the two ends of a range, whichever is the larger.
inline int WithinRange(int value, int low, int high) { return std::clamp(value, std::min(low, high), std::max(low, high)); }

// Whether `index` (told by a message) names one of `count` items.
inline bool NamesItem(int64_t index, size_t count) { return index >= 0 && static_cast<uint64_t>(index) < count; }

// A pixel size or offset told by a message (a column's width, a scroll by pixels), within what
// any screen could show many times over, so that sums of them stay ints.
inline constexpr int kPixelReach = 1 << 20;
inline int PixelNumber(int64_t told) { return static_cast<int>(std::clamp<int64_t>(told, -kPixelReach, kPixelReach)); }

}  // namespace zb::wm
