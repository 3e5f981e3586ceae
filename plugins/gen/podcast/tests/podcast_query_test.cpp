// The podcast query and the subtype mark: the conditions the set-up writes for each kind of
// keyword setting (one text, a quoted alternative, nothing but separators, none), the longest
// alternative whole, and what the library answers to them over the scanned card.
#include <gtest/gtest.h>

#include "core/interface/player_messages.h"
#include "library/queries/querytags.h"
#include "plugins/gen/plugin_settings.h"
#include "podcast_card.h"

namespace zb::testing {
namespace {

class PodcastQuery : public PodcastCardTest {
 protected:
  static LONG Condition(IMediaItem* query, DWORD tag) { return QueryWord(query, QTAG_OPERATOR, tag); }
  static std::u16string Text(IMediaItem* query, DWORD tag) {
    BSTR value = nullptr;
    std::u16string text = SUCCEEDED(query->GetString(tag, &value)) && value ? value : u"(none)";
    SysFreeString(value);
    return text;
  }
  static std::vector<DWORD> Group(IMediaItem* query) {
    DWORD size = 0;
    if (FAILED(query->GetInstance(QTAG_GROUPS, 0, nullptr, &size)) || size == 0) return {};
    std::vector<DWORD> group(size / sizeof(DWORD));
    query->GetInstance(QTAG_GROUPS, 0, group.data(), &size);
    return group;
  }
  // The card files the library finds for the podcast query of `flag`.
  std::string Found(int flag) {
    IMediaItem* query = NewQuery();
    if (!query) return "no query";
    SetupPodcastQuery(query, flag);
    IMediaList* list = nullptr;
    PlayerCallback(PLAYER_MSG_QUERY_MEDIA, query, sizeof query, &list, sizeof list);
    query->Release();
    if (!list) return "no list";
    const std::string letters = Letters(Files(list));
    list->Release();
    return letters;
  }
};

TEST_F(PodcastQuery, TheKeywordsBecomeConditionsOnEachKeywordTagOrTheFlagAlone) {
  struct Case {
    const char16_t* match;
    const char16_t* text;  // on Genre, File and Category; null: no keyword condition
    LONG code;
  };
  const Case cases[] = {
      {u"Podcast", u"Podcast", 3},                         // as it stands
      {u"News;Talk", u"\"news\" or \"talk\"", 9},          // a quoted alternative, lower case
      {u";;News;;", u"\"news\"", 9},
      {u";;;", nullptr, -1},                               // no keyword: the flag alone
      {u"", nullptr, -1},
  };
  const std::vector<DWORD> group = {TAG_GENRE, TAG_FILE, TAG_CATEGORY, TAG_ITUNES_PODCAST_FLAG};
  for (const Case& c : cases) {
    const std::string name(c.match, c.match + std::char_traits<char16_t>::length(c.match));
    WriteSettingString(*record_, u"podcast_match", c.match);
    IMediaItem* query = NewQuery();
    ASSERT_NE(query, nullptr);
    SetupPodcastQuery(query, 1);
    for (DWORD tag : {TAG_GENRE, TAG_FILE, TAG_CATEGORY}) {
      EXPECT_EQ(Text(query, tag), c.text ? c.text : u"(none)") << name;
      EXPECT_EQ(Condition(query, tag), c.code) << name;
    }
    LONG flag = 0;
    EXPECT_EQ(query->GetInt(TAG_ITUNES_PODCAST_FLAG, &flag), S_OK) << name;
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Condition(query, TAG_ITUNES_PODCAST_FLAG), 100) << name;
    EXPECT_EQ(Group(query), c.text ? group : std::vector<DWORD>{}) << name;
    query->Release();
  }
}

TEST_F(PodcastQuery, TheLongestAlternativeKeepsEveryKeyword) {
  // 130 one-letter keywords fill the setting's 259 characters; as an alternative they need 906.
  std::u16string match, expected;
  for (int i = 0; i < 130; ++i) {
    const char16_t letter = static_cast<char16_t>(u'a' + i % 26);
    match += (i ? u";" : u"") + std::u16string(1, static_cast<char16_t>(letter - u'a' + u'A'));
    expected += (i ? u" or \"" : u"\"") + std::u16string(1, letter) + u"\"";
  }
  ASSERT_EQ(match.size(), 259u);
  WriteSettingString(*record_, u"podcast_match", match.c_str());
  IMediaItem* query = NewQuery();
  ASSERT_NE(query, nullptr);
  SetupPodcastQuery(query, 1);
  EXPECT_EQ(expected.size(), 906u);
  EXPECT_EQ(Text(query, TAG_GENRE), expected);
  query->Release();
}

TEST_F(PodcastQuery, TheLibraryFindsThePodcastsTheConditionsName) {
  struct Case {
    const char16_t* match;
    const char* found;  // pod talk news ep flagged plain show
  };
  const Case cases[] = {
      {u"podcast", "P--PP-P"},
      {u"News;Talk", "-PP-P--"},
      {u";;;", "----P--"},
  };
  for (const Case& c : cases) {
    WriteSettingString(*record_, u"podcast_match", c.match);
    EXPECT_EQ(Found(1), c.found);
  }
  // Flag 0: everything outside a folder named for podcasts.
  EXPECT_EQ(Found(0), "PPPPPP-");
}

TEST_F(PodcastQuery, TheSubtypeMarkAsksForPodcastsOrForEverythingElse) {
  IMediaItem* query = NewQuery();
  ASSERT_NE(query, nullptr);
  MarkPodcastSubtype(query, 0);
  GUID subtype{};
  EXPECT_EQ(query->GetGuid(TAG_MEDIA_SUBTYPE, &subtype), S_OK);
  EXPECT_EQ(subtype, MEDIASUBTYPE_PODCAST);
  EXPECT_EQ(Condition(query, TAG_MEDIA_SUBTYPE), 0x1003D);
  IMediaList* list = nullptr;
  PlayerCallback(PLAYER_MSG_QUERY_MEDIA, query, sizeof query, &list, sizeof list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Letters(Files(list)), "-PP--P-") << "what the scan did not mark";
  list->Release();
  query->Release();

  query = NewQuery();
  MarkPodcastSubtype(query, 1);
  EXPECT_EQ(Condition(query, TAG_MEDIA_SUBTYPE), -1) << "a plain value: equal";
  PlayerCallback(PLAYER_MSG_QUERY_MEDIA, query, sizeof query, &list, sizeof list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Letters(Files(list)), "P--PP-P");
  list->Release();
  query->Release();
  MarkPodcastSubtype(nullptr, 0);
  SetupPodcastQuery(nullptr, 1);
}

}  // namespace
}  // namespace zb::testing
