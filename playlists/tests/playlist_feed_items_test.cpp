// What a parsed feed document makes of the playlist: its title, one entry per item with a URL,
// titles and lengths taken as the feed gives them, links marked as the other media type,
// enclosures as a podcast's episodes, and the views told once at the end.
#include <memory>
#include <string>
#include <vector>

#include "feed_parser.h"
#include "reader_device.h"
#include "tagids.h"

namespace zb::testing {
namespace {

DEFINE_GUID(kPlaylistType, 0xF1BCF888, 0x07D3, 0x404D, 0xBC, 0xDE, 0x4F, 0x9F, 0xAD, 0x68, 0x42, 0x4C);
DEFINE_GUID(kAudioType, 0xD21EF878, 0x87BC, 0x4277, 0x92, 0xEA, 0x58, 0x5E, 0x16, 0xC7, 0xAF, 0xD9);

GUID MediaType(IMediaList* list, LONG index) {
  IMediaItem* item = nullptr;
  GUID type = GUID_NULL;
  if (SUCCEEDED(list->GetItem(index, &item)) && item) {
    item->GetGuid(TAG_MEDIA_TYPE, &type);
    item->Release();
  }
  return type;
}

// A show's feed read into `playlist`: an episode ("B side", an enclosure) and then a page it links to.
void AppendShowFeed(CPlaylist& playlist) {
  const std::u16string rss =
      u"<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Show</title>"
      u"<item><title>B side</title><enclosure url=\"http://host/media/b.mp3\" type=\"audio/mpeg\"/></item>"
      u"<item><title>A page</title><link>http://host/page.html</link></item>"
      u"</channel></rss>";
  std::unique_ptr<CFeedParser> parser(CreateFeedParser(rss.c_str()));
  ASSERT_TRUE(parser);
  ASSERT_TRUE(parser->Parse(rss.c_str(), u"http://host/feed.xml"));
  std::vector<FeedItem> items;
  for (int i = 0; i < parser->GetItemCount(); ++i) items.push_back(*parser->GetItem(i));
  ASSERT_EQ(playlist.AppendFeedItems(parser->GetTitle().c_str(), items), 0);
  ASSERT_EQ(playlist.GetCount(), 2);
}

TEST(PlaylistFeedItems, ItemsWithAUrlBecomeEntriesUnderTheDocumentsTitle) {
  ReaderDevice device;
  device.AddView();
  std::vector<FeedItem> items(5);
  items[0] = {u"http://a/1", u"One", u"guid-1", 60000, 0};
  items[1] = {u"", u"no URL: left out", u"", 1000, 0};
  items[2] = {u"http://a/2", u"", u"", -1, 0};
  items[3] = {u"http://a/3", u"Link", u"", -2, 1};
  items[4] = {u"http://a/4", u"Both", u"", -1, 1};
  EXPECT_EQ(device.Playlist().AppendFeedItems(u"Doc Title", items), 0);
  EXPECT_EQ(device.Playlist().GetTitle(), u"Doc Title");
  // Settled only with both a title and a length.
  EXPECT_EQ(device.Listing(),
            "    0 http://a/1 \"One\" 60000 0\n    1 http://a/2 \"http://a/2\" -1 1\n    2 http://a/3 \"Link\" -2 1\n"
            "    3 http://a/4 \"Both\" -1 0\n  current -1, history, position 0\n");
  EXPECT_EQ(device.TakeTrace(),
            "  1: PLM_TITLE 0 0\n"
            "  1: PLM_ITEMCHANGED 0 0\n"
            "  1: PLM_ITEMCHANGED 1 1\n"
            "  1: PLM_ITEMCHANGED 2 2\n"
            "  1: PLM_ITEMCHANGED 3 3\n"
            "  1: PLM_CURRENT -1 0\n");

  IMediaList* list = nullptr;
  ASSERT_EQ(device.Playlist().ExportToMediaList(&device.Core(), &list), S_OK);
  EXPECT_EQ(MediaType(list, 0), kAudioType);
  EXPECT_EQ(MediaType(list, 2), kPlaylistType);
  EXPECT_EQ(MediaType(list, 3), kPlaylistType);
  list->Release();
}

// An RSS item's enclosure is a podcast's episode; an item that only links to a page is not. The
// mark stays with the entry through a sort, the list kept between runs, and the media list the
// browser plays a feed from.
TEST(PlaylistFeedItems, AFeedsEpisodeStaysOneThroughASortTheKeptListAndTheMediaList) {
  ReaderDevice device;
  CPlaylist& playlist = device.Playlist();
  ASSERT_NO_FATAL_FAILURE(AppendShowFeed(playlist));
  EXPECT_TRUE(playlist.IsItemEpisode(0));
  EXPECT_FALSE(playlist.IsItemEpisode(1));

  playlist.Reorder(1, 0, -1);  // by title: the page first
  ASSERT_EQ(playlist.GetItemPath(1), u"http://host/media/b.mp3");
  EXPECT_FALSE(playlist.IsItemEpisode(0));
  EXPECT_TRUE(playlist.IsItemEpisode(1)) << "sorted";

  ASSERT_EQ(playlist.SaveState(), ERROR_SUCCESS);
  CScriptCore nextCore;
  CPlaylist next(&nextCore);
  next.RestoreState();
  ASSERT_EQ(next.GetCount(), 2);
  EXPECT_FALSE(next.IsItemEpisode(0));
  EXPECT_TRUE(next.IsItemEpisode(1)) << "kept between runs";

  IMediaList* list = nullptr;
  ASSERT_EQ(next.ExportToMediaList(&nextCore, &list), S_OK);
  CPlaylist played(&nextCore);
  ASSERT_EQ(played.AppendMediaList(list), S_OK);
  list->Release();
  ASSERT_EQ(played.GetCount(), 2);
  EXPECT_FALSE(played.IsItemEpisode(0));
  EXPECT_TRUE(played.IsItemEpisode(1)) << "through the media list";
}

// A feed's list saved by the user, in each layout the Save dialog writes (M3U the one it offers
// first), and opened again: its episodes are episodes still, so they resume as they did.
TEST(PlaylistFeedItems, AFeedsEpisodeStaysOneInAListSavedAndOpenedAgain) {
  ReaderDevice device;
  CPlaylist& playlist = device.Playlist();
  ASSERT_NO_FATAL_FAILURE(AppendShowFeed(playlist));
  CreateDirectoryW(u"\\My Documents", nullptr);
  for (const char16_t* saved : {u"\\My Documents\\Show.m3u", u"\\My Documents\\Show.pls"}) {
    SCOPED_TRACE(std::string(saved, saved + std::char_traits<char16_t>::length(saved)).c_str());
    ASSERT_NE(playlist.SaveFile(saved), 0);
    CPlaylist opened(nullptr);
    ASSERT_GE(opened.LoadFile(saved, nullptr), 0);
    ASSERT_EQ(opened.GetCount(), 2);
    EXPECT_EQ(opened.GetItemPath(0), u"http://host/media/b.mp3");
    EXPECT_TRUE(opened.IsItemEpisode(0)) << "an episode still";
    EXPECT_EQ(opened.GetItemDisplayName(0), u"B side");
    EXPECT_FALSE(opened.IsItemEpisode(1));
  }
}

TEST(PlaylistFeedItems, ADocumentWithoutItemsAddsNothing) {
  ReaderDevice device;
  device.Playlist().SetTitle(u"Before");
  EXPECT_EQ(device.Playlist().AppendFeedItems(u"Empty", {FeedItem{}}), -1);
  EXPECT_EQ(device.Playlist().GetCount(), 0);
  EXPECT_EQ(device.Playlist().GetTitle(), u"Empty");
}

}  // namespace
}  // namespace zb::testing
