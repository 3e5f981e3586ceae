// Which items are podcasts, over real files tagged by lame and scanned into the library of a
// running core: the keywords of "podcast_match" as a table (the default, several keywords, runs
// of ";", nothing but separators, case), the iTunes podcast flag (0 still counts), and the
// marking of each stored podcast with the podcast subtype, which never replaces a third subtype.
#include <gtest/gtest.h>

#include "core/interface/player_messages.h"
#include "plugins/gen/plugin_settings.h"
#include "podcast_card.h"

namespace zb::testing {
namespace {

// A fixed third subtype, neither the default nor the podcast one.
DEFINE_GUID(kThirdSubtype, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);

class PodcastDetection : public PodcastCardTest {
 protected:
  // 'P' for each card file the test takes for a podcast, '-' for the others.
  std::string Podcasts() {
    std::vector<std::string> podcasts;
    for (const MediaFile& m : kPodcastCard) {
      IMediaItem* item = LibraryItem(m.file);
      if (item && IsPodcastItem(item)) podcasts.push_back(m.file);
      if (item) item->Release();
    }
    return Letters(podcasts);
  }
  GUID Subtype(const std::string& file) {
    GUID subtype = GUID_NULL;
    if (IMediaItem* item = LibraryItem(file)) {
      item->GetGuid(TAG_MEDIA_SUBTYPE, &subtype);
      item->Release();
    }
    return subtype;
  }
  // A detached item of a card file with a genre (and a subtype), stored as the player stores one.
  void Store(const std::string& file, const GUID* subtype) {
    const std::u16string path = CardFile(file);
    IMediaItem* item = nullptr;
    PlayerCallback(PLAYER_MSG_CREATE_ITEM, const_cast<char16_t*>(path.c_str()),
                   static_cast<UINT>((path.size() + 1) * sizeof(char16_t)), &item, sizeof item);
    ASSERT_NE(item, nullptr);
    item->SetString(TAG_GENRE, u"Podcast");
    if (subtype) item->SetGuid(TAG_MEDIA_SUBTYPE, *subtype);
    EXPECT_EQ(PlayerCallback(PLAYER_MSG_STORE_ITEM, item, sizeof item, nullptr, 0), 0);
    item->Release();
  }
};

TEST_F(PodcastDetection, KeywordsInGenreFileOrCategoryAndTheFlagMakeAPodcast) {
  struct Case {
    const char16_t* match;
    const char* podcasts;  // pod talk news ep flagged plain show
  };
  const Case cases[] = {
      {u"podcast", "P--PP-P"},   // the genre, the file's name, the flag, the folder
      {u"news;talk", "-PP-P--"}, // "Talk Radio", the category "Daily NEWS"
      {u";;talk;;;", "-P--P--"}, // runs of ";" are one separator, empty keywords vanish
      {u";;;", "----P--"},       // no keyword at all: only the flag
      {u"", "----P--"},
      {u"TALK;NeWs", "-PP-P--"}, // case counts for nothing, in the keywords or the tags
      {u"radio", "-P--P--"},     // a keyword is found within a tag's text
  };
  for (const Case& c : cases) {
    WriteSettingString(*record_, u"podcast_match", c.match);
    EXPECT_EQ(Podcasts(), c.podcasts) << std::string(c.match, c.match + std::char_traits<char16_t>::length(c.match));
  }
}

TEST_F(PodcastDetection, AMissingKeywordSettingIsStoredAsTheDefault) {
  HKEY key = OpenPluginSettings(*record_);
  ASSERT_NE(key, nullptr);
  RegDeleteValueW(key, u"podcast_match");
  RegCloseKey(key);
  EXPECT_EQ(Podcasts(), "P--PP-P");
  WCHAR stored[64] = {};
  ASSERT_TRUE(ReadSettingString(*record_, u"podcast_match", stored, sizeof stored));
  EXPECT_EQ(std::u16string(stored), u"podcast");
}

TEST_F(PodcastDetection, TheITunesFlagCountsWhateverItsValue) {
  IMediaItem* flagged = LibraryItem("flagged.mp3");
  ASSERT_NE(flagged, nullptr);
  LONG flag = -1;
  ASSERT_EQ(flagged->GetInt(TAG_ITUNES_PODCAST_FLAG, &flag), S_OK) << "lame's PCST frame was read";
  EXPECT_EQ(flag, 0);
  WriteSettingString(*record_, u"podcast_match", u"nothing like it");
  EXPECT_TRUE(IsPodcastItem(flagged));
  flagged->Release();
  IMediaItem* plain = LibraryItem("plain.mp3");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(IsPodcastItem(plain));
  plain->Release();
  EXPECT_FALSE(IsPodcastItem(nullptr));
}

TEST_F(PodcastDetection, TheScanMarksEachPodcastItStores) {
  std::vector<std::string> marked;
  for (const MediaFile& m : kPodcastCard) {
    const GUID subtype = Subtype(m.file);
    if (subtype == MEDIASUBTYPE_PODCAST) marked.push_back(m.file);
    else EXPECT_EQ(subtype, MEDIASUBTYPE_DEFAULT) << m.file << " keeps the subtype the scan read";
  }
  EXPECT_EQ(Letters(marked), "P--PP-P");
}

TEST_F(PodcastDetection, AnItemOfAThirdSubtypeIsNeverMarked) {
  Encode({{.file = "third.mp3", .title = "Third"}, {.file = "fourth.mp3", .title = "Fourth"},
          {.file = "fifth.mp3", .title = "Fifth"}});
  Store("third.mp3", &kThirdSubtype);
  Store("fourth.mp3", &MEDIASUBTYPE_DEFAULT);
  Store("fifth.mp3", nullptr);
  EXPECT_EQ(Subtype("third.mp3"), kThirdSubtype);
  EXPECT_EQ(Subtype("fourth.mp3"), MEDIASUBTYPE_PODCAST) << "the default subtype is replaced";
  EXPECT_EQ(Subtype("fifth.mp3"), MEDIASUBTYPE_PODCAST) << "so is none at all";
}

TEST_F(PodcastDetection, AfterQuitStoredItemsAreNoLongerMarked) {
  record_->Quit();
  record_ = nullptr;
  Encode({{.file = "later.mp3", .title = "Later"}});
  Store("later.mp3", &MEDIASUBTYPE_DEFAULT);
  EXPECT_EQ(Subtype("later.mp3"), MEDIASUBTYPE_DEFAULT) << "the listener went with quit";
}

}  // namespace
}  // namespace zb::testing
