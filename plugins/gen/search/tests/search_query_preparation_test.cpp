// The browser's common query preparation, which every search applies: what it writes for each
// kind of home row (source collection, subtype mark, media type, validity, flags with and without
// "includeInferred", extra flags and flags added later), and what the library then finds over the
// scanned card: the songs without the podcast on a music row, the podcast alone on its row.
#include <gtest/gtest.h>

#include "core/interface/player_messages.h"
#include "library/queries/querytags.h"
#include "plugins/gen/browser/browser_query.h"
#include "plugins/gen/podcast/podcast_handler.h"
#include "search_card.h"

namespace zb::testing {
namespace {

class QueryPreparation : public SearchCardTest {
 protected:
  static GUID Guid(IMediaItem* query, DWORD tag) {
    GUID value = GUID_NULL;
    query->GetGuid(tag, &value);
    return value;
  }
  FileList Query(BrowserRow row) {
    IMediaItem* query = NewQuery();
    if (!query) return {"no query"};
    PrepareBrowserQuery(query, row);
    IMediaList* list = nullptr;
    PlayerCallback(PLAYER_MSG_QUERY_MEDIA, query, sizeof query, &list, sizeof list);
    query->Release();
    if (!list) return {"no list"};
    FileList files = Files(list);
    list->Release();
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(QueryPreparation, EachRowGetsItsMediaTypeSubtypeMarkAndFlags) {
  struct Case {
    BrowserRow row;
    int includeInferred;
    GUID type;
    LONG typeCondition;     // on Media type; -1: none (equal)
    LONG subtypeCondition;  // on Media subtype; -1: none (equal)
    DWORD flags;
  };
  const Case cases[] = {
      {BrowserRow::kMusic, 0, MEDIATYPE_FILE_DEFAULT, -1, 0x1003D, 0x11},
      {BrowserRow::kMusic, 1, MEDIATYPE_FILE_DEFAULT, -1, 0x1003D, 0x10},
      {BrowserRow::kPodcasts, 0, BROWSER_MEDIATYPE_IMAGES, 0x3E, -1, 0x10},
      {BrowserRow::kVideos, 0, BROWSER_MEDIATYPE_VIDEOS, -1, 0x1003D, 0x10},
      {BrowserRow::kImages, 0, BROWSER_MEDIATYPE_IMAGES, -1, 0x1003D, 0x10},
  };
  for (const Case& c : cases) {
    WriteSettingNumber(GenRecordAt(kBrowserPlugin), u"includeInferred", c.includeInferred);
    IMediaItem* query = NewQuery();
    ASSERT_NE(query, nullptr);
    const int row = static_cast<int>(c.row);
    EXPECT_EQ(PrepareBrowserQuery(query, c.row), c.flags) << row;
    EXPECT_EQ(Guid(query, TAG_SOURCE_COLLECTION), SOURCE_COLLECTION_LOCAL) << row;
    EXPECT_EQ(Guid(query, TAG_MEDIA_SUBTYPE), MEDIASUBTYPE_PODCAST) << row;
    EXPECT_EQ(QueryWord(query, QTAG_OPERATOR, TAG_MEDIA_SUBTYPE), c.subtypeCondition) << row;
    EXPECT_EQ(Guid(query, TAG_MEDIA_TYPE), c.type) << row;
    EXPECT_EQ(QueryWord(query, QTAG_OPERATOR, TAG_MEDIA_TYPE), c.typeCondition) << row;
    EXPECT_EQ(QueryWord(query, QTAG_PARAMS, QPARAM_FLAGS), static_cast<LONG>(c.flags)) << row;
    EXPECT_EQ(QueryWord(query, QTAG_PARAMS, QPARAM_VALIDITY), 2) << row;
    query->Release();
  }
}

TEST_F(QueryPreparation, DepthFlagsJoinTheRowsFlags) {
  IMediaItem* query = NewQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(PrepareBrowserQuery(query, BrowserRow::kMusic, kBrowserFlagAlbumTop), 0x19u);
  EXPECT_EQ(AddBrowserQueryFlags(query, kBrowserFlagMediaQuery), 0x39u);
  EXPECT_EQ(AddBrowserQueryFlags(query, kBrowserFlagReleaseDate), 0x79u);
  EXPECT_EQ(QueryWord(query, QTAG_PARAMS, QPARAM_FLAGS), 0x79);
  query->Release();
  EXPECT_EQ(PrepareBrowserQuery(nullptr, BrowserRow::kMusic), 0u);
  EXPECT_EQ(AddBrowserQueryFlags(nullptr, 1), 0u);
}

TEST_F(QueryPreparation, TheLibraryKeepsPodcastsToTheirOwnRow) {
  EXPECT_EQ(Query(BrowserRow::kMusic), (FileList{"a1.mp3", "a2.ogg", "a3.mp3", "a4.ogg", "a5.mp3"}));
  EXPECT_EQ(Query(BrowserRow::kPodcasts), FileList{"pod.mp3"});
  EXPECT_EQ(Query(BrowserRow::kVideos), FileList{});
  EXPECT_EQ(Query(BrowserRow::kImages), FileList{});
}

}  // namespace
}  // namespace zb::testing
