// RunContentSearch over a library scanned from real MP3 and Ogg files: one chosen tag, the four
// common tags (an item once however many match, then sorted by album artist, album and track),
// a "stagType" from beyond the table, the library's keyword syntax passed through as typed,
// podcasts left out, and no list at all without a player to ask.
#include <gtest/gtest.h>

#include "core/interface/player_messages.h"
#include "search_card.h"

namespace zb::testing {
namespace {

class ContentSearch : public SearchCardTest {};

TEST_F(ContentSearch, OneTagIsSearchedForTheKeywords) {
  struct Case {
    int stagType;
    const char16_t* keywords;
    FileList found;
  };
  const Case cases[] = {
      {1, u"moon", {"a3.mp3"}},                      // Artist: "Moonlight Band"
      {2, u"moon", {"a2.ogg"}},                      // Album: "Moon Songs"
      {3, u"moon", {"a1.mp3", "a2.ogg"}},            // Song title; the podcast "Moon talk" is left out
      {4, u"zed", {"a3.mp3"}},                       // Album artist
      {5, u"MOONBEAT", {"a4.ogg"}},                  // Genre, whatever the case
      {2, u"night", {"a5.mp3", "a1.mp3"}},           // sorted by track within the album
      {3, u"nothing like it", {}},
  };
  for (const Case& c : cases) {
    Search(c.stagType, c.keywords);
    EXPECT_EQ(Found(), c.found) << "stagType " << c.stagType;
  }
}

TEST_F(ContentSearch, CommonTagsListAnItemOnceHoweverManyTagsMatchSorted) {
  struct Case {
    const char16_t* keywords;
    FileList found;
    const char* why;
  };
  const Case cases[] = {
      // Artist finds a3, Album a2, Song title a1 and a2 again, Album artist nothing; then by
      // album artist: Alpha, Beta, Zed.
      {u"moon", {"a1.mp3", "a2.ogg", "a3.mp3"}, "a2 in its album and its title"},
      {u"alpha", {"a5.mp3", "a1.mp3"}, "artist and album artist, by track"},
  };
  for (const Case& c : cases) {
    Search(0, c.keywords);
    EXPECT_EQ(Found(), c.found) << c.why;
  }
}

TEST_F(ContentSearch, AStagTypeBeyondTheTableSearchesTheCommonTags) {
  const FileList common = {"a1.mp3", "a2.ogg", "a3.mp3"};
  for (int stagType : {19, 1000, -1}) {
    Search(stagType, u"moon");
    EXPECT_EQ(Found(), common) << stagType;
  }
  EXPECT_EQ(SearchTagOf(1), TAG_ARTIST);
  EXPECT_EQ(SearchTagOf(18), 0x0001001Eu);
  for (int stagType : {0, 19, -1}) EXPECT_EQ(SearchTagOf(stagType), 0u) << stagType;
}

TEST_F(ContentSearch, TheKeywordsReachTheLibraryAsTyped) {
  struct Case {
    const char16_t* keywords;
    FileList found;
  };
  const Case cases[] = {
      {u"\"blue moon\"", {"a1.mp3"}},        // a phrase
      {u"moon -river", {"a1.mp3"}},          // a term left out
      {u"dawn or sunrise", {"a5.mp3", "a3.mp3"}},
      {u"%20moon", {}},                       // nothing is escaped or unescaped on the way
  };
  for (const Case& c : cases) {
    Search(3, c.keywords);
    EXPECT_EQ(Found(), c.found);
  }
}

TEST_F(ContentSearch, TheStoredKeywordsAreReadAtEachSearch) {
  Search(1, u"gamma");
  EXPECT_EQ(Found(), FileList{"a4.ogg"});
  WriteSettingString(*record_, u"smatch", u"beta");
  EXPECT_EQ(Found(), FileList{"a2.ogg"});
}

// The player, but the first query of media it is asked gives no list; the lists of the later
// ones are kept with a reference of the test's own.
int g_queries = 0;
std::vector<IMediaList*> g_laterLists;
int FirstQueryFails(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  if (id != PLAYER_MSG_QUERY_MEDIA) return PlayerCallback(id, in, inSize, out, outSize);
  if (g_queries++ == 0) return -1;
  const int answer = PlayerCallback(id, in, inSize, out, outSize);
  if (IMediaList* list = *static_cast<IMediaList**>(out)) {
    list->AddRef();
    g_laterLists.push_back(list);
  }
  return answer;
}

TEST_F(ContentSearch, WithoutAFirstCommonTagsListTheLaterListsAreReleased) {
  Search(0, u"moon");
  g_queries = 0;
  g_laterLists.clear();
  record_->hostCallback = FirstQueryFails;
  EXPECT_EQ(Found(), FileList{"no list"});
  record_->hostCallback = PlayerCallback;
  EXPECT_EQ(g_queries, 4) << "the four common tags were asked";
  ASSERT_EQ(g_laterLists.size(), 3u);
  for (IMediaList* list : g_laterLists) EXPECT_EQ(list->Release(), 0u) << "the search kept no reference";
}

TEST_F(ContentSearch, WithoutAPlayerToAskThereIsNoList) {
  Search(0, u"moon");
  record_->hostCallback = nullptr;
  EXPECT_EQ(Found(), FileList{"no list"});
  record_->hostCallback = PlayerCallback;
  EXPECT_EQ(RunContentSearch(nullptr, nullptr, nullptr), 0) << "no place for a list";
}

}  // namespace
}  // namespace zb::testing
