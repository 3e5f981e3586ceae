// Player callback messages about the playlist: its views, its entries as items, the Local
// Content binding, counts, media lists played, appended and exported, paths added and opened,
// and the resume positions kept for paths.
#include "core/settings/settings.h"
#include "media_item.h"
#include "media_list.h"
#include "player_message_cases.h"

namespace zb::testing {
namespace {

// Adds helpers for building media lists, counting their entries and picking out a view's
// PLM_CURRENT notifications from everything recorded for a window.
class PlaylistMessages : public MessageTest {
 protected:
  // A media list of the given sources, named.
  static IMediaList* ListOf(std::initializer_list<const char16_t*> sources, const char16_t* name) {
    // Each item gets its source and goes into the list, then the helper releases its own reference
    // to it; the list that comes back is the caller's to release, as every test below does.
    CMediaList* list = CreateMediaList();
    for (const char16_t* source : sources) {
      CMediaItem* item = CreateMediaItem();
      item->SetSource(source);
      list->Add(item);
      item->Release();
    }
    // A null name leaves the list unnamed, as the two-entry list appended below is.
    if (name) list->SetName(name);
    return list;
  }
  static DWORD CountOf(IMediaList* list) {
    // The count starts at 0 because GetCount's result is ignored, so a failed call that leaves it
    // untouched reads as an empty list.
    DWORD count = 0;
    list->GetCount(&count);
    return count;
  }
  // Only PLM_CURRENT is counted, so whatever else the player sends the view cannot make these
  // checks pass or fail.
  std::vector<UINT> ViewMessages(HWND view) { return RecordedFor(view, PLM_CURRENT, PLM_CURRENT); }
};

TEST_F(PlaylistMessages, ViewsComeAndGoAndHearTheChanges) {
  StandInWindow view;
  HWND handle = view.Handle();
  // Recording is cleared after it starts, so only messages sent once the view is registered are
  // counted.
  RecordMessagesOf(handle);
  RecordedMessages().clear();
  // Only the case that passes the full HWND registers the view; a missing window or a 2-byte input
  // answers -1 and registers nothing.
  RunMessageCases({
      {"4097 add", PLAYER_MSG_ADD_PLAYLIST_VIEW, [&](MessageArgs& a) { a.Pointer(&handle, sizeof handle); }, 0, nullptr},
      {"4097 no window", PLAYER_MSG_ADD_PLAYLIST_VIEW, nullptr, -1, nullptr},
      {"4097 short in", PLAYER_MSG_ADD_PLAYLIST_VIEW, [&](MessageArgs& a) { a.Pointer(&handle, 2); }, -1, nullptr},
  });
  // With the view registered, moving the current entry sends it exactly one PLM_CURRENT.
  Playlist().SetCurrentIndex(1);
  EXPECT_EQ(ViewMessages(handle), std::vector<UINT>{PLM_CURRENT});
  // The no-window removal runs first and answers -1, so the view stays registered until the real
  // removal that follows.
  RunMessageCases({
      {"4098 no window", PLAYER_MSG_REMOVE_PLAYLIST_VIEW, nullptr, -1, nullptr},
      {"4098 remove", PLAYER_MSG_REMOVE_PLAYLIST_VIEW, [&](MessageArgs& a) { a.Pointer(&handle, sizeof handle); }, 0, nullptr},
  });
  Playlist().SetCurrentIndex(0);
  // Once the view is removed, moving the current entry no longer reaches it.
  EXPECT_TRUE(ViewMessages(handle).empty());
}

TEST_F(PlaylistMessages, EntriesBindingAndCounts) {
  // The cases run in order against the fixture's two-entry playlist: 4112 reads 0 before 4113
  // selects Local Content and 1 after it, so moving 4113 earlier would break the first check.
  RunMessageCases({
      {"4102 entry 1", PLAYER_MSG_GET_PLAYLIST_ITEM, [](MessageArgs& a) { a.Word(1); a.Out(sizeof(void*)); }, 0,
       [](MessageArgs& a) {
         // The item pointer comes back in the out word; the test releases it, and the null check
         // keeps a failed lookup from crashing the case.
         auto* item = a.out->As<IMediaItem*>();
         EXPECT_EQ(SourceOf(item), u"\\Music\\two.fake");
         if (item) item->Release();
       }},
      {"4102 no entry 7", PLAYER_MSG_GET_PLAYLIST_ITEM, [](MessageArgs& a) { a.Word(7); a.Out(sizeof(void*)); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<IMediaItem*>(), nullptr); }},
      {"4102 no out", PLAYER_MSG_GET_PLAYLIST_ITEM, [](MessageArgs& a) { a.Word(1); }, 0, nullptr},
      {"4112 not Local Content", PLAYER_MSG_IS_LOCAL_CONTENT_PLAYLIST, [](MessageArgs& a) { a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<DWORD>(), 0u); }},
      {"4112 no out", PLAYER_MSG_IS_LOCAL_CONTENT_PLAYLIST, nullptr, -1, nullptr},
      {"4116 valid entries", PLAYER_MSG_COUNT_PLAYLIST_VALID, [](MessageArgs& a) { a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<DWORD>(), 2u); }},
      {"4116 no out", PLAYER_MSG_COUNT_PLAYLIST_VALID, nullptr, 0, nullptr},
      {"4108 scan progress", PLAYER_MSG_GET_SCAN_PROGRESS, [](MessageArgs& a) { a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_LE(a.out->As<DWORD>(), 200u); }},
      {"4108 no out", PLAYER_MSG_GET_SCAN_PROGRESS, [](MessageArgs& a) { a.Out(2); }, 0,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4114 valid in the scan's lists", PLAYER_MSG_COUNT_VALID_ITEMS, [](MessageArgs& a) { a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_NE(a.out->As<DWORD>(), 0xCDCDCDCDu); }},
      {"4114 no out", PLAYER_MSG_COUNT_VALID_ITEMS, nullptr, 0, nullptr},
      {"4363 length of the scan's lists", PLAYER_MSG_GET_PLAYLIST_LENGTH, [](MessageArgs& a) { a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_NE(a.out->As<DWORD>(), 0xCDCDCDCDu); }},
      {"4363 no out", PLAYER_MSG_GET_PLAYLIST_LENGTH, nullptr, 0, nullptr},
      {"4113 select Local Content", PLAYER_MSG_SELECT_LOCAL_CONTENT, nullptr, 0,
       [this](MessageArgs&) { EXPECT_EQ(core_->GetPlaylistFileName(), u"-"); }},
      {"4112 Local Content now", PLAYER_MSG_IS_LOCAL_CONTENT_PLAYLIST, [](MessageArgs& a) { a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<DWORD>(), 1u); }},
  });
}

