// The media-properties plug-in's ratings through the real core and library: the steps of
// "Rating Increment", the rating submenu of a playlist entry with its check marks, the writes
// of the star commands and of "Not rated", and the stored ratings as zblibrary finds them.
#include <gtest/gtest.h>

#include "core/interface/player_messages.h"
#include "library/items/mediaitem.h"
#include "plugins/gen/ratings/ratings.h"
#include "plugins/gen/testing/gen_core_fixture.h"

namespace zb::testing {
namespace {

// Pure checks of the step, command and check-mark tables come first. They are followed by a
// fixture whose playlist holds two library files and one file unknown to the library. It drives
// the menu events through BuildMenu and Choose and reads ratings back from the library by path.
// The last write test also reads them back through the library tool after the core stops.
TEST(RatingSteps, IncrementWalksTheStarsAndWrapsToNotRated) {
  struct Step {
    LONG from, to;
  };
  // Values between stars move to the next bound, so 60 goes to 75 and 24 to 25. 99 and anything
  // above it wrap to 0.
  constexpr Step kSteps[] = {{0, 1},   {1, 25},  {25, 50}, {50, 75}, {75, 99}, {99, 0},
                             {60, 75}, {100, 0}, {24, 25}, {98, 99}, {30, 50}};
  for (const Step s : kSteps) EXPECT_EQ(NextRating(s.from), s.to) << s.from;
}

TEST(RatingSteps, CommandsWriteTheirRatingsAndTheMenuChecksTheStar) {
  struct Case {
    UINT command;
    LONG written;
  };
  // The ends are clamped: 4401 computes 0 and writes 1, and 4405 computes 100 and writes 99.
  constexpr Case kCases[] = {{4400, 0}, {4401, 1}, {4402, 25}, {4403, 50}, {4404, 75}, {4405, 99}};
  for (const Case c : kCases) EXPECT_EQ(RatingForCommand(c.command), c.written) << c.command;
  struct Check {
    LONG rating;
    UINT checked;
  };
  // Each star starts at its bound: 49/25 = 1 gives 4402, 98/25 = 3 gives 4404, and 99 or more
  // gives 4405.
  constexpr Check kChecks[] = {{0, 4400},  {1, 4401},  {24, 4401}, {25, 4402}, {49, 4402}, {50, 4403},
                               {74, 4403}, {75, 4404}, {98, 4404}, {99, 4405}, {100, 4405}};
  for (const Check c : kChecks) EXPECT_EQ(CheckedRatingCommand(c.rating), c.checked) << c.rating;
}

class Ratings : public GenCoreTest {
 protected:
  void SetUp() override {
    // Only the two named files enter the library. elsewhere.mp3 is a third playlist row with no
    // library item.
    StartWith(kMediaPropertiesPlugin, {{"one.mp3", "One", "Band", ""}, {"two.mp3", "Two", "Band", ""}});
    AddToPlaylist({"one.mp3", "two.mp3", "elsewhere.mp3"});
  }
  LONG StoredRating(const std::string& file) {
    IMediaItem* item = nullptr;
    const std::u16string path = CardPath(file);
    PlayerCallback(PLAYER_MSG_GET_ITEM_BY_PATH, const_cast<char16_t*>(path.c_str()), static_cast<UINT>((path.size() + 1) * 2),
                   &item, sizeof item);
    // -1 tells a file missing from the library apart from a stored 0.
    if (!item) return -1;
    const LONG rating = ReadRating(item);
    item->Release();
    return rating;
  }
  void RunIncrement() {
    DWORD id = GenCommandId(kMediaPropertiesPlugin);
    EXPECT_EQ(record_->CommandHook(GEN_CMD_RUN, &id, sizeof id, nullptr, 0), -1);
  }
};

TEST_F(Ratings, RatingIncrementStepsThePlayingItemRoundTheStars) {
  ASSERT_NE(GenCommandId(kMediaPropertiesPlugin), 0u) << "the command is registered at init";
  core_->SelectItem(1);
  core_->Play(FALSE);
  ASSERT_EQ(core_->GetCurrentPath(), CardPath("two.mp3"));
  // Row 1 is playing, so each run reads two.mp3's rating and writes the next step, going past 99
  // to 0 and on to 1.
  for (LONG expected : {1, 25, 50, 75, 99, 0, 1}) {
    RunIncrement();
    EXPECT_EQ(StoredRating("two.mp3"), expected);
  }
  EXPECT_EQ(StoredRating("one.mp3"), 0) << "only the playing item changes";
}

TEST_F(Ratings, TheSubmenuShowsTheStarsWithTheStoredRatingChecked) {
  struct Case {
    LONG stored;
    const char16_t* checked;
  };
  // 60 is no star's bound but still checks "3 Stars", since 60/25 = 2 above 4401.
  const Case cases[] = {{0, u"Not rated"}, {50, u"3 Stars"}, {99, u"5 Stars"}, {60, u"3 Stars"}, {1, u"1 Star"}};
  for (const Case c : cases) {
    ASSERT_TRUE(WriteRating(*record_, CardPath("one.mp3").c_str(), c.stored));
    // Kind 1 is the playlist entry menu and row 0 is one.mp3. With a row chosen, the menu holds
    // "Media Properties" and the submenu.
    HMENU menu = BuildMenu(1, 0);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(MenuText(menu, 0), u"Media Properties");
    EXPECT_EQ(GetMenuItemID(menu, 0), 2601u);
    EXPECT_EQ(MenuText(menu, 1), u"Rating...");
    HMENU stars = GetSubMenu(menu, 1);
    ASSERT_NE(stars, nullptr);
    const char16_t* names[] = {u"1 Star", u"2 Stars", u"3 Stars", u"4 Stars", u"5 Stars", u"", u"Not rated"};
    ASSERT_EQ(GetMenuItemCount(stars), 7);
    EXPECT_TRUE(GetMenuState(stars, 5, MF_BYPOSITION) & MF_SEPARATOR);
    for (int i = 0; i < 7; ++i) {
      if (i == 5) continue;
      EXPECT_EQ(MenuText(stars, i), names[i]);
      const bool checked = (GetMenuState(stars, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
      EXPECT_EQ(checked, std::u16string(names[i]) == c.checked) << c.stored << " " << i;
    }
    DestroyMenu(menu);
  }
}

TEST_F(Ratings, WithoutASelectionTheMenuHasOnlyTheRatings) {
  core_->SelectItem(0);
  core_->Play(FALSE);
  // Row -1 leaves out "Media Properties". Kind 0 below is not taken, so the plug-in adds nothing
  // at all.
  HMENU menu = BuildMenu(1, -1);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  EXPECT_EQ(MenuText(menu, 0), u"Rating...") << "the playing entry's ratings";
  DestroyMenu(menu);
  HMENU other = BuildMenu(0, 0);
  EXPECT_EQ(GetMenuItemCount(other), 0) << "the main menu is not the plug-in's";
  DestroyMenu(other);
}

TEST_F(Ratings, StarCommandsAndNotRatedAreStoredAndZblibrarySeesThem) {
  struct Choice {
    const char* file;
    int row;
    int command;
    LONG stored;
  };
  const Choice choices[] = {{"one.mp3", 0, 4403, 50}, {"two.mp3", 1, 4405, 99}, {"two.mp3", 1, 4400, 0},
                            {"two.mp3", 1, 4402, 25}};
  for (const Choice c : choices) {
    HMENU menu = BuildMenu(1, c.row);
    // A return of 0 shows the plug-in claimed the command by clearing it.
    EXPECT_EQ(Choose(menu, 1, c.command), 0) << "the command is the plug-in's";
    DestroyMenu(menu);
    EXPECT_EQ(StoredRating(c.file), c.stored) << c.command;
  }
  // "Not rated" after a star clears it.
  HMENU menu = BuildMenu(1, 0);
  Choose(menu, 1, 4400);
  DestroyMenu(menu);
  EXPECT_EQ(StoredRating("one.mp3"), 0) << "\"Not rated\" is written, not ignored";

  // A row whose file is not in the library keeps no rating and changes nothing.
  menu = BuildMenu(1, 2);
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(Choose(menu, 1, 4402), 0);
  DestroyMenu(menu);
  StopCore();

  int status = 0;
  // two.mp3 ends on 25 from its last choice, 4402, and is the only item with that rating.
  std::string out = Library("query Rating=25", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\\Storage Card\\two.mp3"), std::string::npos) << out;
  EXPECT_NE(out.find("1 items"), std::string::npos) << out;
  // one.mp3 reads 0 after "Not rated". elsewhere.mp3 never entered the library, so it is not
  // listed.
  out = Library("query Rating=0", &status);
  EXPECT_NE(out.find("\\Storage Card\\one.mp3"), std::string::npos) << out;
  EXPECT_EQ(out.find("elsewhere"), std::string::npos) << out;
}

TEST_F(Ratings, ACommandNotFromTheMenuOrOfAnotherPluginIsLeftAlone) {
  HMENU menu = BuildMenu(1, 0);
  // 4999 is neither 2601 nor in 4400 to 4405, so it comes back unchanged.
  EXPECT_EQ(Choose(menu, 1, 4999), 4999);
  DestroyMenu(menu);
  // Kind 5 makes the plug-in inactive, so even its own star command is returned as is and one.mp3
  // keeps 0.
  menu = BuildMenu(5, 0);
  EXPECT_EQ(Choose(menu, 5, 4403), 4403) << "a menu kind the plug-in does not take";
  DestroyMenu(menu);
  EXPECT_EQ(StoredRating("one.mp3"), 0);
}

}  // namespace
}  // namespace zb::testing
