// The Today item's reckonings as tables: its layout at 96 and 192 dpi with each Show option, the
// title's marquee tick by tick, the time line's text (a stream has no remaining time), and the
// aspect fit of its images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aspect_fit.h"
#include "item_layout.h"
#include "play_time.h"
#include "title_scroll.h"

namespace {

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

struct LayoutCase {
  const char* name;
  ItemMetrics metrics;
  bool title, seek, buttons, running;
  const char* titleLine;
  const char* time;
  const char* seekBar;
  const char* row;
  int height;
};

TEST(ItemLayout, PartsAndHeightFollowTheDisplayAndTheOptions) {
  const ItemMetrics vga{192, 192, 480, 24, false};
  const ItemMetrics qvga{96, 96, 240, 12, false};
  const ItemMetrics newer{96, 96, 240, 12, true};
  // At 96 dpi: L 12, T = 12 x 40 / 13 = 36, the line max(12, 13) = 13, 19 high.
  const LayoutCase cases[] = {
      {"everything, running", qvga, true, true, true, true, "30,0,180,19", "196,0,232,19", "30,19,232,39", "44,40,210,57",
       59},
      {"not running: the start line only", qvga, true, true, true, false, "30,0,180,19", "196,0,232,19", "30,19,232,39",
       "44,40,210,57", 20},
      {"no seek bar: the row comes up", qvga, true, false, true, true, "30,0,180,19", "196,0,232,19", "-1,-1,0,0",
       "44,23,210,40", 46},
      {"no buttons", qvga, true, true, false, true, "30,0,180,19", "196,0,232,19", "30,19,232,39", "-1,-1,0,0", 39},
      {"title and time only", qvga, true, false, false, true, "30,0,180,19", "196,0,232,19", "-1,-1,0,0", "-1,-1,0,0",
       26},
      {"all off, running: the time line alone", qvga, false, false, false, true, "0,0,0,0", "196,0,232,19", "-1,-1,0,0",
       "-1,-1,0,0", 20},
      {"no title while running: the rows move up", qvga, false, true, true, true, "0,0,0,0", "196,0,232,19",
       "0,0,232,20", "14,21,210,38", 40},
      {"version 4.21: title and time lower", newer, true, true, true, true, "28,3,178,22", "196,3,232,22",
       "28,22,232,42", "42,43,210,60", 62},
      // At 192 dpi everything doubles: L 24, T = 24 x 80 / 26 = 73, the line 26, 39 high.
      {"everything at 192 dpi", vga, true, true, true, true, "60,0,359,39", "391,0,464,39", "60,39,464,79",
       "88,81,420,115", 119},
  };
  for (const LayoutCase& c : cases) {
    const ItemLayout l = ComputeLayout(c.metrics, c.title, c.seek, c.buttons, c.running);
    EXPECT_EQ(Text(l.title), c.titleLine) << c.name;
    EXPECT_EQ(Text(l.time), c.time) << c.name;
    EXPECT_EQ(Text(l.seek), c.seekBar) << c.name;
    EXPECT_EQ(Text(l.buttons), c.row) << c.name;
    EXPECT_EQ(l.height, c.height) << c.name;
  }
}

TEST(ItemLayout, FiveButtonsShareTheRowInEqualFifthsLessTheGap) {
  const ItemLayout l = ComputeLayout(ItemMetrics{96, 96, 240, 12, false}, true, true, true, true);
  const char* expected[] = {"44,40,75,57", "77,40,108,57", "110,40,141,57", "143,40,174,57", "176,40,207,57"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(ButtonRect(l, i)), expected[i]) << i;
}

TEST(TitleScroll, AWideTitleMovesHalfALineATickRestsThreeTicksAtEachEndAndGoesOn) {
  // A title of 98 pixels (100 with the two of margin) on a line 60 wide and 20 high: 40 to go,
  // 10 a tick.
  TitleScroll s;
  std::vector<int> offsets;
  for (int tick = 0; tick < 16; ++tick) {
    ASSERT_TRUE(AdvanceTitleScroll(s, 98, 60, 20)) << tick;
    offsets.push_back(s.offset);
  }
  EXPECT_EQ(offsets, (std::vector<int>{10, 20, 30, 40, 40, 40, 30, 20, 10, 0, 0, 0, 10, 20, 30, 40}));
  EXPECT_EQ(s.scrollWidth, 100);
}

TEST(TitleScroll, AnEndBetweenTwoStepsIsHeldAtTheEnd) {
  TitleScroll s;
  std::vector<int> offsets;
  for (int tick = 0; tick < 8; ++tick) {
    AdvanceTitleScroll(s, 83, 60, 20);  // 25 to go
    offsets.push_back(s.offset);
  }
  EXPECT_EQ(offsets, (std::vector<int>{10, 20, 25, 25, 25, 15, 5, 0}));
}

TEST(TitleScroll, ATitleThatFitsNeverMovesAndANewTitleStartsAfresh) {
  TitleScroll s;
  for (int tick = 0; tick < 10; ++tick) {
    EXPECT_FALSE(AdvanceTitleScroll(s, 60, 60, 20)) << tick;
    EXPECT_EQ(s.offset, 0);
    EXPECT_EQ(s.scrollWidth, 0);
  }
  AdvanceTitleScroll(s, 200, 60, 20);
  EXPECT_EQ(s.offset, 10);
  ResetTitleScroll(s);
  EXPECT_EQ(s.offset, 0);
  EXPECT_EQ(s.scrollWidth, 0) << "measured again at the next tick";
}

struct TimeCase {
  LRESULT position, length;
  bool remaining;
  const char16_t* text;
};

TEST(PlayTime, MinutesAndSecondsOfThePositionOrOfWhatRemains) {
  const TimeCase cases[] = {
      {61500, 200000, false, u"01:01"},   {61500, 200000, true, u"02:18"},
      {0, 0, true, u"00:00"},             {95000, 0, true, u"01:35"},  // a stream: the position
      {-1, 200000, false, u""},           {5000, -1, false, u""},     // no player's answer
      {6000000, 7000000, false, u"100:00"},
  };
  for (const TimeCase& c : cases) {
    WCHAR out[16] = u"x";
    FormatPlayTime(c.position, c.length, c.remaining, out, 16);
    EXPECT_EQ(std::u16string(out), c.text) << c.position << " " << c.length << " " << c.remaining;
  }
}

TEST(AspectFit, AnImageFitsItsAreaWithItsShapeKeptAndCentred) {
  EXPECT_EQ(Text(AspectFit(RECT{0, 0, 31, 17}, 32, 16)), "0,1,31,16");
  EXPECT_EQ(Text(AspectFit(RECT{10, 10, 110, 30}, 32, 16)), "40,10,80,30");
  EXPECT_EQ(Text(AspectFit(RECT{0, 0, 31, 17}, 0, 16)), "0,0,0,0") << "no image";
}

}  // namespace