TEST_F(PlaylistMessages, MediaListsArePlayedAppendedAndExported) {
  IMediaList* three = ListOf({u"\\Music\\three.fake"}, u"Mix");
  IMediaList* more = ListOf({u"\\Music\\four.fake", u"\\Music\\five.fake"}, nullptr);
  IMediaList* target = CreateMediaList();
  // Each case sees the playlist the previous one left: no list keeps the fixture's 2 entries, play
  // replaces them with 1, append adds 2 to make 3, and a 2-byte input is refused.
  RunMessageCases({
      {"4131 no list", PLAYER_MSG_PLAY_MEDIA_LIST, nullptr, -1,
       [this](MessageArgs&) { EXPECT_EQ(Playlist().GetCount(), 2); }},
      {"4131 play", PLAYER_MSG_PLAY_MEDIA_LIST, [&](MessageArgs& a) { a.Pointer(three); }, 0,
       [this](MessageArgs&) {
         ASSERT_EQ(Playlist().GetCount(), 1);
         EXPECT_EQ(Playlist().GetItemPath(0), u"\\Music\\three.fake");
         // The played list's name, Mix, becomes the playlist's file name.
         EXPECT_EQ(core_->GetPlaylistFileName(), u"Mix");
       }},
      {"4132 append", PLAYER_MSG_APPEND_MEDIA_LIST, [&](MessageArgs& a) { a.Pointer(more); }, 0,
       [this](MessageArgs&) {
         // 1 entry plus the 2 appended makes 3, kept in order, so the second appended path lands
         // at index 2.
         ASSERT_EQ(Playlist().GetCount(), 3);
         EXPECT_EQ(Playlist().GetItemPath(2), u"\\Music\\five.fake");
       }},
      {"4132 short in size", PLAYER_MSG_APPEND_MEDIA_LIST, [&](MessageArgs& a) { a.Pointer(more, 2); }, -1,
       [this](MessageArgs&) { EXPECT_EQ(Playlist().GetCount(), 3); }},
  });
  // 4133 hands the list itself as out.
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_EXPORT_PLAYLIST, nullptr, 0, target, sizeof target), 0);
  // 4133 takes the target list itself as the out pointer, with a pointer's size as out size, and
  // fills it with all 3 playlist entries.
  EXPECT_EQ(CountOf(target), 3u);
  // A null out and a 2-byte out size both answer -1, and the count check after them shows nothing
  // was added a second time.
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_EXPORT_PLAYLIST, nullptr, 0, nullptr, sizeof target), -1);
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_EXPORT_PLAYLIST, nullptr, 0, target, 2), -1);
  EXPECT_EQ(CountOf(target), 3u);
  // 4134 with flags bit 0 adds the favourites when the library knows them as a playlist.
  IMediaList* local = CreateMediaList();
  DWORD flags = 1;
  // Only the result is checked here; which files end up in the list is not.
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_EXPORT_PLAYLIST_FILES, &flags, sizeof flags, local, sizeof local), 0);
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_EXPORT_PLAYLIST_FILES, &flags, sizeof flags, nullptr, 0), -1);
  local->Release();
  for (IMediaList* list : {three, more, target}) list->Release();
}

