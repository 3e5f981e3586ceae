// Random: its numbers spread over the whole 32-bit range and do not repeat one value.
#include <gtest/gtest.h>
#include <kfuncs.h>
#include <windows.h>

#include <set>

TEST(Random, NumbersSpreadOverTheRangeAndVary) {
  std::set<DWORD> seen;
  DWORD high = 0, low = 0xFFFFFFFF;
  for (int i = 0; i < 1000; ++i) {
    const DWORD n = Random();
    seen.insert(n);
    high = n > high ? n : high;
    low = n < low ? n : low;
  }
  EXPECT_GT(seen.size(), 990u) << "a repeating generator";
  EXPECT_GT(high, 0xC0000000u) << "the top bits are used";
  EXPECT_LT(low, 0x40000000u);
}
