// Browse > Search in the running player, typed through the display: one character is a search of
// its own (in Japanese a character is a word), so "日本" narrowed to "日" lists both songs whose
// titles hold 日; and a field emptied again lists nothing, not the results of what it held.
#include "browse_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// 日本の歌, 日曜日 and 日本 in UTF-8.
constexpr char kSongOfJapan[] = "\xe6\x97\xa5\xe6\x9c\xac\xe3\x81\xae\xe6\xad\x8c";
constexpr char kSunday[] = "\xe6\x97\xa5\xe6\x9b\x9c\xe6\x97\xa5";
constexpr char kJapan[] = "\xe6\x97\xa5\xe6\x9c\xac";

class BrowseSearchInPlayer : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    const fs::path card = device.card();
    ASSERT_TRUE(MakeTaggedMp3(card / "jp1.mp3", 1, kSongOfJapan, "Aoi", "1"));
    ASSERT_TRUE(MakeTaggedMp3(card / "jp2.mp3", 1, kSunday, "Aoi", "2"));
    ASSERT_TRUE(MakeTaggedMp3(card / "en.mp3", 1, "Morning", "Ruby Lane", "1"));
    ScanCard();
    Start({"\\Storage Card\\en.mp3"});
    ASSERT_EQ(AskUntil(window, 125, 1), 1);
  }

  // Browse's Search, with "日本" typed into its field and its one result listed. The search runs
  // once the typing rests, which on a loaded machine can be after "日" alone: its two results
  // are not the ones waited for.
  void SearchForJapan(HWND* found) { SearchFor(kJapan, 1, found); }
};

TEST_F(BrowseSearchInPlayer, OneCharacterIsSearchedFor) {
  HWND box = nullptr;
  ASSERT_NO_FATAL_FAILURE(SearchForJapan(&box));
  Keys({"BackSpace"});
  ASSERT_TRUE(RowsBecome(box, 2)) << "the search for the one character left lists " << RowsShown(box) << " rows";
  // Down takes the focus to the list, Right opens its first row: the results play from there.
  Keys({"Down", "Right"});
  ASSERT_TRUE(Gone(box));
  EXPECT_EQ(AskUntil(window, 125, 2), 2) << "both songs with 日 in their titles";
  EXPECT_EQ(player->Stop(), 0);
}

TEST_F(BrowseSearchInPlayer, AnEmptiedFieldListsNothing) {
  HWND box = nullptr;
  ASSERT_NO_FATAL_FAILURE(SearchForJapan(&box));
  Keys({"BackSpace", "BackSpace"});
  // Right on the list opens nothing when it is empty; Back then goes home, after it.
  Keys({"Down", "Right", "Escape"});
  EXPECT_TRUE(TitleBecomes(box, u"Browse")) << "Browse closed: the emptied field's list still held a result";
  EXPECT_EQ(PlaylistLength(), 1);
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