// A start entry as the out word opens that entry of the new playlist, past 16 bits as well.
TEST_F(PlaylistMessages, APlayedListOpensTheWholeStartEntry) {
  // 70001 entries put the highest indices past 65535, beyond what 16 bits can hold.
  constexpr int kEntries = 70001;
  // Widening byte by byte is enough because these paths hold only ASCII characters.
  auto pathOf = [](int i) {
    const std::string path = "\\Music\\" + std::to_string(i) + ".fake";
    return std::u16string(path.begin(), path.end());
  };
  CMediaList* list = CreateMediaList();
  for (int i = 0; i < kEntries; ++i) {
    CMediaItem* item = CreateMediaItem();
    item->SetSource(pathOf(i).c_str());
    list->Add(item);
    item->Release();
  }
  struct Case {
    DWORD start;
    int current;
  };
  // 70000 is the last entry and 65536 the first one past 16 bits; 4464 is 70000 - 65536, the entry
  // a start index cut to 16 bits would land on, and 0 is where 65536 would land.
  for (const Case c : {Case{70000, 70000}, Case{65536, 65536}, Case{4464, 4464}, Case{0, 0}}) {
    SCOPED_TRACE(c.start);
    DWORD start = c.start;
    // The list pointer itself is the input, with a pointer's size as input size, while the start
    // index goes in the out word.
    IMediaList* played = list;
    EXPECT_EQ(PlayerCallback(PLAYER_MSG_PLAY_MEDIA_LIST, played, sizeof played, &start, sizeof start), 0);
    // Each play replaces the playlist, so every round sees all 70001 entries again.
    ASSERT_EQ(Playlist().GetCount(), kEntries);
    EXPECT_EQ(Playlist().GetCurrentIndex(), c.current);
    // The path that was opened must belong to the chosen entry, not merely the stored index.
    EXPECT_EQ(core_->GetCurrentPath(), pathOf(c.current));
  }
  list->Release();
}

TEST_F(PlaylistMessages, PathsAreAddedOpenedAndTheListCleared) {
  RunMessageCases({
      {"4146 add", PLAYER_MSG_ADD_PATH, [](MessageArgs& a) { a.Text(u"\\Music\\added.fake"); }, -1,
       [this](MessageArgs&) {
         // The fixture's 2 entries plus the added path make 3, with the new path last.
         ASSERT_EQ(Playlist().GetCount(), 3);
         EXPECT_EQ(Playlist().GetItemPath(2), u"\\Music\\added.fake");
       }},
      {"4146 unterminated", PLAYER_MSG_ADD_PATH, [](MessageArgs& a) { a.Text(u"\\Music\\x.fake"); a.inSize = 4; }, -1,
       [this](MessageArgs&) { EXPECT_EQ(Playlist().GetCount(), 3); }},
      {"4147 open an entry", PLAYER_MSG_ENQUEUE_PATH, [](MessageArgs& a) { a.Text(u"\\Music\\two.fake"); }, -1,
       [this](MessageArgs&) {
         // A path already in the playlist opens its existing entry, index 1, and starts playing
         // it.
         EXPECT_EQ(Playlist().GetCurrentIndex(), 1);
         EXPECT_EQ(Current(), u"\\Music\\two.fake");
         EXPECT_TRUE(core_->IsPlaying());
       }},
      {"4147 no path", PLAYER_MSG_ENQUEUE_PATH, nullptr, -1,
       [this](MessageArgs&) { EXPECT_EQ(Current(), u"\\Music\\two.fake"); }},
      {"4149 clear", PLAYER_MSG_CLEAR_PLAYLIST, nullptr, -1,
       [this](MessageArgs&) {
         // Clearing empties the playlist and also forgets its file name.
         EXPECT_EQ(Playlist().GetCount(), 0);
         EXPECT_EQ(core_->GetPlaylistFileName(), u"");
       }},
  });
}

TEST_F(PlaylistMessages, ResumePositionsFollowTheSettingAndTheBookmarkList) {
  // One path has a bookmark at 5000; the other path used below has none.
  core_->GetBookmarkList()->Set(u"\\Music\\one.fake", 5000);
  // With automatic resume off, 4361 answers -1 even though a bookmark exists, while 4362 still
  // reads the bookmark.
  GetSettings()->autoResumePlaylists = 0;
  RunMessageCases({
      {"4361 switched off", PLAYER_MSG_GET_RESUME_POSITION, [](MessageArgs& a) { a.Text(u"\\Music\\one.fake"); a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<LONG>(), -1); }},
      {"4362 bookmark", PLAYER_MSG_GET_BOOKMARK_POSITION, [](MessageArgs& a) { a.Text(u"\\Music\\one.fake"); a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<LONG>(), 5000); }},
      {"4362 none", PLAYER_MSG_GET_BOOKMARK_POSITION, [](MessageArgs& a) { a.Text(u"\\Music\\nine.fake"); a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<LONG>(), -1); }},
      {"4362 no out", PLAYER_MSG_GET_BOOKMARK_POSITION, [](MessageArgs& a) { a.Text(u"\\Music\\one.fake"); a.Out(2); }, 0,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
  });
  // With the setting on, 4361 returns the same 5000 that 4362 reads; without a path it answers 0
  // but leaves out untouched.
  GetSettings()->autoResumePlaylists = 1;
  RunMessageCases({
      {"4361 on", PLAYER_MSG_GET_RESUME_POSITION, [](MessageArgs& a) { a.Text(u"\\Music\\one.fake"); a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<LONG>(), 5000); }},
      {"4361 no path", PLAYER_MSG_GET_RESUME_POSITION, [](MessageArgs& a) { a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
  });
}

}  // namespace
}  // namespace zb::testing
